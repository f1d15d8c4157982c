#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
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

#include "platform/Exceptions.h"
#include "scene/core/TComponent.h"
#include "scene/core/TEvent.h"
#include "scene/core/TSet.h"

namespace scene {

class TCollection;

// A property could not be read or written: unknown, read-only, or a value it
// does not accept. Stream readers may skip such errors and go on.
class EPropertyError : public platform::Exception {
  using Exception::Exception;
};

// The names of an enumeration's members, in value order (0, 1, 2, ...).
class TEnumInfo {
 public:
  TEnumInfo(UnicodeString typeName, std::vector<UnicodeString> names);
  const UnicodeString& TypeName() const { return m_typeName; }
  int Count() const { return int(m_names.size()); }
  // The member name; "" outside the range.
  const UnicodeString& NameOf(int64_t value) const;
  // The member's value (names compared with A-Z case folded); -1 when unknown.
  int ValueOf(std::u16string_view name) const;

 private:
  UnicodeString m_typeName;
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
  Integer,      // up to 32 bits
  Int64,
  Char,         // one UTF-16 code unit
  Boolean,
  Enumeration,
  Set,          // carried as a mask of the enumeration's values
  Float,
  String,
  Owned,        // a sub-object the instance owns, streamed through its own properties
  Reference,    // a component the instance points to, streamed by name
  Collection,   // a TCollection the instance owns, streamed as items
  Method,       // an event, streamed by the name of the root's handler
};

enum class TFloatWidth : uint8_t { Single, Double };

// One published property of a class: its kind, accessors (the setter runs the
// class's own Set logic), stored rule and default.
class TPropInfo {
 public:
  const UnicodeString& Name() const { return m_name; }
  TPropKind Kind() const { return m_kind; }
  bool IsOrdinal() const { return m_kind <= TPropKind::Set; }
  bool IsObject() const { return m_kind >= TPropKind::Owned && m_kind <= TPropKind::Collection; }
  // Enumeration and Set: the member names; Boolean: False, True.
  const TEnumInfo* Enum() const { return m_enum; }
  // Integer constants that may stand for values, or nullptr.
  const TIdentMap* Idents() const { return m_idents; }
  TFloatWidth FloatWidth() const { return m_floatWidth; }
  // Integer kinds: the range of the field's type.
  int64_t MinValue() const { return m_min; }
  int64_t MaxValue() const { return m_max; }
  // Object kinds: the declared class of the value; Method: the event type.
  const std::type_info& ValueType() const { return *m_valueType; }

  bool IsReadable() const;
  bool IsWritable() const;
  // Whether a writer writes the property of instance (its stored rule).
  bool IsStored(const TPersistent& instance) const;
  // Ordinal kinds: whether a default was declared (none is not the same as 0).
  bool HasDefault() const { return m_hasDefault; }
  int64_t DefaultOrd() const { return m_defaultOrd; }
  // Floats are written when they differ from this (0 unless declared).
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
  std::string m_upperUtf8;  // key for stream lookups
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
  const TClassInfo* Parent() const { return m_parent; }
  bool InheritsFrom(const TClassInfo& ancestor) const;
  bool IsInstance(const TObject* object) const { return object && m_isInstance(object); }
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
  const TClassInfo* m_parent;
  bool m_isComponent { false };
  std::function<bool(const TObject*)> m_isInstance;
  std::function<TComponent*(TComponent*)> m_create;
  std::vector<std::unique_ptr<TPropInfo>> m_ownProperties;
  std::vector<TMethodInfo> m_methods;

  mutable uint64_t m_flatGeneration { 0 };
  mutable std::vector<const TPropInfo*> m_properties;
  mutable std::unordered_map<std::string, const TPropInfo*> m_byName;
};

template <class T>
struct TSetTraits {
  static constexpr bool kIsSet = false;
};
template <class E>
struct TSetTraits<TSet<E>> {
  static constexpr bool kIsSet = true;
  using Enum = E;
};
template <class T>
inline constexpr bool kIsSet = TSetTraits<T>::kIsSet;

template <class T>
inline constexpr bool kIsEvent = false;
template <class... A>
inline constexpr bool kIsEvent<TEvent<A...>> = true;

template <class M>
struct TMethodTraits;
template <class C, class... A>
struct TMethodTraits<void (C::*)(A...)> {
  using Class = C;
  using Event = TEvent<A...>;
};

// Declares the published members of class T, one call per property:
//
//   registry.Class<TvgRectangle, TvgShape>(u"TvgRectangle")
//       .Prop(u"XRadius", &TvgRectangle::GetXRadius, &TvgRectangle::SetXRadius)
//       .Prop(u"Corners", &TvgRectangle::GetCorners, &TvgRectangle::SetCorners).Default(kAllCorners)
//       .Prop(u"Fill", &TvgShape::GetFill, &TvgShape::SetFill).Stored(&TvgShape::IsFillStored);
//
// A getter or setter is a member function, a field pointer or a lambda taking
// the instance. The kind follows from the getter's type: bool, char16_t, an
// enumeration (declared with Enum), TSet<E>, integers, float/double,
// UnicodeString, TEvent<...>, and pointers: to a TCollection (Collection), to a
// TComponent (Reference) or to another TPersistent (Owned). Owned(...) makes a
// component pointer an owned sub-object instead.
template <class T>
class TClassBuilder {
 public:
  TClassBuilder(TClassRegistry& registry, TClassInfo& info) : m_registry(registry), m_info(info) {}

  template <class G, class S = std::nullptr_t>
  TClassBuilder& Prop(std::u16string_view name, G getter, S setter = nullptr);
  template <class G, class S = std::nullptr_t>
  TClassBuilder& Owned(std::u16string_view name, G getter, S setter = nullptr);

  // Modifiers of the property declared last.
  template <class V>
  TClassBuilder& Default(V value);
  TClassBuilder& Stored(bool stored);
  TClassBuilder& Stored(bool (T::*isStored)() const);
  TClassBuilder& Idents(const TIdentMap& idents);

  // A handler that streams bind events to by name: Handler<&TForm::Click>(u"Click").
  template <auto Method>
  TClassBuilder& Handler(std::u16string_view name);

  const TClassInfo& Info() const { return m_info; }

 private:
  template <class V, class G, class S>
  void AddProperty(std::u16string_view name, G getter, S setter, TPropKind kind);
  TPropInfo& Last();

  TClassRegistry& m_registry;
  TClassInfo& m_info;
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
  const TEnumInfo* EnumOf() const { return FindEnum(typeid(E)); }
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

  // Palette: entries sorted by category (A-Z case folded).
  void RegisterVGObject(std::u16string_view category, const TClassInfo& info);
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
  std::unordered_map<std::type_index, std::unique_ptr<TEnumInfo>> m_enums;
  mutable std::mutex m_lock;  // guards the streaming registry
  std::unordered_map<std::string, const TClassInfo*> m_byName;
  std::vector<TPaletteEntry> m_palette;
  uint64_t m_generation { 1 };
};

// The process-wide registry.
TClassRegistry& Classes();

template <class... T>
void RegisterClasses() {
  (Classes().RegisterClass(Classes().Of<T>()), ...);
}
// For each class in order: RegisterVGObject(category, class) and RegisterClass(class).
template <class... T>
void RegisterVGObjects(std::u16string_view category) {
  ((Classes().RegisterVGObject(category, Classes().Of<T>()), Classes().RegisterClass(Classes().Of<T>())), ...);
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

template <class T, class Base>
TClassBuilder<T> TClassRegistry::Class(std::u16string_view name) {
  static_assert(std::is_base_of_v<TObject, T>, "declared classes derive from TObject");
  static_assert(std::is_same_v<T, Base> || std::is_base_of_v<Base, T>, "Base must be a base of T");
  const TClassInfo* parent = nullptr;
  if constexpr (!std::is_same_v<T, Base>) parent = &Of<Base>();
  TClassInfo& info = Declare(typeid(T), name, parent);
  info.m_isInstance = [](const TObject* object) { return dynamic_cast<const T*>(object) != nullptr; };
  if constexpr (std::is_base_of_v<TComponent, T>) {
    info.m_isComponent = true;
    if constexpr (!std::is_abstract_v<T> && std::is_constructible_v<T, TComponent*>)
      info.m_create = [](TComponent* owner) -> TComponent* { return new T(owner); };
  }
  return TClassBuilder<T>(*this, info);
}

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

template <class T>
TPropInfo& TClassBuilder<T>::Last() {
  if (m_info.m_ownProperties.empty()) throw std::logic_error("modifier before any property");
  return *m_info.m_ownProperties.back();
}

template <class T>
template <class G, class S>
TClassBuilder<T>& TClassBuilder<T>::Prop(std::u16string_view name, G getter, S setter) {
  using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
  TPropKind kind;
  if constexpr (std::is_same_v<V, bool>) kind = TPropKind::Boolean;
  else if constexpr (std::is_same_v<V, char16_t>) kind = TPropKind::Char;
  else if constexpr (std::is_enum_v<V>) kind = TPropKind::Enumeration;
  else if constexpr (kIsSet<V>) kind = TPropKind::Set;
  else if constexpr (std::is_integral_v<V>) kind = sizeof(V) <= 4 ? TPropKind::Integer : TPropKind::Int64;
  else if constexpr (std::is_floating_point_v<V>) kind = TPropKind::Float;
  else if constexpr (std::is_same_v<V, UnicodeString>) kind = TPropKind::String;
  else if constexpr (kIsEvent<V>) kind = TPropKind::Method;
  else if constexpr (std::is_pointer_v<V>) {
    using P = std::remove_cv_t<std::remove_pointer_t<V>>;
    if constexpr (std::is_base_of_v<TCollection, P>) kind = TPropKind::Collection;
    else if constexpr (std::is_base_of_v<TComponent, P>) kind = TPropKind::Reference;
    else {
      static_assert(std::is_base_of_v<TPersistent, P>, "object properties hold TPersistent objects");
      kind = TPropKind::Owned;
    }
  } else {
    static_assert(sizeof(V) == 0, "no property kind for this type");
  }
  AddProperty<V>(name, getter, setter, kind);
  return *this;
}

template <class T>
template <class G, class S>
TClassBuilder<T>& TClassBuilder<T>::Owned(std::u16string_view name, G getter, S setter) {
  using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
  static_assert(std::is_pointer_v<V>, "owned properties hold objects");
  AddProperty<V>(name, getter, setter, TPropKind::Owned);
  return *this;
}

template <class T>
template <class V, class G, class S>
void TClassBuilder<T>::AddProperty(std::u16string_view name, G getter, S setter, TPropKind kind) {
  auto prop = std::make_unique<TPropInfo>();
  prop->m_name = UnicodeString(name);
  prop->m_upperUtf8 = platform::Utf16ToUtf8(platform::AsciiUpperCase(name));
  prop->m_kind = kind;
  constexpr bool kWritable = !std::is_same_v<S, std::nullptr_t>;
  const auto get = [getter](const TPersistent& instance) -> V {
    return std::invoke(getter, static_cast<const T&>(instance));
  };
  [[maybe_unused]] const auto set = [setter](TPersistent& instance, V value) {
    (void)setter;
    if constexpr (kWritable) {
      if constexpr (std::is_member_object_pointer_v<S>)
        std::invoke(setter, static_cast<T&>(instance)) = std::move(value);
      else
        std::invoke(setter, static_cast<T&>(instance), std::move(value));
    }
  };

  if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, char16_t> || std::is_enum_v<V> ||
                std::is_integral_v<V>) {
    if constexpr (std::is_same_v<V, bool>) {
      prop->m_min = 0, prop->m_max = 1;
    } else if constexpr (std::is_enum_v<V>) {
      prop->m_enum = m_registry.template EnumOf<V>();
      if (!prop->m_enum) throw std::logic_error("enumeration not declared for property");
      prop->m_min = 0, prop->m_max = prop->m_enum->Count() - 1;
    } else {
      prop->m_min = int64_t(std::numeric_limits<V>::min());
      if constexpr (std::is_unsigned_v<V> && sizeof(V) == 8)
        prop->m_max = INT64_MAX;
      else
        prop->m_max = int64_t(std::numeric_limits<V>::max());
    }
    prop->m_getOrd = [get](const TPersistent& instance) { return int64_t(get(instance)); };
    if constexpr (kWritable)
      prop->m_setOrd = [set](TPersistent& instance, int64_t value) { set(instance, static_cast<V>(value)); };
  } else if constexpr (kIsSet<V>) {
    prop->m_enum = m_registry.template EnumOf<typename TSetTraits<V>::Enum>();
    if (!prop->m_enum) throw std::logic_error("enumeration not declared for set property");
    prop->m_min = 0, prop->m_max = prop->m_enum->Count() >= 64 ? -1 : (int64_t(1) << prop->m_enum->Count()) - 1;
    prop->m_getOrd = [get](const TPersistent& instance) { return int64_t(get(instance).Mask()); };
    if constexpr (kWritable)
      prop->m_setOrd = [set](TPersistent& instance, int64_t value) { set(instance, V::FromMask(uint64_t(value))); };
  } else if constexpr (std::is_floating_point_v<V>) {
    prop->m_floatWidth = std::is_same_v<V, float> ? TFloatWidth::Single : TFloatWidth::Double;
    prop->m_getFloat = [get](const TPersistent& instance) { return double(get(instance)); };
    if constexpr (kWritable)
      prop->m_setFloat = [set](TPersistent& instance, double value) { set(instance, static_cast<V>(value)); };
  } else if constexpr (std::is_same_v<V, UnicodeString>) {
    prop->m_getString = get;
    if constexpr (kWritable)
      prop->m_setString = [set](TPersistent& instance, const UnicodeString& value) { set(instance, value); };
  } else if constexpr (kIsEvent<V>) {
    prop->m_valueType = &typeid(V);
    prop->m_getMethod = [get](const TPersistent& instance) { return get(instance).Method(); };
    if constexpr (kWritable)
      prop->m_setMethod = [set](TPersistent& instance, const TMethod& value) { set(instance, V::FromMethod(value)); };
  } else {
    using P = std::remove_cv_t<std::remove_pointer_t<V>>;
    prop->m_valueType = &typeid(P);
    prop->m_getObject = [get](const TPersistent& instance) -> TObject* {
      return const_cast<P*>(static_cast<const P*>(get(instance)));
    };
    if constexpr (kWritable)
      prop->m_setObject = [set, prop = prop.get()](TPersistent& instance, TObject* value) {
        P* typed = dynamic_cast<P*>(value);
        if (value && !typed) prop->Fail("Invalid property value");
        set(instance, typed);
      };
  }
  m_info.m_ownProperties.push_back(std::move(prop));
  m_registry.Touch();
}

template <class T>
template <class V>
TClassBuilder<T>& TClassBuilder<T>::Default(V value) {
  TPropInfo& prop = Last();
  if constexpr (std::is_floating_point_v<V>) {
    if (prop.m_kind == TPropKind::Float) {
      prop.m_defaultFloat = double(value);
      return *this;
    }
  }
  if constexpr (kIsSet<V>) {
    prop.m_defaultOrd = int64_t(value.Mask());
  } else if constexpr (std::is_floating_point_v<V>) {
    throw std::logic_error("float default for a non-float property");
  } else {
    static_assert(std::is_integral_v<V> || std::is_enum_v<V>, "defaults are ordinal or float");
    if (prop.m_kind == TPropKind::Float) {
      prop.m_defaultFloat = double(value);
      return *this;
    }
    prop.m_defaultOrd = int64_t(value);
  }
  if (!prop.IsOrdinal()) throw std::logic_error("default for a property that is not ordinal");
  prop.m_hasDefault = true;
  return *this;
}

template <class T>
TClassBuilder<T>& TClassBuilder<T>::Stored(bool stored) {
  Last().m_storedConstant = stored;
  return *this;
}

template <class T>
TClassBuilder<T>& TClassBuilder<T>::Stored(bool (T::*isStored)() const) {
  Last().m_stored = [isStored](const TPersistent& instance) {
    return (static_cast<const T&>(instance).*isStored)();
  };
  return *this;
}

template <class T>
TClassBuilder<T>& TClassBuilder<T>::Idents(const TIdentMap& idents) {
  Last().m_idents = &idents;
  return *this;
}

template <class T>
template <auto Method>
TClassBuilder<T>& TClassBuilder<T>::Handler(std::u16string_view name) {
  using Traits = TMethodTraits<decltype(Method)>;
  using C = typename Traits::Class;
  static_assert(std::is_base_of_v<C, T>, "the handler is a method of the class");
  using Event = typename Traits::Event;
  m_info.m_methods.push_back({UnicodeString(name), &typeid(Event), Event::template CodeOf<Method, C>()});
  return *this;
}

}  // namespace scene
