#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "scene/animation/TvgKeys.h"
#include "scene/animation/TvgPropertyAnimation.h"

namespace scene {

// Runs a property through the values of keys of type TKey at points of the
// progress; StartFromCurrent replaces the first key's value. A subclass reads
// and writes the property in the keys' value type.
template <class TKey>
class TvgKeyAnimation : public TvgPropertyAnimation {
 public:
  using TValue = std::remove_cvref_t<decltype(std::declval<const TKey&>().GetValue())>;

  TvgKeys* GetKeys() const { return const_cast<TvgKeys*>(&m_keys); }

 protected:
  explicit TvgKeyAnimation(TComponent* owner) : TvgPropertyAnimation(owner), m_keys(this, MakeCollectionItem<TKey>) {}

  // The property's value; nullopt when there is none to read.
  virtual std::optional<TValue> ReadTarget() const = 0;
  // Writes the value at progress (0..1) between from and to.
  virtual void WriteTarget(const TValue& from, const TValue& to, float progress) const = 0;

  void StartFromTarget() override {
    if (m_keys.GetCount() == 0) return;
    if (const std::optional<TValue> current = ReadTarget()) static_cast<TKey*>(m_keys.GetKey(0))->SetValue(*current);
  }

  void ProcessAnimation() override {
    const float t = NormalizedTime();
    TvgKey* key1 = nullptr;
    TvgKey* key2 = nullptr;
    if (!m_keys.FindKeys(t, key1, key2)) return;
    const float span = key2->GetKey() - key1->GetKey();
    if (span == 0) return;
    WriteTarget(static_cast<TKey*>(key1)->GetValue(), static_cast<TKey*>(key2)->GetValue(),
                (t - key1->GetKey()) / span);
  }

 private:
  TvgKeys m_keys;
};

}  // namespace scene
