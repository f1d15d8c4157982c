/*
 * Converts published property values to and from the text the inspector shows, and sorts
 * properties into editor kinds. PropertyValueText and SetPropertyFromText switch on TPropKind.
 * Integers go through ParseInteger, sets through bracketed name lists, floats through Variant and
 * enumerations through their names, while object kinds show a name but take no text. ValueNamesOf
 * and ValueNameIndex give the choices for Boolean and enumeration rows. EditorKindOf picks each
 * row's editor, and NestedValueOf finds sub-objects whose own properties can be expanded.
 */
#include "scene/design/InspectorValues.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/base/UnicodeText.h"
#include "scene/core/TvgObject.h"
#include "scene/core/TvgPathData.h"
#include "scene/core/TvgWideStrings.h"
#include "scene/core/Variant.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/drawing/TvgFont.h"
#include "scene/drawing/TvgGradient.h"

namespace scene {
namespace {

UnicodeString Ascii(const std::string& text) { return platform::FromAscii(text); }

// Only spaces are trimmed.
std::u16string_view Trim(std::u16string_view text) {
  const size_t first = text.find_first_not_of(u' ');
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

[[noreturn]] void NotA(const char* what, const UnicodeString& text) {
  throw platform::EConvertError("'" + platform::Utf16ToUtf8(text) + "' is not a valid " + what);
}

int64_t ParseInteger(const UnicodeString& text) {
  const std::u16string_view trimmed = Trim(text);
  std::string narrow;
  // Characters outside ASCII become '?', where from_chars stops, so the end check fails and the
  // message shows the original text.
  for (char16_t c : trimmed) narrow += c < 0x80 ? char(c) : '?';
  int64_t value = 0;
  const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  // "  -12 " gives -12, while "12a", "" and "+5" throw.
  if (narrow.empty() || error != std::errc() || end != narrow.data() + narrow.size()) NotA("integer value", text);
  return value;
}

// General format: the shortest text that reads back as the same single, and
// at most 15 significant digits for doubles.
UnicodeString FloatText(double value, TFloatWidth width) {
  char buffer[64];
  // A Single is first rounded to float, so 0.1 prints as "0.1" instead of the float's longer
  // double digits; a double uses 15 significant digits, so 1.0/3 prints "0.333333333333333".
  const auto result = width == TFloatWidth::Single
                          ? std::to_chars(buffer, buffer + sizeof buffer, float(value))
                          : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return Ascii(std::string(buffer, result.ptr));
}

UnicodeString SetText(int64_t mask, const TEnumInfo* members) {
  UnicodeString text = u"[";
  // Only bits 0 to 63 exist, so members past index 63 are never shown, and null members give "[]".
  for (int i = 0; members && i < members->Count() && i < 64; ++i) {
    if (!(mask & (int64_t(1) << i))) continue;
    if (text.size() > 1) text += u',';
    // A mask of 5 with members A, B, C gives "[A,C]".
    text += members->NameOf(i);
  }
  return text + u']';
}

int64_t ParseSet(const UnicodeString& text, const TEnumInfo* members) {
  std::u16string_view rest = Trim(text);
  // Brackets are required after trimming; "[]" gives an empty mask.
  if (rest.size() < 2 || rest.front() != u'[' || rest.back() != u']') NotA("set", text);
  rest = rest.substr(1, rest.size() - 2);
  int64_t mask = 0;
  while (!Trim(rest).empty()) {
    const size_t comma = rest.find(u',');
    const std::u16string_view name = Trim(rest.substr(0, comma));
    const int value = members ? members->ValueOf(name) : -1;
    // A name unknown to members, or any name when there are no members, throws; a repeated name
    // sets the same bit again.
    if (value < 0 || value >= 64) NotA("set", text);
    mask |= int64_t(1) << value;
    rest = comma == rest.npos ? std::u16string_view() : rest.substr(comma + 1);
  }
  return mask;
}

// A scene object's name, else its resource name; another component's name,
// else its class name.
UnicodeString ObjectText(TObject* value) {
  if (!value) return {};
  // Scene objects are tested first, so an unnamed one shows its resource name rather than its
  // class name.
  if (auto* object = dynamic_cast<TvgObject*>(value))
    return object->GetName().empty() ? object->GetResourceName() : object->GetName();
  if (auto* component = dynamic_cast<TComponent*>(value); component && !component->GetName().empty())
    return component->GetName();
  return value->ClassName();
}

bool IsDesignWindowValue(TObject* value) {
  // These are the five value kinds IInspectorEditWindows has a window for.
  return dynamic_cast<TvgBrush*>(value) || dynamic_cast<TvgGradient*>(value) || dynamic_cast<TvgBitmap*>(value) ||
         dynamic_cast<TvgPathData*>(value) || dynamic_cast<TvgFont*>(value);
}

}  // namespace

bool InspectorNameLess(std::u16string_view a, std::u16string_view b) { return platform::CompareText(a, b) < 0; }

std::vector<const TPropInfo*> InspectorProperties(const TClassInfo& info) {
  std::vector<const TPropInfo*> props = info.Properties();
  // The stable sort keeps the class's own order among names that compare equal.
  std::stable_sort(props.begin(), props.end(),
                   [](const TPropInfo* a, const TPropInfo* b) { return InspectorNameLess(a->Name(), b->Name()); });
  return props;
}

UnicodeString PropertyValueText(const TPersistent& instance, const TPropInfo& prop) {
  switch (prop.Kind()) {
    case TPropKind::Integer:
    case TPropKind::Int64: return Ascii(std::to_string(prop.GetOrd(instance)));
    // A Char shows as a single UTF-16 unit.
    case TPropKind::Char: return UnicodeString(1, char16_t(prop.GetOrd(instance)));
    case TPropKind::Boolean:
    case TPropKind::Enumeration: return prop.GetEnumName(instance);
    case TPropKind::Set: return SetText(prop.GetOrd(instance), prop.Enum());
    case TPropKind::Float: return FloatText(prop.GetFloat(instance), prop.FloatWidth());
    case TPropKind::String: return prop.GetString(instance);
    case TPropKind::Owned:
    case TPropKind::Reference:
    case TPropKind::Collection: return ObjectText(prop.GetObject(instance));
    case TPropKind::Method: return {};
  }
  return {};
}

void SetPropertyFromText(TPersistent& instance, const TPropInfo& prop, const UnicodeString& text) {
  switch (prop.Kind()) {
    case TPropKind::Integer:
    case TPropKind::Int64: prop.SetOrd(instance, ParseInteger(text)); return;
    case TPropKind::Char:
      // Exactly one code unit is required and nothing is trimmed, so " a" is refused.
      if (text.size() != 1) NotA("character", text);
      prop.SetOrd(instance, text[0]);
      return;
    case TPropKind::Boolean:
    case TPropKind::Enumeration: prop.SetEnumName(instance, Trim(text)); return;
    case TPropKind::Set: prop.SetOrd(instance, ParseSet(text, prop.Enum())); return;
    // Variant parsing throws EConvertError for text that is not a number, text outside ASCII and
    // infinities.
    case TPropKind::Float: prop.SetFloat(instance, Variant(text).AsFloat()); return;
    case TPropKind::String: prop.SetString(instance, text); return;
    case TPropKind::Owned:
    case TPropKind::Reference:
    case TPropKind::Collection:
    // Object kinds are changed through the editors EditorKindOf picks, never through text.
    case TPropKind::Method: throw EPropertyError("Property " + platform::Utf16ToUtf8(prop.Name()) + " takes no text");
  }
}

const TEnumInfo* ValueNamesOf(const TPropInfo& prop) {
  // The list is built once; index 0 is False and 1 is True, matching the value of a bool.
  static const TEnumInfo booleanNames({ u"False", u"True" });
  if (prop.Kind() == TPropKind::Boolean) return &booleanNames;
  return prop.Kind() == TPropKind::Enumeration ? prop.Enum() : nullptr;
}

int ValueNameIndex(const TPropInfo& prop, std::u16string_view typed) {
  const TEnumInfo* names = ValueNamesOf(prop);
  const std::u16string_view name = Trim(typed);
  // The first matching name gives its index; no match, or no names, gives -1.
  for (int i = 0; names && i < names->Count(); ++i)
    if (platform::SameText(names->NameOf(i), name)) return i;
  return -1;
}

TInspectorEditorKind EditorKindOf(const TPersistent& instance, const TPropInfo& prop) {
  switch (prop.Kind()) {
    case TPropKind::Boolean:
    case TPropKind::Enumeration: return TInspectorEditorKind::Names;
    case TPropKind::Owned:
    case TPropKind::Reference:
    case TPropKind::Collection: {
      TObject* value = prop.GetObject(instance);
      // An owned wide-string list gets the Lines editor before the design-window check; a
      // referenced one does not.
      if (prop.Kind() == TPropKind::Owned && dynamic_cast<TvgWideStrings*>(value)) return TInspectorEditorKind::Lines;
      // A null value, or one with no design window, gets no editor.
      return IsDesignWindowValue(value) ? TInspectorEditorKind::EditButton : TInspectorEditorKind::None;
    }
    default: return TInspectorEditorKind::Text;
  }
}

TPersistent* NestedValueOf(const TPersistent& instance, const TPropInfo& prop) {
  if (prop.Kind() != TPropKind::Owned && prop.Kind() != TPropKind::Collection) return nullptr;
  TObject* value = prop.GetObject(instance);
  // Null values and scene objects are not expanded; the result is nullptr for them and for any
  // value that is not a TPersistent.
  if (!value || dynamic_cast<TvgObject*>(value)) return nullptr;
  return dynamic_cast<TPersistent*>(value);
}

}  // namespace scene
