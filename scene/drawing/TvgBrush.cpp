#include "scene/drawing/TvgBrush.h"

namespace scene {

TvgVisualPainter vgVisualPainter = nullptr;

// --- TvgBrushBitmap ----------------------------------------------------------

TvgBrushBitmap::TvgBrushBitmap() : m_bitmap(std::make_unique<TvgBitmap>(0, 0)) {}
TvgBrushBitmap::~TvgBrushBitmap() = default;

void TvgBrushBitmap::SetWrapMode(TvgWrapMode mode) {
  if (mode == m_wrapMode) return;
  m_wrapMode = mode;
  Changed();
}

void TvgBrushBitmap::Assign(const TPersistent* source) {
  if (const auto* other = dynamic_cast<const TvgBrushBitmap*>(source)) {
    m_wrapMode = other->m_wrapMode;
    m_bitmap->Assign(other->m_bitmap.get());
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

// --- TvgBrushResource --------------------------------------------------------

void TvgBrushResource::SetResource(TvgObject* object) {
  if (object == m_resource.Get()) return;
  m_resource.Set(object);
  if (object) m_resourceName = object->GetResourceName();
}

void TvgBrushResource::SetResourceName(const UnicodeString& name) {
  if (name != m_resourceName) m_resourceName = name;
}

TvgBrush* TvgBrushResource::GetBrush() {
  if (!m_resource && !m_resourceName.empty()) {
    TvgObject* found = FindResource(m_resourceName);
    if (dynamic_cast<IvgBrushResource*>(found)) SetResource(found);
  }
  auto* resource = dynamic_cast<IvgBrushResource*>(m_resource.Get());
  return resource ? resource->GetResourceBrush() : nullptr;
}

void TvgBrushResource::Assign(const TPersistent* source) {
  if (const auto* other = dynamic_cast<const TvgBrushResource*>(source)) {
    SetResource(other->GetResource());
    m_resourceName = other->m_resourceName;
    return;
  }
  TPersistent::Assign(source);
}

// --- TvgVisual ---------------------------------------------------------------

void TvgVisual::SetVisualObject(TvgObject* object) {
  if (object == m_visualObject.Get()) return;
  m_visualObject.Set(object);
  Changed();
}

void TvgVisual::Assign(const TPersistent* source) {
  if (const auto* other = dynamic_cast<const TvgVisual*>(source)) {
    SetVisualObject(other->GetVisualObject());
    return;
  }
  TPersistent::Assign(source);
}

// --- TvgBrush ----------------------------------------------------------------

TvgBrush::TvgBrush(TvgBrushStyle defaultStyle, TvgColor defaultColor)
    : m_color(defaultColor),
      m_style(defaultStyle),
      m_defaultStyle(defaultStyle),
      m_defaultColor(defaultColor),
      m_gradient(std::make_unique<TvgGradient>()),
      m_visual(std::make_unique<TvgVisual>()),
      m_resource(std::make_unique<TvgBrushResource>()),
      m_bitmap(std::make_unique<TvgBrushBitmap>()) {
  const TNotifyEvent changed = TNotifyEvent::Bind<&TvgBrush::PartChanged>(this);
  m_gradient->SetOnChange(changed);
  m_visual->SetOnChange(changed);
  m_bitmap->SetOnChange(changed);
}

TvgBrush::~TvgBrush() {
  m_bitmap.reset();
  m_visual.reset();
  m_resource.reset();
  m_gradient.reset();
}

void TvgBrush::SetStyle(TvgBrushStyle style) {
  if (style == m_style) return;
  m_style = style;
  Changed();
}

UnicodeString TvgBrush::GetColor() const { return platform::FromAscii(vgColorToStr(m_color)); }

void TvgBrush::SetColor(const UnicodeString& text) {
  SetSolidColor(vgStrToColor(text));
  if (m_style == vgBrushGradient) m_gradient->SetColor(text);
}

void TvgBrush::SetSolidColor(TvgColor color) {
  if (color == m_color) return;
  m_color = color;
  Changed();
}

TvgBrush* TvgBrush::ResolveResource() const {
  const TvgBrush* brush = this;
  for (int depth = 0; depth < kMaxResourceDepth && brush->m_style == vgBrushResource; ++depth) {
    TvgBrush* next = brush->m_resource->GetBrush();
    if (!next || next == this) return nullptr;
    if (next->m_style != vgBrushResource) return next;
    brush = next;
  }
  return nullptr;
}

TvgColor TvgBrush::GetSolidColor() const {
  if (m_style == vgBrushResource) {
    if (const TvgBrush* resolved = ResolveResource()) return resolved->m_color;
  }
  return m_color;
}

void TvgBrush::SetGradient(TvgGradient* value) { m_gradient->Assign(value); }
void TvgBrush::SetResource(TvgBrushResource* value) { m_resource->Assign(value); }
void TvgBrush::SetVisual(TvgVisual* value) { m_visual->Assign(value); }

void TvgBrush::Assign(const TPersistent* source) {
  const auto* brush = dynamic_cast<const TvgBrush*>(source);
  if (!brush) {
    TPersistent::Assign(source);
    return;
  }
  if (brush == this) return;
  const TNotifyEvent saved = GetOnChange();
  SetOnChange({});
  m_defaultStyle = brush->m_defaultStyle;
  m_defaultColor = brush->m_defaultColor;
  m_color = brush->GetSolidColor();
  m_style = brush->m_style;
  switch (m_style) {
    case vgBrushGradient: m_gradient->Assign(brush->m_gradient.get()); break;
    case vgBrushBitmap: m_bitmap->Assign(brush->m_bitmap.get()); break;
    case vgBrushResource: m_resource->Assign(brush->m_resource.get()); break;
    case vgBrushVisual: m_visual->Assign(brush->m_visual.get()); break;
    default: break;
  }
  SetOnChange(saved);
  Changed();
}

}  // namespace scene
