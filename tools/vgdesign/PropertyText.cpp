/*
 * Turns a property, reached from an object by a dotted path, into text that scripts compare. The
 * two pseudo-names are answered first. Every other path is resolved by FindPropertyPath to the
 * instance holding the last property and that property's info, and the property's kind then
 * chooses the text form.
 */
#include "tools/vgdesign/PropertyText.h"

#include <stdexcept>

#include "platform/base/UnicodeText.h"
#include "scene/core/NumberText.h"
#include "scene/core/TvgObject.h"

namespace vgdesign {
namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;
using scene::TPropKind;

scene::TPropertyTarget Target(scene::TPersistent& object, const std::string& path) {
  const scene::TPropertyTarget target = scene::FindPropertyPath(object, Utf8ToUtf16(path));
  // A path that resolves to nothing throws invalid_argument naming it.
  if (!target) throw std::invalid_argument("no property " + path);
  return target;
}

// Bit i stands for the enumeration's i-th name. The names are joined by commas without spaces, and
// text.size() > 1 tells whether a name already follows "[". Mask 5 over names a, b, c gives
// "[a,c]". Mask 0, or no enumeration, gives "[]". Bits past Count are ignored.
std::string SetText(const scene::TPropInfo& prop, int64_t mask) {
  std::string text = "[";
  for (int i = 0; prop.Enum() && i < prop.Enum()->Count(); ++i)
    if (mask & (int64_t(1) << i)) text += (text.size() > 1 ? "," : "") + Utf16ToUtf8(prop.Enum()->NameOf(i));
  return text + "]";
}

}  // namespace

std::string ReadPropertyText(scene::TPersistent& object, const std::string& path) {
  // The pseudo-names are checked before any lookup, so they win over a real property of the same
  // name.
  if (path == "ClassName") return Utf16ToUtf8(object.ClassName());
  if (path == "Parent") {
    auto* child = dynamic_cast<scene::TvgObject*>(&object);
    if (!child) throw std::invalid_argument("only scene objects have a parent");
    // A scene object with no parent gives an empty string.
    return child->GetParent() ? Utf16ToUtf8(child->GetParent()->GetName()) : "";
  }
  const scene::TPropertyTarget target = Target(object, path);
  const scene::TPropInfo& prop = *target.Prop;
  scene::TPersistent& instance = *target.Instance;
  switch (prop.Kind()) {
    case TPropKind::Integer:
    case TPropKind::Int64: return std::to_string(prop.GetOrd(instance));
    // The ordinal becomes a single UTF-16 unit.
    case TPropKind::Char: return Utf16ToUtf8(std::u16string(1, char16_t(prop.GetOrd(instance))));
    case TPropKind::Boolean:
    case TPropKind::Enumeration: return Utf16ToUtf8(prop.GetEnumName(instance));
    case TPropKind::Set: return SetText(prop, prop.GetOrd(instance));
    case TPropKind::Float: return scene::vgFloatToStr(float(prop.GetFloat(instance)));
    case TPropKind::String: return Utf16ToUtf8(prop.GetString(instance));
    case TPropKind::Reference: {
      auto* component = dynamic_cast<scene::TComponent*>(prop.GetObject(instance));
      return component ? Utf16ToUtf8(component->GetName()) : "";
    }
    case TPropKind::Owned:
    case TPropKind::Collection: {
      scene::TObject* value = prop.GetObject(instance);
      return value ? Utf16ToUtf8(value->ClassName()) : "";
    }
    // Method falls through to the throw below, as does any kind not listed.
    case TPropKind::Method: break;
  }
  throw std::invalid_argument(path + " has no text form");
}

}  // namespace vgdesign
