#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/UnicodeText.h"

namespace scene {

// A hash table of strings to 32-bit values with a fixed number of buckets.
// Add does not look for an existing key; lookups find the newest entry.
class TvgStringHash {
 public:
  explicit TvgStringHash(int size = 256);
  virtual ~TvgStringHash() = default;

  void Add(std::u16string_view key, int32_t value);
  // The value of the newest entry with that exact key; -1 when there is none.
  int32_t ValueOf(std::u16string_view key) const;
  bool Modify(std::u16string_view key, int32_t value);
  void Remove(std::u16string_view key);
  void Clear();

  // h = (h rotated left by 2) xor each UTF-16 unit, in 32 bits.
  virtual uint32_t HashOf(std::u16string_view key) const;

 private:
  struct Entry {
    platform::UnicodeString key;
    int32_t value;
  };
  using Bucket = std::vector<Entry>;  // newest entry last

  Bucket& BucketOf(std::u16string_view key);
  const Bucket& BucketOf(std::u16string_view key) const;
  Entry* Find(std::u16string_view key);

  std::vector<Bucket> m_buckets;
};

}  // namespace scene
