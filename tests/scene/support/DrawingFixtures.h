#pragma once

#include <memory>
#include <string>

#include "scene/core/TvgObject.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/drawing/TvgFont.h"

namespace testing_support {

// A component that owns a brush, a font and a picture as published
// properties, as shapes and images do, so that they can be streamed.
class TDrawingHolder : public scene::TvgObject {
 public:
  explicit TDrawingHolder(scene::TComponent* owner) : TvgObject(owner) {}

  scene::TvgBrush* GetFill() const { return m_fill.get(); }
  void SetFill(scene::TvgBrush* value) { m_fill->Assign(value); }
  scene::TvgFont* GetFont() const { return m_font.get(); }
  void SetFont(scene::TvgFont* value) { m_font->Assign(value); }
  scene::TvgBitmap* GetPicture() const { return m_picture.get(); }
  void SetPicture(scene::TvgBitmap* value) { m_picture->Assign(value); }

 private:
  std::unique_ptr<scene::TvgBrush> m_fill { std::make_unique<scene::TvgBrush>(scene::vgBrushSolid, 0xFFFFFFFF) };
  std::unique_ptr<scene::TvgFont> m_font { std::make_unique<scene::TvgFont>() };
  std::unique_ptr<scene::TvgBitmap> m_picture { std::make_unique<scene::TvgBitmap>(1, 1) };
};

// A named resource holding a brush, found by brushes that link to its name.
class TBrushResourceHolder : public scene::TvgObject, public scene::IvgBrushResource {
 public:
  explicit TBrushResourceHolder(scene::TComponent* owner) : TvgObject(owner) {}
  scene::TvgBrush* GetResourceBrush() override { return &Brush; }
  scene::TvgBrush Brush { scene::vgBrushSolid, 0xFF000000 };
};

// Registers the toolkit's classes and the holders above (once).
void RegisterDrawingFixtures();

// The text form of a component stream written from root.
std::string StreamText(scene::TComponent* root);
// The component read back from the binary stream written from root.
std::unique_ptr<scene::TvgObject> StreamCopy(scene::TComponent* root);

}  // namespace testing_support
