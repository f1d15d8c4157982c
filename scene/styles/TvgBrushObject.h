#pragma once

#include <memory>

#include "scene/core/TvgObject.h"
#include "scene/drawing/TvgBrush.h"

namespace scene {

// A named brush: brushes of the resource style find it by its ResourceName
// and paint with its Brush.
class TvgBrushObject : public TvgObject, public IvgBrushResource {
 public:
  explicit TvgBrushObject(TComponent* owner);
  ~TvgBrushObject() override;

  TvgBrush* GetBrush() const { return m_brush.get(); }
  // Copies value into the owned brush.
  void SetBrush(TvgBrush* value) { m_brush->Assign(value); }
  // A first name also becomes the ResourceName while that is empty.
  void SetName(const UnicodeString& name) override;

  TvgBrush* GetResourceBrush() override { return m_brush.get(); }

 private:
  std::unique_ptr<TvgBrush> m_brush { std::make_unique<TvgBrush>(vgBrushSolid, TvgColor(0xFFFFFFFF)) };
};

// Declares TvgBrushObject and offers it under "Resources" (toolkit start-up).
void RegisterBrushObjectClasses();

}  // namespace scene
