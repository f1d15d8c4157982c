/*
 * Resolves a dotted property path to an object and a property name once, then looks the property
 * up by name again on every read or write. Because of that, a freed object or a missing property
 * simply gives no value. Resolve walks the object properties from the parent, and every accessor
 * goes through FindProperty for its lookup. Colours go into string properties as colour text or
 * into integer properties as the colour's bits. Floats go only into Float properties, and object
 * properties come back as TPersistent.
 */
#include "scene/animation/TvgAnimationTarget.h"

#include "platform/base/UnicodeText.h"
#include "scene/core/TvgObject.h"
#include "scene/core/Utilities.h"

namespace scene {

namespace {

// Integer and Int64 properties both carry colours, read with GetOrd and written with SetOrd.
bool IsIntegerKind(const TPropInfo& prop) {
  return prop.Kind() == TPropKind::Integer || prop.Kind() == TPropKind::Int64;
}

}  // namespace

void TvgAnimationTarget::Resolve(TvgObject* parent, const UnicodeString& path) {
  // Cleared first, so an empty path, a null parent or a failed walk leaves no target from an
  // earlier Resolve.
  m_object = nullptr;
  m_propertyName.clear();
  if (!parent || path.empty()) return;
  TPersistent* object = parent;
  UnicodeString remaining = path;
  // Each pass takes the text before the first dot off remaining, and what is left after the last
  // dot becomes the property name. For "Fill.Color" one pass moves to the Fill object and leaves
  // "Color".
  while (remaining.find(u'.') != UnicodeString::npos) {
    const UnicodeString segment = WideGetToken(remaining, u".", u"");
    const TPropInfo* prop = GetPropInfo(*object, segment);
    // A segment that is not a readable object property is skipped and the walk stays on the
    // current object, so "Foo.Opacity" with no Foo property targets Opacity on the parent.
    if (!prop || !prop->IsObject() || !prop->IsReadable()) continue;
    object = dynamic_cast<TPersistent*>(prop->GetObject(*object));
    // An object property that holds null or a non-TPersistent ends the walk with no target.
    if (!object) return;
  }
  m_object = object;
  m_propertyName = remaining;
}

const TPropInfo* TvgAnimationTarget::FindProperty() const {
  // The weak reference reads null once the object is gone, and then no property is found.
  const TPersistent* object = m_object.Get();
  return object ? GetPropInfo(*object, m_propertyName) : nullptr;
}

std::optional<TvgColor> TvgAnimationTarget::GetColor() const {
  const TPropInfo* prop = FindProperty();
  if (!prop || !prop->IsReadable()) return std::nullopt;
  if (prop->Kind() == TPropKind::String) return vgStrToColor(prop->GetString(*m_object.Get()));
  // GetOrd's value is cut to 32 bits, so a signed -16777216 reads back as the colour 0xFF000000.
  if (IsIntegerKind(*prop)) return TvgColor(uint32_t(prop->GetOrd(*m_object.Get())));
  return std::nullopt;
}

std::optional<UnicodeString> TvgAnimationTarget::GetColorText() const {
  const TPropInfo* prop = FindProperty();
  if (!prop || !prop->IsReadable()) return std::nullopt;
  if (prop->Kind() == TPropKind::String) return prop->GetString(*m_object.Get());
  if (IsIntegerKind(*prop))
    return platform::Utf8ToUtf16(vgColorToStr(TvgColor(uint32_t(prop->GetOrd(*m_object.Get())))));
  return std::nullopt;
}

void TvgAnimationTarget::SetColor(TvgColor color) const {
  const TPropInfo* prop = FindProperty();
  if (!prop || !prop->IsWritable()) return;
  if (prop->Kind() == TPropKind::String) {
    prop->SetString(*m_object.Get(), platform::Utf8ToUtf16(vgColorToStr(color)));
  } else if (IsIntegerKind(*prop)) {
    // A signed 32-bit property takes the colour's bits as they are.
    const bool signed32 = prop->Kind() == TPropKind::Integer && prop->MinValue() < 0;
    // For 0xFF000000 a signed Integer property receives -16777216, while any other integer
    // property receives 4278190080.
    prop->SetOrd(*m_object.Get(), signed32 ? int64_t(int32_t(color)) : int64_t(color));
  }
}

std::optional<float> TvgAnimationTarget::GetFloat() const {
  const TPropInfo* prop = FindProperty();
  if (!prop || !prop->IsReadable() || prop->Kind() != TPropKind::Float) return std::nullopt;
  return float(prop->GetFloat(*m_object.Get()));
}

void TvgAnimationTarget::SetFloat(float value) const {
  const TPropInfo* prop = FindProperty();
  if (prop && prop->IsWritable() && prop->Kind() == TPropKind::Float) prop->SetFloat(*m_object.Get(), value);
}

TPersistent* TvgAnimationTarget::GetPropertyObject() const {
  const TPropInfo* prop = FindProperty();
  if (!prop || !prop->IsReadable() || !prop->IsObject()) return nullptr;
  return dynamic_cast<TPersistent*>(prop->GetObject(*m_object.Get()));
}

}  // namespace scene
