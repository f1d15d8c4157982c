/*
 * Converts objects and method handlers to string Variants and back, each written as a prefix
 * followed by a decimal id. A single registry gives each distinct pair of data and code an id on
 * first use. It also subscribes to that object's free notification, so once the object is
 * destroyed its ids stop resolving. The prefix tells objects and events apart. The reverse lookups
 * also check whether the stored entry has code, so an id read under the other kind's prefix
 * resolves to nothing.
 */
#include "scene/core/ObjectVariants.h"

#include <charconv>
#include <string>
#include <unordered_map>

namespace scene {
namespace {

constexpr std::u16string_view kObjectPrefix = u"vgobj";
constexpr std::u16string_view kEventPrefix = u"vgmet";

// Keys compare by both pointers, so one object with two handlers gets two ids, and the object
// itself, with null code, gets a third.
struct TMethodKey {
  TObject* Data;
  TMethod::TCode Code;
  bool operator==(const TMethodKey&) const = default;
};
struct TMethodKeyHash {
  size_t operator()(const TMethodKey& key) const {
    return std::hash<const void*>()(key.Data) * 31 + std::hash<const void*>()(reinterpret_cast<const void*>(key.Code));
  }
};

// Live objects and handlers handed out as ids. An object's entries go when
// it is destroyed; ids only grow, so an old id never names a new object.
class TVariantIds final : private IFreeNotify {
 public:
  static TVariantIds& Instance() {
    static TVariantIds ids;
    return ids;
  }

  uint64_t IdOf(const TMethod& method) {
    const TMethodKey key { method.Data, method.Code };
    if (const auto it = m_ids.find(key); it != m_ids.end()) return it->second;
    // If the object refuses the notification, nothing is recorded and 0 is returned, which every
    // reverse lookup treats as none.
    if (!method.Data->AddFreeNotify(this)) return 0;
    // Pre-incrementing makes the first id 1, which leaves 0 free to stand for nil.
    const uint64_t id = ++m_lastId;
    m_ids.emplace(key, id);
    m_entries.emplace(id, key);
    return id;
  }

  TMethod Lookup(uint64_t id) const {
    const auto it = m_entries.find(id);
    if (it == m_entries.end()) return {};
    return TMethod { it->second.Data, it->second.Code };
  }

 private:
  ~TVariantIds() {
    for (const auto& [key, id] : m_ids) key.Data->RemoveFreeNotify(this);
  }

  // Every entry of the dying object goes, whether it was stored as the object or as one of its
  // handlers.
  void FreeNotify(TObject* dying) override {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      if (it->second.Data == dying) {
        m_ids.erase(it->second);
        it = m_entries.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::unordered_map<TMethodKey, uint64_t, TMethodKeyHash> m_ids;
  std::unordered_map<uint64_t, TMethodKey> m_entries;
  uint64_t m_lastId { 0 };
};

bool HasPrefix(const Variant& value, std::u16string_view prefix) {
  if (value.Kind() != Variant::TKind::String) return false;
  const UnicodeString text = value.AsString();
  return text.size() >= prefix.size() && std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

// The id after the prefix: decimal digits only, the full 64 bits; 0 otherwise.
uint64_t IdAfter(const Variant& value, std::u16string_view prefix) {
  if (!HasPrefix(value, prefix)) return 0;
  const UnicodeString text = value.AsString();
  std::string digits;
  for (char16_t c : std::u16string_view(text).substr(prefix.size())) {
    // Any other character, a sign included, makes the whole value 0. An empty tail fails
    // from_chars and also gives 0. For example, "vgobj42" gives 42.
    if (c < u'0' || c > u'9') return 0;
    digits.push_back(char(c));
  }
  uint64_t id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  return error == std::errc() && end == digits.data() + digits.size() ? id : 0;
}

Variant WithId(std::u16string_view prefix, uint64_t id) {
  return Variant(UnicodeString(prefix) + platform::FromAscii(std::to_string(id)));
}

// Objects are kept as methods with no code.
TMethod ObjectKey(TObject* object) { return TMethod { object, nullptr }; }

}  // namespace

bool VarIsObject(const Variant& value) { return HasPrefix(value, kObjectPrefix); }

Variant ObjectToVariant(TObject* object) {
  // No entry ever gets id 0, so this reads back as nullptr.
  if (!object) return WithId(kObjectPrefix, 0);
  return WithId(kObjectPrefix, TVariantIds::Instance().IdOf(ObjectKey(object)));
}

TObject* VariantToObject(const Variant& value) {
  const uint64_t id = IdAfter(value, kObjectPrefix);
  if (id == 0) return nullptr;
  const TMethod entry = TVariantIds::Instance().Lookup(id);
  // An id handed out for a handler has code, so reading it as an object gives nullptr.
  return entry.Code == nullptr ? entry.Data : nullptr;
}

bool VarIsEvent(const Variant& value) { return HasPrefix(value, kEventPrefix); }

Variant EventToVariant(const TMethod& method) {
  if (!method || !method.Data) return WithId(kEventPrefix, 0);
  return WithId(kEventPrefix, TVariantIds::Instance().IdOf(method));
}

TMethod VariantToEvent(const Variant& value) {
  const uint64_t id = IdAfter(value, kEventPrefix);
  if (id == 0) return {};
  const TMethod entry = TVariantIds::Instance().Lookup(id);
  return entry.Code ? entry : TMethod {};
}

}  // namespace scene
