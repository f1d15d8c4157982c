#pragma once

#include "scene/core/TCollection.h"

namespace scene {

// A key frame: a position on the normalized time axis, 0..1.
class TvgKey : public TCollectionItem {
 public:
  using TCollectionItem::TCollectionItem;
  float GetKey() const { return m_key; }
  // Clamps to 0..1.
  void SetKey(float value);

 private:
  float m_key { 0 };
};

class TvgColorKey : public TvgKey {
 public:
  using TvgKey::TvgKey;
  // Colour text.
  const UnicodeString& GetValue() const { return m_value; }
  void SetValue(const UnicodeString& value) { m_value = value; }

 private:
  UnicodeString m_value;
};

class TvgFloatKey : public TvgKey {
 public:
  using TvgKey::TvgKey;
  float GetValue() const { return m_value; }
  void SetValue(float value) { m_value = value; }

 private:
  float m_value { 0 };
};

// Key frames in the order they were added (expected ascending, never sorted).
class TvgKeys : public TCollection {
 public:
  using TCollection::TCollection;
  TvgKey* GetKey(int index) const { return static_cast<TvgKey*>(GetItem(index)); }
  // The first adjacent pair whose keys enclose time; false with fewer than
  // two keys or when no pair encloses it.
  bool FindKeys(float time, TvgKey*& key1, TvgKey*& key2) const;
};

}  // namespace scene
