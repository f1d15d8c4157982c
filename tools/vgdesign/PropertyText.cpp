#include "tools/vgdesign/PropertyText.h"

#include <charconv>
#include <stdexcept>

#include "platform/UnicodeText.h"
#include "scene/core/NumberText.h"
#include "scene/core/TvgObject.h"

namespace vgdesign {
namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;
using scene::TPropKind;

scene::TPropertyTarget Target(scene::TPersistent& object, const std::string& path) {
  const scene::TPropertyTarget target = scene::FindPropertyPath(object, Utf8ToUtf16(path));
  if (!target) throw std::invalid_argument("no property " + path);
  return target;
}

int64_t Integer(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) throw std::invalid_argument("not a whole number: " + text);
  return value;
}

std::string SetText(const scene::TPropInfo& prop, int64_t mask) {
  std::string text = "[";
  for (int i = 0; prop.Enum() && i < prop.Enum()->Count(); ++i)
    if (mask & (int64_t(1) << i)) text += (text.size() > 1 ? "," : "") + Utf16ToUtf8(prop.Enum()->NameOf(i));
  return text + "]";
}

int64_t SetMask(const scene::TPropInfo& prop, std::string text) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') throw std::invalid_argument("not a set: " + text);
  text = text.substr(1, text.size() - 2);
  int64_t mask = 0;
  size_t start = 0;
  while (start < text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    std::string name = text.substr(start, comma - start);
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const int value = prop.Enum() ? prop.Enum()->ValueOf(Utf8ToUtf16(name)) : -1;
    if (value < 0) throw std::invalid_argument("no member " + name);
    mask |= int64_t(1) << value;
    start = comma + 1;
  }
  return mask;
}

}  // namespace

scene::TComponent* FindNamed(scene::TComponent& root, std::u16string_view name) {
  if (platform::SameText(root.GetName(), name)) return &root;
  for (int i = 0; i < root.GetComponentCount(); ++i)
    if (scene::TComponent* owned = root.GetComponent(i))
      if (scene::TComponent* found = FindNamed(*owned, name)) return found;
  return nullptr;
}

std::string ReadPropertyText(scene::TPersistent& object, const std::string& path) {
  if (path == "ClassName") return Utf16ToUtf8(object.ClassName());
  if (path == "Parent") {
    auto* child = dynamic_cast<scene::TvgObject*>(&object);
    if (!child) throw std::invalid_argument("only scene objects have a parent");
    return child->GetParent() ? Utf16ToUtf8(child->GetParent()->GetName()) : "";
  }
  const scene::TPropertyTarget target = Target(object, path);
  const scene::TPropInfo& prop = *target.Prop;
  scene::TPersistent& instance = *target.Instance;
  switch (prop.Kind()) {
    case TPropKind::Integer:
    case TPropKind::Int64: return std::to_string(prop.GetOrd(instance));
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
    case TPropKind::Method: break;
  }
  throw std::invalid_argument(path + " has no text form");
}

void WritePropertyText(scene::TPersistent& object, const std::string& path, const std::string& text,
                       scene::TComponent* lookupRoot) {
  const scene::TPropertyTarget target = Target(object, path);
  const scene::TPropInfo& prop = *target.Prop;
  scene::TPersistent& instance = *target.Instance;
  const std::u16string wide = Utf8ToUtf16(text);
  switch (prop.Kind()) {
    case TPropKind::Integer:
    case TPropKind::Int64: prop.SetOrd(instance, Integer(text)); return;
    case TPropKind::Char:
      if (wide.size() != 1) throw std::invalid_argument("not one character: " + text);
      prop.SetOrd(instance, wide[0]);
      return;
    case TPropKind::Boolean:
    case TPropKind::Enumeration: prop.SetEnumName(instance, wide); return;
    case TPropKind::Set: prop.SetOrd(instance, SetMask(prop, text)); return;
    case TPropKind::Float: prop.SetFloat(instance, scene::vgStrToFloat(text)); return;
    case TPropKind::String: prop.SetString(instance, wide); return;
    case TPropKind::Reference: {
      scene::TComponent* component = text.empty() || !lookupRoot ? nullptr : FindNamed(*lookupRoot, wide);
      if (!text.empty() && !component) throw std::invalid_argument("no component named " + text);
      prop.SetObject(instance, component);
      return;
    }
    default: break;
  }
  throw std::invalid_argument(path + " cannot be set from a text");
}

}  // namespace vgdesign
