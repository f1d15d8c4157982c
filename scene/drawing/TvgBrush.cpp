/*
 * Implements the brush and the parts it makes on demand: a bitmap with a wrap mode, a link to a
 * named brush resource, and a link to a visual object. Gradient, bitmap and visual parts are made
 * with their change event bound to PartChanged, so an edit inside one reaches the brush's own
 * change event; the resource part is made without that binding. A resource brush's colour comes
 * from following resource links at most kMaxResourceDepth deep. Assign copies only the part that
 * the source's style uses and fires a single change at the end.
 */
#include "scene/drawing/TvgBrush.h"

namespace scene {

TvgVisualPainter vgVisualPainter = nullptr;

// --- TvgBrushBitmap ----------------------------------------------------------

TvgBrushBitmap::TvgBrushBitmap() : m_bitmap(std::make_unique<TvgBitmap>(0, 0)) {}
TvgBrushBitmap::~TvgBrushBitmap() = default;

// Setting the same mode returns early, so listeners see no change event.
void TvgBrushBitmap::SetWrapMode(TvgWrapMode mode) {
  if (mode == m_wrapMode) return;
  m_wrapMode = mode;
  Changed();
}

// The wrap mode is written directly rather than through SetWrapMode, so the bitmap copy and the
// mode change are reported by the one Changed call below.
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
  // A null object clears the link but keeps the old name, so the next GetBrush looks that name up
  // again.
  if (object) m_resourceName = object->GetResourceName();
}

// Only the name changes: an existing link stays, and GetBrush looks a name up only while there is
// no link.
void TvgBrushResource::SetResourceName(const UnicodeString& name) {
  if (name != m_resourceName) m_resourceName = name;
}

TvgBrush* TvgBrushResource::GetBrush() {
  if (!m_resource && !m_resourceName.empty()) {
    TvgObject* found = FindResource(m_resourceName);
    // A found object that is not an IvgBrushResource is not linked, so the lookup repeats on every
    // call.
    if (dynamic_cast<IvgBrushResource*>(found)) SetResource(found);
  }
  auto* resource = dynamic_cast<IvgBrushResource*>(m_resource.Get());
  return resource ? resource->GetResourceBrush() : nullptr;
}

// SetResource may copy the object's own name, but the next line overwrites it, so the name always
// matches the source's. No change event is fired here.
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

// Going through SetVisualObject fires Changed only when the object actually differs.
void TvgVisual::Assign(const TPersistent* source) {
  if (const auto* other = dynamic_cast<const TvgVisual*>(source)) {
    SetVisualObject(other->GetVisualObject());
    return;
  }
  TPersistent::Assign(source);
}

// --- TvgBrush ----------------------------------------------------------------

TvgBrush::TvgBrush(TvgBrushStyle defaultStyle, TvgColor defaultColor)
    : m_color(defaultColor), m_style(defaultStyle), m_defaultStyle(defaultStyle), m_defaultColor(defaultColor) {}

TvgBrush::~TvgBrush() {
  m_bitmap.reset();
  m_visual.reset();
  m_resource.reset();
  m_gradient.reset();
}

template <class TPart>
TPart& TvgBrush::NotifyingPart(std::unique_ptr<TPart>& part) const {
  if (!part) {
    part = std::make_unique<TPart>();
    part->SetOnChange(TNotifyEvent::Bind<&TvgBrush::PartChanged>(const_cast<TvgBrush*>(this)));
  }
  return *part;
}

// Any of these getters allocates its part, so merely reading the gradient of a solid brush creates
// one.
TvgGradient* TvgBrush::GetGradient() const { return &NotifyingPart(m_gradient); }
TvgBrushBitmap* TvgBrush::GetBitmap() const { return &NotifyingPart(m_bitmap); }
TvgVisual* TvgBrush::GetVisual() const { return &NotifyingPart(m_visual); }

void TvgBrush::SetStyle(TvgBrushStyle style) {
  if (style == m_style) return;
  m_style = style;
  Changed();
}

UnicodeString TvgBrush::GetColor() const { return platform::FromAscii(vgColorToStr(m_color)); }

void TvgBrush::SetColor(const UnicodeString& text) {
  // The solid colour is set first, so a gradient brush can fire two change events, one from each
  // setter.
  SetSolidColor(vgStrToColor(text));
  if (m_style == vgBrushGradient) GetGradient()->SetColor(text);
}

void TvgBrush::SetSolidColor(TvgColor color) {
  if (color == m_color) return;
  m_color = color;
  Changed();
}

// Example: A links to resource B, which links to solid C. At depth 0 next is B, which is still a
// resource, so brush becomes B; at depth 1 next is C and is returned. Only a link back to this
// brush counts as a loop; a loop that avoids it (A to B to C to B) runs out the depth and yields
// nullptr. A brush that is not a resource brush skips the loop and also gets nullptr.
TvgBrush* TvgBrush::ResolveResource() const {
  const TvgBrush* brush = this;
  for (int depth = 0; depth < kMaxResourceDepth && brush->m_style == vgBrushResource; ++depth) {
    TvgBrush* next = brush->GetResource()->GetBrush();
    if (!next || next == this) return nullptr;
    if (next->m_style != vgBrushResource) return next;
    brush = next;
  }
  return nullptr;
}

TvgColor TvgBrush::GetSolidColor() const {
  if (m_style == vgBrushResource) {
    // If the chain breaks, the resource brush's own stored colour is the fallback.
    if (const TvgBrush* resolved = ResolveResource()) return resolved->m_color;
  }
  return m_color;
}

void TvgBrush::SetGradient(TvgGradient* value) { GetGradient()->Assign(value); }
void TvgBrush::SetResource(TvgBrushResource* value) { GetResource()->Assign(value); }
void TvgBrush::SetVisual(TvgVisual* value) { GetVisual()->Assign(value); }

void TvgBrush::Assign(const TPersistent* source) {
  const auto* brush = AssignSourceAs<TvgBrush>(source);
  if (!brush) {
    TPersistent::Assign(source);
    return;
  }
  if (brush == this) return;
  const TNotifyEvent saved = GetOnChange();
  SetOnChange({});
  m_defaultStyle = brush->m_defaultStyle;
  m_defaultColor = brush->m_defaultColor;
  // The colour is read resolved, so copying a resource brush stores the colour of the brush it
  // leads to.
  m_color = brush->GetSolidColor();
  m_style = brush->m_style;
  // Only the part of the source's style is copied; parts for other styles keep whatever they held
  // before.
  switch (m_style) {
    case vgBrushGradient: GetGradient()->Assign(brush->GetGradient()); break;
    case vgBrushBitmap: GetBitmap()->Assign(brush->GetBitmap()); break;
    case vgBrushResource: GetResource()->Assign(brush->GetResource()); break;
    case vgBrushVisual: GetVisual()->Assign(brush->GetVisual()); break;
    default: break;
  }
  SetOnChange(saved);
  Changed();
}

}  // namespace scene
