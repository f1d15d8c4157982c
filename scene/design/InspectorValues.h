#pragma once

#include <string_view>
#include <vector>

#include "scene/core/ClassRegistry.h"

namespace scene {

// The in-place editor the inspector offers for a property's value.
enum class TInspectorEditorKind {
  None,        // the value label stays
  Text,        // the text box with the value text
  Names,       // the popup box with the enumeration's names
  EditButton,  // "Edit..." opens the design window for the value object
  Lines        // the memo with a string list's lines
};

// The inspector's order of names: letters compare without regard to case,
// and a name that begins a longer one comes first.
bool InspectorNameLess(std::u16string_view a, std::u16string_view b);

// The published properties of a class in the inspector's order.
std::vector<const TPropInfo*> InspectorProperties(const TClassInfo& info);

// The text a row shows for the property's value. Events show nothing here:
// only a designer knows their handlers' names.
UnicodeString PropertyValueText(const TPersistent& instance, const TPropInfo& prop);

// Sets a property from text, converted to its type: numbers parse strictly,
// enumerations and sets take member names ("[a,b]" for a set), strings are
// taken as they stand. A text that does not convert throws
// platform::EConvertError and a value the property refuses EPropertyError;
// either way the property keeps its value.
void SetPropertyFromText(TPersistent& instance, const TPropInfo& prop, const UnicodeString& text);

// The names the popup box offers: an enumeration's members in value order,
// False and True for a Boolean; nullptr for other kinds.
const TEnumInfo* ValueNamesOf(const TPropInfo& prop);
// The position among ValueNamesOf of the name typed, in any letter case and
// with blanks around it; -1 when it names none.
int ValueNameIndex(const TPropInfo& prop, std::u16string_view typed);

TInspectorEditorKind EditorKindOf(const TPersistent& instance, const TPropInfo& prop);

// The value object whose own properties become nested rows: only a value
// object that the instance owns and that is no scene object. References to
// other components are never followed, so that a cycle of references cannot
// make rows without end.
TPersistent* NestedValueOf(const TPersistent& instance, const TPropInfo& prop);

}  // namespace scene
