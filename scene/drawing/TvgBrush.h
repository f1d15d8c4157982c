#pragma once

#include <memory>

#include "scene/core/Colors.h"
#include "scene/core/TPersistent.h"
#include "scene/core/TWeakRef.h"
#include "scene/core/TvgObject.h"
#include "scene/drawing/DrawingTypes.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/drawing/TvgGradient.h"

namespace scene {

class TvgBrush;
class TvgCanvas;

// What a named brush resource offers to the brushes that link to it by name.
class IvgBrushResource {
 public:
  virtual TvgBrush* GetResourceBrush() = 0;

 protected:
  ~IvgBrushResource() = default;
};

// Paints a visual object into a rectangle of a canvas at an opacity; set by
// the toolkit's start-up (StartToolkit) to the scene's painter.
using TvgVisualPainter = void (*)(TvgObject& visual, TvgCanvas& canvas, const TvgRect& rect, float opacity);
extern TvgVisualPainter vgVisualPainter;

// A brush's picture and how it fills an area.
class TvgBrushBitmap : public TPersistent {
 public:
  TvgBrushBitmap();
  ~TvgBrushBitmap() override;

  TvgBitmap* GetBitmap() const { return m_bitmap.get(); }
  TvgWrapMode GetWrapMode() const { return m_wrapMode; }
  void SetWrapMode(TvgWrapMode mode);

  void Assign(const TPersistent* source) override;

 private:
  std::unique_ptr<TvgBitmap> m_bitmap;
  TvgWrapMode m_wrapMode { vgWrapTile };
};

// A brush's link to a named brush resource.
class TvgBrushResource : public TPersistent {
 public:
  TvgObject* GetResource() const { return m_resource.Get(); }
  // Links the object; its name becomes the resource name (nil keeps the name).
  void SetResource(TvgObject* object);
  const UnicodeString& GetResourceName() const { return m_resourceName; }
  void SetResourceName(const UnicodeString& name);
  // The linked object's brush; with no link, looks the name up first.
  TvgBrush* GetBrush();

  void Assign(const TPersistent* source) override;

 private:
  TWeakRef<TvgObject> m_resource;
  UnicodeString m_resourceName;
};

// A brush's link to a visual object painted as the fill.
class TvgVisual : public TPersistent {
 public:
  TvgObject* GetVisualObject() const { return m_visualObject.Get(); }
  void SetVisualObject(TvgObject* object);

  void Assign(const TPersistent* source) override;

 private:
  TWeakRef<TvgObject> m_visualObject;
};

// How an area is filled or a line is stroked. The default style and colour,
// fixed at construction, only decide what is stored.
class TvgBrush : public TPersistent {
 public:
  TvgBrush(TvgBrushStyle defaultStyle, TvgColor defaultColor);
  ~TvgBrush() override;

  TvgBrushStyle GetStyle() const { return m_style; }
  void SetStyle(TvgBrushStyle style);
  UnicodeString GetColor() const;
  // Sets the solid colour, and on a gradient brush also stop 0.
  void SetColor(const UnicodeString& text);
  // Resource brushes answer with their resolved brush's colour.
  TvgColor GetSolidColor() const;
  void SetSolidColor(TvgColor color);

  // The parts of the other styles are made on first access: most brushes are
  // solid and never need them.
  TvgGradient* GetGradient() const;
  void SetGradient(TvgGradient* value);
  TvgBrushBitmap* GetBitmap() const;
  TvgBrushResource* GetResource() const { return &MadePart(m_resource); }
  void SetResource(TvgBrushResource* value);
  TvgVisual* GetVisual() const;
  void SetVisual(TvgVisual* value);

  TvgBrushStyle GetDefaultStyle() const { return m_defaultStyle; }
  TvgColor GetDefaultColor() const { return m_defaultColor; }

  bool IsColorStored() const { return m_style == vgBrushSolid && m_color != m_defaultColor; }
  bool IsStyleStored() const { return m_style != m_defaultStyle; }
  bool IsGradientStored() const { return m_style == vgBrushGradient; }
  bool IsBitmapStored() const { return m_style == vgBrushBitmap; }
  bool IsResourceStored() const { return m_style == vgBrushResource; }
  bool IsVisualStored() const { return m_style == vgBrushVisual; }

  // The brush a resource brush leads to, through any chain of resource
  // brushes; nullptr when the chain breaks or loops.
  TvgBrush* ResolveResource() const;

  void Assign(const TPersistent* source) override;

  // Resource brushes linking to resource brushes are followed this deep at most.
  static constexpr int kMaxResourceDepth = 16;

 private:
  void PartChanged(TObject* sender) { Changed(); }
  template <class TPart>
  static TPart& MadePart(std::unique_ptr<TPart>& part) {
    if (!part) part = std::make_unique<TPart>();
    return *part;
  }
  // Made with the change notification a part reports through.
  template <class TPart>
  TPart& NotifyingPart(std::unique_ptr<TPart>& part) const;

  TvgColor m_color;
  TvgBrushStyle m_style;
  TvgBrushStyle m_defaultStyle;
  TvgColor m_defaultColor;
  mutable std::unique_ptr<TvgGradient> m_gradient;
  mutable std::unique_ptr<TvgVisual> m_visual;
  mutable std::unique_ptr<TvgBrushResource> m_resource;
  mutable std::unique_ptr<TvgBrushBitmap> m_bitmap;
};

}  // namespace scene
