/*
 * Builds the run-time description of a class's published properties and handlers from their
 * compile-time types. TClassRegistry::Class declares the class and returns a builder. Each Prop or
 * Owned call deduces the value type from the getter, picks a property kind, wraps the getter and
 * setter in type-erased accessors, and appends the resulting TPropInfo to the class's own
 * properties. Default, Stored, Idents and Taking always act on the property appended last, so they
 * must follow the Prop they refine. Handler records a named method with its event type, so that
 * streams can bind to it by name.
 */
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

#include "scene/core/ClassRegistry.h"
#include "scene/core/TEvent.h"
#include "scene/core/TSet.h"

namespace scene {

// Tells a TSet<E> apart from other types and exposes E, so a set property can look up the
// enumeration it draws its bits from.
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

// True only for TEvent specializations; Prop uses it to pick the Method kind.
template <class T>
inline constexpr bool kIsEvent = false;
template <class... A>
inline constexpr bool kIsEvent<TEvent<A...>> = true;

// Only void member functions have a specialization, so Handler with any other method signature
// does not compile; the specialization maps the method to its class and the TEvent with the same
// arguments.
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
  // Holds references, so the registry and the class info must outlive the builder.
  TClassBuilder(TClassRegistry& registry, TClassInfo& info) : m_registry(registry), m_info(info) {}

  // Leaving the setter as nullptr makes the property read-only: no set accessor is stored for it.
  template <class G, class S = std::nullptr_t>
  TClassBuilder& Prop(std::u16string_view name, G getter, S setter = nullptr);
  // Forces the Owned kind for any pointer, including a component pointer that Prop would have made
  // a Reference.
  template <class G, class S = std::nullptr_t>
  TClassBuilder& Owned(std::u16string_view name, G getter, S setter = nullptr);

  // Modifiers of the property declared last.
  template <class V>
  TClassBuilder& Default(V value);
  TClassBuilder& Stored(bool stored);
  TClassBuilder& Stored(bool (T::*isStored)() const);
  TClassBuilder& Idents(const TIdentMap& idents);
  // A string property's setter that takes the string it is handed; a stream
  // hands its long texts over so rather than have them copied.
  TClassBuilder& Taking(void (T::*take)(UnicodeString&&));

  // A handler that streams bind events to by name: Handler<&TForm::Click>(u"Click").
  template <auto Method>
  TClassBuilder& Handler(std::u16string_view name);

  const TClassInfo& Info() const { return m_info; }

 private:
  template <class V, class G, class S>
  void AddProperty(std::u16string_view name, G getter, S setter, TPropKind kind);
  // Throws logic_error when no property has been declared yet on this class.
  TPropInfo& Last();

  TClassRegistry& m_registry;
  TClassInfo& m_info;
};

// ---- template definitions -------------------------------------------------

template <class T, class Base>
TClassBuilder<T> TClassRegistry::Class(std::u16string_view name) {
  static_assert(std::is_base_of_v<TObject, T>, "declared classes derive from TObject");
  static_assert(std::is_same_v<T, Base> || std::is_base_of_v<Base, T>, "Base must be a base of T");
  const TClassInfo* parent = nullptr;
  // Declaring a class as its own base, as RegisterComponentClasses does for TObject, gives it no
  // parent.
  if constexpr (!std::is_same_v<T, Base>) parent = &Of<Base>();
  TClassInfo& info = Declare(typeid(T), name, parent);
  if constexpr (std::is_base_of_v<TComponent, T>) {
    info.m_isComponent = true;
    // Only concrete classes constructible from an owner pointer get a factory; abstract ones keep
    // whatever m_create Declare gave them.
    if constexpr (!std::is_abstract_v<T> && std::is_constructible_v<T, TComponent*>)
      info.m_create = [](TComponent* owner) -> TComponent* { return new T(owner); };
  }
  return TClassBuilder<T>(*this, info);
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
  // The order of the tests matters: bool, char16_t and sets are checked before is_integral, which
  // would also accept the first two. Among integers, int32_t and uint32_t (4 bytes) become
  // Integer, while int64_t becomes Int64.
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
    // A collection is also a TPersistent, so it must be tested first or it would be classed as
    // Owned.
    if constexpr (std::is_base_of_v<TCollection, P>) kind = TPropKind::Collection;
    else if constexpr (std::is_base_of_v<TComponent, P>) kind = TPropKind::Reference;
    else {
      static_assert(std::is_base_of_v<TPersistent, P>, "object properties hold TPersistent objects");
      kind = TPropKind::Owned;
    }
  } else {
    // Depends on V, so it fires only when this branch is instantiated for an unsupported type.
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
  prop->m_nameUtf8 = platform::Utf16ToUtf8(name);
  prop->m_kind = kind;
  constexpr bool kWritable = !std::is_same_v<S, std::nullptr_t>;
  // The accessors cast the TPersistent to T, so they may only be called on instances of T or a
  // class derived from it.
  const auto get = [getter](const TPersistent& instance) -> V {
    return std::invoke(getter, static_cast<const T&>(instance));
  };
  // Unused for read-only properties; the void cast keeps the nullptr capture from being reported
  // as unused.
  [[maybe_unused]] const auto set = [setter](TPersistent& instance, V value) {
    (void)setter;
    if constexpr (kWritable) {
      // A field pointer yields a reference through std::invoke, which is assigned to; a callable
      // is called with the value instead.
      if constexpr (std::is_member_object_pointer_v<S>)
        std::invoke(setter, static_cast<T&>(instance)) = std::move(value);
      else std::invoke(setter, static_cast<T&>(instance), std::move(value));
    }
  };

  // Every ordinal kind shares one pair of int64_t accessors, and m_min and m_max give each its
  // range.
  if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, char16_t> || std::is_enum_v<V> || std::is_integral_v<V>) {
    if constexpr (std::is_same_v<V, bool>) {
      prop->m_min = 0, prop->m_max = 1;
    } else if constexpr (std::is_enum_v<V>) {
      prop->m_enum = m_registry.template EnumOf<V>();
      if (!prop->m_enum) throw std::logic_error("enumeration not declared for property");
      // An enumeration with 3 declared values gets the range 0..2; its Enum declaration must come
      // before the Prop, or this throws.
      prop->m_min = 0, prop->m_max = prop->m_enum->Count() - 1;
    } else {
      prop->m_min = int64_t(std::numeric_limits<V>::min());
      // The largest uint64_t does not fit in int64_t, so it is capped; an int16_t gives
      // -32768..32767 and char16_t gives 0..65535.
      if constexpr (std::is_unsigned_v<V> && sizeof(V) == 8) prop->m_max = INT64_MAX;
      else prop->m_max = int64_t(std::numeric_limits<V>::max());
    }
    prop->m_getOrd = [get](const TPersistent& instance) { return int64_t(get(instance)); };
    if constexpr (kWritable)
      prop->m_setOrd = [set](TPersistent& instance, int64_t value) { set(instance, static_cast<V>(value)); };
  } else if constexpr (kIsSet<V>) {
    prop->m_enum = m_registry.template EnumOf<typename TSetTraits<V>::Enum>();
    if (!prop->m_enum) throw std::logic_error("enumeration not declared for set property");
    // The range is the mask with every bit set: 5 values give (1<<5)-1 = 31. At 64 or more values
    // the shift would be undefined, so -1 (all bits set) is used instead.
    prop->m_min = 0, prop->m_max = prop->m_enum->Count() >= 64 ? -1 : (int64_t(1) << prop->m_enum->Count()) - 1;
    prop->m_getOrd = [get](const TPersistent& instance) { return int64_t(get(instance).Mask()); };
    if constexpr (kWritable)
      prop->m_setOrd = [set](TPersistent& instance, int64_t value) { set(instance, V::FromMask(uint64_t(value))); };
  } else if constexpr (std::is_floating_point_v<V>) {
    // Records whether the value is stored as a float or a double.
    prop->m_floatWidth = std::is_same_v<V, float> ? TFloatWidth::Single : TFloatWidth::Double;
    prop->m_getFloat = [get](const TPersistent& instance) { return double(get(instance)); };
    if constexpr (kWritable)
      prop->m_setFloat = [set](TPersistent& instance, double value) { set(instance, static_cast<V>(value)); };
  } else if constexpr (std::is_same_v<V, UnicodeString>) {
    prop->m_getString = get;
    if constexpr (kWritable)
      // Handed on as it came: a long text (a memo's) is not copied on the way.
      prop->m_setString = [setter](TPersistent& instance, const UnicodeString& value) {
        if constexpr (std::is_member_object_pointer_v<S>) std::invoke(setter, static_cast<T&>(instance)) = value;
        else std::invoke(setter, static_cast<T&>(instance), value);
      };
  } else if constexpr (kIsEvent<V>) {
    // Records the event type, so a binding can be checked against it.
    prop->m_valueType = &typeid(V);
    prop->m_getMethod = [get](const TPersistent& instance) { return get(instance).Method(); };
    if constexpr (kWritable)
      prop->m_setMethod = [set](TPersistent& instance, const TMethod& value) { set(instance, V::FromMethod(value)); };
  } else {
    using P = std::remove_cv_t<std::remove_pointer_t<V>>;
    // Records the pointee class for checking assigned objects.
    prop->m_valueType = &typeid(P);
    prop->m_getObject = [get](const TPersistent& instance) -> TObject* {
      // The getter runs on a const instance and may return a pointer to const, so constness is
      // cast away to yield a plain TObject pointer.
      return const_cast<P*>(static_cast<const P*>(get(instance)));
    };
    if constexpr (kWritable)
      prop->m_setObject = [set, prop = prop.get()](TPersistent& instance, TObject* value) {
        P* typed = dynamic_cast<P*>(value);
        // A null value is passed through as null; a non-null object of another class goes to Fail.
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
    // A float default given to a float property is stored as m_defaultFloat and never marks
    // m_hasDefault.
    if (prop.m_kind == TPropKind::Float) {
      prop.m_defaultFloat = double(value);
      return *this;
    }
  }
  if constexpr (kIsSet<V>) {
    // A set default is stored as its bit mask, the same form that m_getOrd returns.
    prop.m_defaultOrd = int64_t(value.Mask());
  } else if constexpr (std::is_floating_point_v<V>) {
    // A float default for any non-float property throws.
    throw std::logic_error("float default for a non-float property");
  } else {
    static_assert(std::is_integral_v<V> || std::is_enum_v<V>, "defaults are ordinal or float");
    if (prop.m_kind == TPropKind::Float) {
      // An integral default on a float property is widened to double: Default(0) on a double
      // property stores 0.0.
      prop.m_defaultFloat = double(value);
      return *this;
    }
    prop.m_defaultOrd = int64_t(value);
  }
  // The ordinal value is stored before this check, so a string property given Default(0) throws
  // here.
  if (!prop.IsOrdinal()) throw std::logic_error("default for a property that is not ordinal");
  prop.m_hasDefault = true;
  return *this;
}

template <class T>
TClassBuilder<T>& TClassBuilder<T>::Stored(bool stored) {
  // A constant stored flag; Stored(false) on Name keeps it out of streams.
  Last().m_storedConstant = stored;
  return *this;
}

template <class T>
TClassBuilder<T>& TClassBuilder<T>::Stored(bool (T::*isStored)() const) {
  // A per-instance predicate that decides at write time whether the value is stored.
  Last().m_stored = [isStored](const TPersistent& instance) { return (static_cast<const T&>(instance).*isStored)(); };
  return *this;
}

template <class T>
TClassBuilder<T>& TClassBuilder<T>::Taking(void (T::*take)(UnicodeString&&)) {
  // Stored alongside m_setString, so a reader can hand over an rvalue string through this instead.
  Last().m_takeString = [take](TPersistent& instance, UnicodeString&& value) {
    (static_cast<T&>(instance).*take)(std::move(value));
  };
  return *this;
}

template <class T>
TClassBuilder<T>& TClassBuilder<T>::Idents(const TIdentMap& idents) {
  // Only the address is kept, so the map must live as long as the class info.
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
  // The entry holds the name, the event type and a code generated from the method and its class.
  m_info.m_methods.push_back({ UnicodeString(name), &typeid(Event), Event::template CodeOf<Method, C>() });
  return *this;
}

}  // namespace scene
