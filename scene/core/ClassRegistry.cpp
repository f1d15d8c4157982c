/*
 * Holds the process-wide description of classes, enumerations and properties that streams and
 * designers work from. A TClassInfo merges its own TPropInfo entries with its ancestors' into a
 * flat list and a folded-name map, rebuilt whenever the registry's generation has moved. TPropInfo
 * setters check kind, setter and range before calling the class's setter, throwing EPropertyError
 * on failure. Lookup by class name goes through a separate mutex-guarded map that RegisterClass
 * fills.
 */
#include "scene/core/ClassRegistry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "scene/core/FlagGuard.h"
#include "scene/core/TvgObject.h"

namespace scene {
namespace {

const TEnumInfo& BooleanNames() {
  // Built on the first call and shared by every Boolean property.
  static const TEnumInfo names({ u"False", u"True" });
  return names;
}

}  // namespace

// ---- name tables ----

// FNV-1a over the bytes with bit 5 set: names equal but for the case of a-z
// hash alike (so do a few other pairs, which the comparison tells apart).
size_t TFoldedNameHash::operator()(std::string_view name) const {
  uint64_t hash = 14695981039346656037ull;
  // Setting bit 5 maps 'A' (0x41) onto 'a' (0x61), but also '@' (0x40) onto '`' (0x60);
  // TFoldedNameEqual tells such pairs apart.
  for (const char c : name) hash = (hash ^ (uint8_t(c) | 0x20u)) * 1099511628211ull;
  return size_t(hash);
}

bool TFoldedNameEqual::operator()(std::string_view a, std::string_view b) const {
  // Unequal lengths fail at once, and the exact comparison settles the common same-spelling case
  // before the case-insensitive one.
  return a.size() == b.size() && (a == b || platform::SameText(a, b));
}

// ---- TEnumInfo, TIdentMap ----

TEnumInfo::TEnumInfo(std::vector<UnicodeString> names) : m_names(std::move(names)) {}

const UnicodeString& TEnumInfo::NameOf(int64_t value) const {
  static const UnicodeString empty;
  // Negative or too-large values get a shared empty string: for a two-name table, NameOf(2) and
  // NameOf(-1) both return it.
  return value >= 0 && value < Count() ? m_names[size_t(value)] : empty;
}

int TEnumInfo::ValueOf(std::u16string_view name) const {
  for (size_t i = 0; i < m_names.size(); ++i)
    if (platform::SameText(m_names[i], name)) return int(i);
  return -1;
}

std::optional<int64_t> TIdentMap::ValueOf(std::u16string_view name) const {
  for (const auto& [value, ident] : m_entries)
    if (platform::SameText(ident, name)) return value;
  return std::nullopt;
}

const UnicodeString* TIdentMap::NameOf(int64_t value) const {
  // The first entry with that value supplies the name; later entries with the same value are never
  // returned.
  for (const auto& [entry, ident] : m_entries)
    if (entry == value) return &ident;
  return nullptr;
}

// ---- TPropInfo ----

void TPropInfo::Fail(const char* message) const { throw EPropertyError(std::string(message)); }

bool TPropInfo::IsReadable() const { return m_getOrd || m_getFloat || m_getString || m_getObject || m_getMethod; }

bool TPropInfo::IsWritable() const { return m_setOrd || m_setFloat || m_setString || m_setObject || m_setMethod; }

bool TPropInfo::IsStored(const TPersistent& instance) const {
  // A constant stored rule takes precedence over the function; with neither, the property is
  // always stored.
  if (m_storedConstant) return *m_storedConstant;
  return m_stored ? m_stored(instance) : true;
}

int64_t TPropInfo::GetOrd(const TPersistent& instance) const {
  if (!m_getOrd) Fail("Invalid property value");
  return m_getOrd(instance);
}

void TPropInfo::SetOrd(TPersistent& instance, int64_t value) const {
  // A non-ordinal kind reports an invalid value even when it also has no setter, since the kind is
  // checked first.
  if (!IsOrdinal()) Fail("Invalid property value");
  if (!m_setOrd) Fail("Property is read-only");
  if (m_kind == TPropKind::Set) {
    // Sets take a bit mask: with three members allowed is 0b111 (7), so 8 fails. Without member
    // names every bit is allowed, and the 64 branch avoids a shift by 64.
    const int count = m_enum ? m_enum->Count() : 64;
    const uint64_t allowed = count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
    if (uint64_t(value) & ~allowed) Fail("Invalid property value");
  } else if (value < m_min || value > m_max) {
    // Unsigned 32-bit fields also take the negative form older writers used.
    const bool wrapped = m_min == 0 && m_max == int64_t(UINT32_MAX) && value >= INT32_MIN && value < 0;
    // For a 0 to 4294967295 range, -1 is accepted and stored as 4294967295; a value below
    // INT32_MIN still fails.
    if (!wrapped) Fail("Invalid property value");
    value = int64_t(uint32_t(int32_t(value)));
  }
  m_setOrd(instance, value);
}

double TPropInfo::GetFloat(const TPersistent& instance) const {
  if (!m_getFloat) Fail("Invalid property value");
  return m_getFloat(instance);
}

void TPropInfo::SetFloat(TPersistent& instance, double value) const {
  if (m_kind != TPropKind::Float) Fail("Invalid property value");
  if (!m_setFloat) Fail("Property is read-only");
  // NaN and infinities are refused for both widths.
  if (!std::isfinite(value)) Fail("Invalid property value");
  // A single-width field refuses magnitudes beyond float's maximum, e.g. 1e39.
  if (m_floatWidth == TFloatWidth::Single && std::fabs(value) > double(std::numeric_limits<float>::max()))
    Fail("Invalid property value");
  m_setFloat(instance, value);
}

UnicodeString TPropInfo::GetString(const TPersistent& instance) const {
  if (!m_getString) Fail("Invalid property value");
  return m_getString(instance);
}

void TPropInfo::SetString(TPersistent& instance, const UnicodeString& value) const {
  if (m_kind != TPropKind::String) Fail("Invalid property value");
  if (!m_setString) Fail("Property is read-only");
  m_setString(instance, value);
}

void TPropInfo::TakeString(TPersistent& instance, UnicodeString&& value) const {
  // Other kinds also fall back to SetString, which then raises the kind or read-only error.
  if (m_kind != TPropKind::String || !m_takeString) return SetString(instance, value);
  m_takeString(instance, std::move(value));
}

TObject* TPropInfo::GetObject(const TPersistent& instance) const {
  if (!m_getObject) Fail("Invalid property value");
  return m_getObject(instance);
}

void TPropInfo::SetObject(TPersistent& instance, TObject* value) const {
  // Owned, Reference and Collection pass; Method does not.
  if (!IsObject()) Fail("Invalid property value");
  if (!m_setObject) Fail("Property is read-only");
  m_setObject(instance, value);
}

TMethod TPropInfo::GetMethod(const TPersistent& instance) const {
  if (!m_getMethod) Fail("Invalid property value");
  return m_getMethod(instance);
}

void TPropInfo::SetMethod(TPersistent& instance, const TMethod& value, const std::type_info& eventType) const {
  if (m_kind != TPropKind::Method) Fail("Invalid property value");
  if (!m_setMethod) Fail("Property is read-only");
  // An empty handler skips the event-type check, so clearing an event never fails on type.
  if (value && eventType != *m_valueType) Fail("Invalid property value");
  m_setMethod(instance, value);
}

UnicodeString TPropInfo::GetEnumName(const TPersistent& instance) const {
  // Booleans use the built-in False/True names; a Set is refused because its value is a mask, not
  // one member.
  const TEnumInfo* names = m_kind == TPropKind::Boolean ? &BooleanNames() : m_enum;
  if (!names || m_kind == TPropKind::Set) Fail("Invalid property value");
  return names->NameOf(GetOrd(instance));
}

void TPropInfo::SetEnumName(TPersistent& instance, std::u16string_view name) const {
  const TEnumInfo* names = m_kind == TPropKind::Boolean ? &BooleanNames() : m_enum;
  if (!names || m_kind == TPropKind::Set) Fail("Invalid property value");
  const int value = names->ValueOf(name);
  // An unknown name gives -1 from ValueOf; a known one still goes through SetOrd's range check.
  if (value < 0) Fail("Invalid property value");
  SetOrd(instance, value);
}

// ---- TClassInfo ----

TClassInfo::TClassInfo(TClassRegistry& registry, UnicodeString name, const TClassInfo* parent)
    : m_registry(registry), m_name(std::move(name)), m_nameUtf8(platform::Utf16ToUtf8(m_name)), m_parent(parent) {}

bool TClassInfo::InheritsFrom(const TClassInfo& ancestor) const {
  // Starts at this class, so a class inherits from itself.
  for (const TClassInfo* info = this; info; info = info->m_parent)
    if (info == &ancestor) return true;
  return false;
}

TComponent* TClassInfo::Create(TComponent* owner) const {
  if (!m_create) throw platform::EConvertError("Cannot create an instance of " + platform::Utf16ToUtf8(m_name));
  return m_create(owner);
}

void TClassInfo::Flatten() const {
  // m_flatGeneration starts at 0 and the registry's at 1, so the first call always builds; Declare
  // moves the generation, and every class rebuilds on its next use.
  if (m_flatGeneration == m_registry.Generation()) return;
  m_properties.clear();
  m_byName.clear();
  // Properties() flattens the parent first, so the whole ancestor chain is merged recursively.
  if (m_parent) m_properties = m_parent->Properties();
  for (const auto& prop : m_ownProperties) {
    // A redeclared name replaces the ancestor's property in place.
    const auto same = std::find_if(m_properties.begin(), m_properties.end(), [&](const TPropInfo* p) {
      return TFoldedNameEqual {}(p->m_nameUtf8, prop->m_nameUtf8);
    });
    // If an ancestor's Width sits at index 2, a redeclared Width stays at index 2; new names go to
    // the end.
    if (same != m_properties.end()) *same = prop.get();
    else m_properties.push_back(prop.get());
  }
  // Keyed by the name as written, which is how streams mostly spell it.
  m_byName.reserve(m_properties.size());
  // The folded hash and equality let any A-Z case of the name find the entry.
  for (const TPropInfo* prop : m_properties) m_byName[prop->m_nameUtf8] = prop;
  m_flatGeneration = m_registry.Generation();
}

const std::vector<const TPropInfo*>& TClassInfo::Properties() const {
  Flatten();
  return m_properties;
}

const TPropInfo* TClassInfo::FindPropertyUtf8(std::string_view name) const {
  Flatten();
  const auto it = m_byName.find(name);
  return it == m_byName.end() ? nullptr : it->second;
}

const TPropInfo* TClassInfo::FindProperty(std::u16string_view name) const {
  Flatten();
  // The UTF-16 name is converted to UTF-8 on each lookup.
  const auto it = m_byName.find(platform::Utf16ToUtf8(name));
  return it == m_byName.end() ? nullptr : it->second;
}

double TClassInfo::DefaultFloat(const TPropInfo& prop) const {
  // The map is engaged before the fresh instance is made, so a question asked during that
  // construction finds it empty and gets the declared default.
  if (!m_freshFloats && !m_makingFreshInstance) {
    // A constructor that streams instances of its own class asks again.
    const FlagGuard makingFreshInstance(m_makingFreshInstance);
    m_freshFloats.emplace();
    try {
      // Only scene objects: a fresh window or form would show itself.
      const TClassInfo* objectClass = m_registry.Find(typeid(TvgObject));
      if (CanCreate() && objectClass && InheritsFrom(*objectClass)) {
        // Made with no owner and freed on both the normal and the throwing path.
        TComponent* fresh = Create(nullptr);
        try {
          // Only readable Float properties are sampled; the rest keep their declared default.
          for (const TPropInfo* each : Properties())
            if (each->Kind() == TPropKind::Float && each->IsReadable()) (*m_freshFloats)[each] = each->GetFloat(*fresh);
        } catch (...) {
          fresh->Free();
          throw;
        }
        fresh->Free();
      }
    } catch (const std::exception&) {
      // A failure leaves the map engaged but empty, so later questions use declared defaults
      // without making an instance again.
      m_freshFloats->clear();
    }
  }
  if (m_freshFloats) {
    const auto found = m_freshFloats->find(&prop);
    if (found != m_freshFloats->end()) return found->second;
  }
  return prop.DefaultFloat();
}

const TMethodInfo* TClassInfo::FindMethod(std::u16string_view name) const {
  // This class's handlers are searched before its ancestors', so the nearest same-named handler
  // wins.
  for (const TClassInfo* info = this; info; info = info->m_parent)
    for (const TMethodInfo& method : info->m_methods)
      if (platform::SameText(method.Name, name)) return &method;
  return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(TMethod::TCode code) const {
  if (!code) return nullptr;
  for (const TClassInfo* info = this; info; info = info->m_parent)
    for (const TMethodInfo& method : info->m_methods)
      if (method.Code == code) return &method;
  return nullptr;
}

// ---- TClassRegistry ----

TClassRegistry::TClassRegistry() = default;

TClassInfo& TClassRegistry::Declare(const std::type_info& type, std::u16string_view name, const TClassInfo* parent) {
  auto& slot = m_classes[std::type_index(type)];
  // operator[] has just made the slot, so a filled one means the type was declared before.
  if (slot) throw std::logic_error("class declared twice: " + platform::Utf16ToUtf8(name));
  slot.reset(new TClassInfo(*this, UnicodeString(name), parent));
  m_classesByAddress[&type] = slot.get();
  Touch();
  return *slot;
}

const TEnumInfo& TClassRegistry::DeclareEnum(const std::type_info& type, std::u16string_view typeName,
                                             std::initializer_list<const char16_t*> names) {
  auto& slot = m_enums[std::type_index(type)];
  if (slot) throw std::logic_error("enumeration declared twice: " + platform::Utf16ToUtf8(typeName));
  slot = std::make_unique<TEnumInfo>(std::vector<UnicodeString>(names.begin(), names.end()));
  return *slot;
}

const TEnumInfo* TClassRegistry::FindEnum(const std::type_info& type) const {
  const auto it = m_enums.find(std::type_index(type));
  return it == m_enums.end() ? nullptr : it->second.get();
}

const TClassInfo* TClassRegistry::Find(const std::type_info& type) const {
  if (const auto known = m_classesByAddress.find(&type); known != m_classesByAddress.end()) return known->second;
  const auto it = m_classes.find(std::type_index(type));
  return it == m_classes.end() ? nullptr : it->second.get();
}

void TClassRegistry::RegisterClass(const TClassInfo& info) {
  std::lock_guard lock(m_lock);
  for (const TClassInfo* each = &info; each; each = each->Parent()) {
    const auto [it, added] = m_byName.emplace(each->NameUtf8(), each);
    // emplace fails at the first name already present and the walk stops there; a taken name keeps
    // its first class. With TComponent registered, registering TAction adds TAction, TCustomAction
    // and TBasicAction.
    if (!added) break;
  }
}

const TClassInfo* TClassRegistry::GetClass(std::u16string_view name) const {
  std::lock_guard lock(m_lock);
  const auto it = m_byName.find(platform::Utf16ToUtf8(name));
  return it == m_byName.end() ? nullptr : it->second;
}

const TClassInfo* TClassRegistry::GetClassUtf8(std::string_view name) const {
  std::lock_guard lock(m_lock);
  const auto it = m_byName.find(name);
  return it == m_byName.end() ? nullptr : it->second;
}

std::vector<const TClassInfo*> TClassRegistry::RegisteredClasses() const {
  std::lock_guard lock(m_lock);
  std::vector<const TClassInfo*> classes;
  for (const auto& [name, info] : m_byName) classes.push_back(info);
  return classes;
}

void TClassRegistry::RegisterVGObjects(std::u16string_view category, std::initializer_list<const TClassInfo*> classes) {
  // After the entries of the same category: the palette stays in the order classes were offered.
  // All at once, so that the entries behind move once.
  const auto after = std::upper_bound(m_palette.begin(), m_palette.end(), category,
                                      [](std::u16string_view wanted, const TPaletteEntry& entry) {
                                        return platform::CompareText(wanted, entry.Category) < 0;
                                      });
  // Placeholders go in after the category's last entry, then get their classes: with [Shapes A,
  // Shapes B, Text C], offering D and E under Shapes gives [Shapes A, Shapes B, Shapes D, Shapes
  // E, Text C].
  auto placed = m_palette.insert(after, classes.size(), TPaletteEntry { UnicodeString(category), nullptr });
  for (const TClassInfo* info : classes) (placed++)->Class = info;
}

TClassRegistry& Classes() {
  // A function-local static, constructed on the first call.
  static TClassRegistry registry;
  return registry;
}

const TPropInfo* GetPropInfo(const TObject& instance, std::u16string_view name) {
  const TClassInfo* info = instance.ClassInfo();
  return info ? info->FindProperty(name) : nullptr;
}

TPropertyTarget FindPropertyPath(TPersistent& root, std::u16string_view path) {
  TPersistent* instance = &root;
  while (true) {
    const size_t dot = path.find(u'.');
    // For "Fill.Color" the first pass finds Fill on root; the second finds Color on the object
    // Fill holds and returns it with that object.
    const TPropInfo* prop = GetPropInfo(*instance, path.substr(0, dot));
    if (!prop) return {};
    if (dot == std::u16string_view::npos) return { instance, prop };
    // A part before the last must be an object kind before its value is read.
    if (!prop->IsObject()) return {};
    // An object that is null or not a TPersistent ends the walk with an empty target.
    instance = dynamic_cast<TPersistent*>(prop->GetObject(*instance));
    if (!instance) return {};
    path.remove_prefix(dot + 1);
  }
}

}  // namespace scene
