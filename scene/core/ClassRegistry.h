#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/base/Exceptions.h"
#include "scene/core/TComponent.h"
#include "scene/core/TEvent.h"

namespace scene {

class TCollection;
template <class T>
class TClassBuilder;

// A property could not be read or written: unknown, read-only, or a value it
// does not accept. Stream readers may skip such errors and go on.
class EPropertyError : public platform::Exception {
  using Exception::Exception;
};

// The names of an enumeration's members, in value order (0, 1, 2, ...).
class TEnumInfo {
 public:
  explicit TEnumInfo(std::vector<UnicodeString> names);
  int Count() const { return int(m_names.size()); }
  // The member name; "" outside the range.
  const UnicodeString& NameOf(int64_t value) const;
  // The member's value (names compared with A-Z case folded); -1 when unknown.
  int ValueOf(std::u16string_view name) const;

 private:
  std::vector<UnicodeString> m_names;
};

// Named constants of an integer type ("clWhite", "crHandPoint").
class TIdentMap {
 public:
  TIdentMap(std::initializer_list<std::pair<int64_t, UnicodeString>> entries) : m_entries(entries) {}
  std::optional<int64_t> ValueOf(std::u16string_view name) const;
  const UnicodeString* NameOf(int64_t value) const;

 private:
  std::vector<std::pair<int64_t, UnicodeString>> m_entries;
};

enum class TPropKind : uint8_t {
  Integer,  // up to 32 bits
  Int64,
  Char,  // one UTF-16 code unit
  Boolean,
  Enumeration,
  Set,  // carried as a mask of the enumeration's values
  Float,
  String,
  Owned,       // a sub-object the instance owns, streamed through its own properties
  Reference,   // a component the instance points to, streamed by name
  Collection,  // a TCollection the instance owns, streamed as items
  Method,      // an event, streamed by the name of the root's handler
};

enum class TFloatWidth : uint8_t { Single, Double };

// Name tables that streams look up, by UTF-8 names that match whatever the
// case of a-z (other bytes exact). Names are folded as they are hashed and
// compared, so a lookup makes no upper-case copy.
struct TFoldedNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const;
};
struct TFoldedNameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};
template <class T>
using TFoldedNameMap = std::unordered_map<std::string, T, TFoldedNameHash, TFoldedNameEqual>;

// One published property of a class: its kind, accessors (the setter runs the
// class's own Set logic), stored rule and default.
class TPropInfo {
 public:
  const UnicodeString& Name() const { return m_name; }
  const std::string& NameUtf8() const { return m_nameUtf8; }
  TPropKind Kind() const { return m_kind; }
  bool IsOrdinal() const { return m_kind <= TPropKind::Set; }
  bool IsObject() const { return m_kind >= TPropKind::Owned && m_kind <= TPropKind::Collection; }
  // Enumeration and Set: the member names; Boolean: False, True.
  const TEnumInfo* Enum() const { return m_enum; }
  // Integer constants that may stand for values, or nullptr.
  const TIdentMap* Idents() const { return m_idents; }
  TFloatWidth FloatWidth() const { return m_floatWidth; }
  // Integer kinds: the lowest value of the field's type.
  int64_t MinValue() const { return m_min; }
  // Object kinds: the declared class of the value; Method: the event type.
  const std::type_info& ValueType() const { return *m_valueType; }

  bool IsReadable() const;
  bool IsWritable() const;
  // Whether a writer writes the property of instance (its stored rule).
  bool IsStored(const TPersistent& instance) const;
  // Ordinal kinds: whether a default was declared (none is not the same as 0).
  bool HasDefault() const { return m_hasDefault; }
  int64_t DefaultOrd() const { return m_defaultOrd; }
  // The declared float default (0 unless declared); see also the class's real
  // default, TClassInfo::DefaultFloat.
  double DefaultFloat() const { return m_defaultFloat; }

  // Accessors by kind. Setters throw EPropertyError("Property is read-only")
  // without a setter and ("Invalid property value") for a value out of range,
  // an unknown name or an object of the wrong class.
  int64_t GetOrd(const TPersistent& instance) const;
  void SetOrd(TPersistent& instance, int64_t value) const;
  double GetFloat(const TPersistent& instance) const;
  void SetFloat(TPersistent& instance, double value) const;
  UnicodeString GetString(const TPersistent& instance) const;
  void SetString(TPersistent& instance, const UnicodeString& value) const;
  // A string handed over whole, as a stream reads one: to the class's taking
  // setter where it declared one, else as SetString.
  void TakeString(TPersistent& instance, UnicodeString&& value) const;
  TObject* GetObject(const TPersistent& instance) const;
  void SetObject(TPersistent& instance, TObject* value) const;
  TMethod GetMethod(const TPersistent& instance) const;
  // Throws EPropertyError("Invalid property value") unless eventType matches.
  void SetMethod(TPersistent& instance, const TMethod& value, const std::type_info& eventType) const;
  // Enumerations and Booleans by member name.
  UnicodeString GetEnumName(const TPersistent& instance) const;
  void SetEnumName(TPersistent& instance, std::u16string_view name) const;

 private:
  template <class T>
  friend class TClassBuilder;
  friend class TClassInfo;

  [[noreturn]] void Fail(const char* message) const;

  UnicodeString m_name;
  std::string m_nameUtf8;  // as streams write it
  TPropKind m_kind { TPropKind::Integer };
  TFloatWidth m_floatWidth { TFloatWidth::Double };
  const TEnumInfo* m_enum { nullptr };
  const TIdentMap* m_idents { nullptr };
  const std::type_info* m_valueType { &typeid(void) };
  int64_t m_min { 0 };
  int64_t m_max { 0 };
  bool m_hasDefault { false };
  int64_t m_defaultOrd { 0 };
  double m_defaultFloat { 0 };
  std::optional<bool> m_storedConstant;
  std::function<bool(const TPersistent&)> m_stored;

  std::function<int64_t(const TPersistent&)> m_getOrd;
  std::function<void(TPersistent&, int64_t)> m_setOrd;
  std::function<double(const TPersistent&)> m_getFloat;
  std::function<void(TPersistent&, double)> m_setFloat;
  std::function<UnicodeString(const TPersistent&)> m_getString;
  std::function<void(TPersistent&, const UnicodeString&)> m_setString;
  std::function<void(TPersistent&, UnicodeString&&)> m_takeString;
  std::function<TObject*(const TPersistent&)> m_getObject;
  std::function<void(TPersistent&, TObject*)> m_setObject;
  std::function<TMethod(const TPersistent&)> m_getMethod;
  std::function<void(TPersistent&, const TMethod&)> m_setMethod;
};

// A handler method that a root class publishes for streams to bind events to.
struct TMethodInfo {
  UnicodeString Name;
  const std::type_info* EventType;
  TMethod::TCode Code;
};

class TClassRegistry;

// A declared class: name, parent, constructor and published members.
class TClassInfo {
 public:
  TClassInfo(const TClassInfo&) = delete;
  TClassInfo& operator=(const TClassInfo&) = delete;

  const UnicodeString& Name() const { return m_name; }
  const std::string& NameUtf8() const { return m_nameUtf8; }
  const TClassInfo* Parent() const { return m_parent; }
  bool InheritsFrom(const TClassInfo& ancestor) const;
  bool IsComponent() const { return m_isComponent; }
  // Whether Create can make instances (a concrete component class).
  bool CanCreate() const { return bool(m_create); }
  // The virtual constructor: a new instance with owner. Throws
  // platform::EConvertError for a class that cannot be created.
  TComponent* Create(TComponent* owner) const;

  // Published properties, the base class's first, each in declaration order.
  const std::vector<const TPropInfo*>& Properties() const;
  // By name, A-Z case folded; nullptr when unknown.
  const TPropInfo* FindProperty(std::u16string_view name) const;
  const TPropInfo* FindPropertyUtf8(std::string_view name) const;

  // A float property's value in a fresh instance of this class: what a reader
  // leaves when a stream does not name it. Writers leave a float out only when
  // it equals both this and the declared default. The declared default for
  // classes that cannot be created and for those that are no scene objects.
  double DefaultFloat(const TPropInfo& prop) const;

  // Published handlers of this class and its ancestors.
  const TMethodInfo* FindMethod(std::u16string_view name) const;
  const TMethodInfo* FindMethod(TMethod::TCode code) const;

 private:
  template <class T>
  friend class TClassBuilder;
  friend class TClassRegistry;
  TClassInfo(TClassRegistry& registry, UnicodeString name, const TClassInfo* parent);
  void Flatten() const;

  TClassRegistry& m_registry;
  UnicodeString m_name;
  std::string m_nameUtf8;
  const TClassInfo* m_parent;
  bool m_isComponent { false };
  std::function<TComponent*(TComponent*)> m_create;
  std::vector<std::unique_ptr<TPropInfo>> m_ownProperties;
  std::vector<TMethodInfo> m_methods;

  // The float values of a fresh instance, made on the first question.
  mutable std::optional<std::unordered_map<const TPropInfo*, double>> m_freshFloats;
  mutable bool m_makingFreshInstance { false };

  mutable uint64_t m_flatGeneration { 0 };
  mutable std::vector<const TPropInfo*> m_properties;
  mutable TFoldedNameMap<const TPropInfo*> m_byName;
};

// One entry of the palette: a class offered by a designer under a category.
struct TPaletteEntry {
  UnicodeString Category;
  const TClassInfo* Class;
};

// The process-wide table of declared classes, the streaming registry (classes
// that streams may name) and the designer's palette. Filled once at start-up by
// each unit's registration function (StartToolkit calls them in order).
class TClassRegistry {
 public:
  TClassRegistry();
  TClassRegistry(const TClassRegistry&) = delete;
  TClassRegistry& operator=(const TClassRegistry&) = delete;

  // Declares class T derived from Base (which must be declared already).
  template <class T, class Base>
  TClassBuilder<T> Class(std::u16string_view name);
  // Declares an enumeration's member names in value order.
  template <class E>
  const TEnumInfo& Enum(std::u16string_view typeName, std::initializer_list<const char16_t*> names);

  template <class E>
  const TEnumInfo* EnumOf() const {
    return FindEnum(typeid(E));
  }
  const TEnumInfo* FindEnum(const std::type_info& type) const;
  // The declared class of a C++ type; nullptr when undeclared.
  const TClassInfo* Find(const std::type_info& type) const;
  template <class T>
  const TClassInfo& Of() const;

  // Streaming registry: makes the class and each ancestor up to the first one
  // already registered findable by name.
  void RegisterClass(const TClassInfo& info);
  // A registered class by name (A-Z case folded); nullptr when unknown.
  const TClassInfo* GetClass(std::u16string_view name) const;
  const TClassInfo* GetClassUtf8(std::string_view name) const;
  // Every class findable by name, in no particular order.
  std::vector<const TClassInfo*> RegisteredClasses() const;

  // Palette: entries sorted by category (A-Z case folded), a category's
  // classes in the order they were offered.
  void RegisterVGObjects(std::u16string_view category, std::initializer_list<const TClassInfo*> classes);
  void RegisterVGObject(std::u16string_view category, const TClassInfo& info) {
    RegisterVGObjects(category, { &info });
  }
  const std::vector<TPaletteEntry>& ObjectList() const { return m_palette; }

  uint64_t Generation() const { return m_generation; }

 private:
  template <class T>
  friend class TClassBuilder;
  TClassInfo& Declare(const std::type_info& type, std::u16string_view name, const TClassInfo* parent);
  const TEnumInfo& DeclareEnum(const std::type_info& type, std::u16string_view typeName,
                               std::initializer_list<const char16_t*> names);
  void Touch() { ++m_generation; }

  std::unordered_map<std::type_index, std::unique_ptr<TClassInfo>> m_classes;
  // The same classes by the address of their type's description, which is
  // cheaper to look up than its name; a type described twice (once in a
  // shared library) is still found through m_classes.
  std::unordered_map<const std::type_info*, const TClassInfo*> m_classesByAddress;
  std::unordered_map<std::type_index, std::unique_ptr<TEnumInfo>> m_enums;
  mutable std::mutex m_lock;  // guards the streaming registry
  TFoldedNameMap<const TClassInfo*> m_byName;
  std::vector<TPaletteEntry> m_palette;
  uint64_t m_generation { 1 };
};

// The process-wide registry.
TClassRegistry& Classes();

template <class... T>
void RegisterClasses() {
  (Classes().RegisterClass(Classes().Of<T>()), ...);
}
// The classes, in order, on the palette under category and in the streaming registry.
template <class... T>
void RegisterVGObjects(std::u16string_view category) {
  Classes().RegisterVGObjects(category, { &Classes().Of<T>()... });
  (Classes().RegisterClass(Classes().Of<T>()), ...);
}
inline const TClassInfo* GetClass(std::u16string_view name) { return Classes().GetClass(name); }

// Published property by name on instance's class; nullptr when unknown.
const TPropInfo* GetPropInfo(const TObject& instance, std::u16string_view name);

// A property reached through a dotted path ("Fill.Color", "Position.X"): every
// part but the last names an object property holding an object.
struct TPropertyTarget {
  TPersistent* Instance { nullptr };
  const TPropInfo* Prop { nullptr };
  explicit operator bool() const { return Prop != nullptr; }
};
// An empty target when a part is unknown, not an object or holds nil.
TPropertyTarget FindPropertyPath(TPersistent& root, std::u16string_view path);

// ---- template definitions -------------------------------------------------

template <class E>
const TEnumInfo& TClassRegistry::Enum(std::u16string_view typeName, std::initializer_list<const char16_t*> names) {
  static_assert(std::is_enum_v<E>);
  return DeclareEnum(typeid(E), typeName, names);
}

template <class T>
const TClassInfo& TClassRegistry::Of() const {
  const TClassInfo* info = Find(typeid(T));
  if (!info) throw std::logic_error(std::string("class not declared: ") + typeid(T).name());
  return *info;
}

}  // namespace scene

// Declaring classes goes through the builder, so Classes().Class<T, Base>()
// works wherever the registry is included.
#include "scene/core/TClassBuilder.h"
