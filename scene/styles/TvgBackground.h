#pragma once

#include <memory>

#include "scene/drawing/TvgBrush.h"
#include "scene/styles/TvgControl.h"

namespace scene {

// A control that fills its rectangle with Fill (nothing while Fill's style is
// vgBrushNone) under its children: a window's root.
class TvgBackground : public TvgControl {
 public:
  explicit TvgBackground(TComponent* owner);
  ~TvgBackground() override;

  TvgBrush* GetFill() const { return m_fill.get(); }
  // Copies value into the owned brush.
  void SetFill(TvgBrush* value) { m_fill->Assign(value); }

  void Paint() override;
  void PaintChildren() override;

 protected:
  virtual void FillChanged(TObject* sender);

 private:
  std::unique_ptr<TvgBrush> m_fill { std::make_unique<TvgBrush>(vgBrushNone, TvgColor(0xFFE0E0E0)) };
};

}  // namespace scene
