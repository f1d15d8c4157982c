/*
 * Implements a chained hash table whose bucket count is fixed at construction, with a minimum of
 * 1. Each key hashes to one bucket, a vector searched from its back, so the newest entry with a
 * key wins. Remove and Modify therefore touch only that newest entry, and older duplicates surface
 * again after a Remove.
 */
#include "scene/core/TvgStringHash.h"

#include <algorithm>
#include <bit>

namespace scene {

TvgStringHash::TvgStringHash(int size) : m_buckets(size_t(std::max(size, 1))) {}

void TvgStringHash::Add(std::u16string_view key, int32_t value) {
  BucketOf(key).push_back({ platform::UnicodeString(key), value });
}

int32_t TvgStringHash::ValueOf(std::u16string_view key) const {
  const Bucket& bucket = BucketOf(key);
  for (auto it = bucket.rbegin(); it != bucket.rend(); ++it)
    if (it->key == key) return it->value;
  return -1;
}

bool TvgStringHash::Modify(std::u16string_view key, int32_t value) {
  Entry* entry = Find(key);
  if (!entry) return false;
  entry->value = value;
  return true;
}

void TvgStringHash::Remove(std::u16string_view key) {
  Bucket& bucket = BucketOf(key);
  for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
    if (it->key == key) {
      // next(it).base() turns the reverse iterator into the forward iterator of the same element.
      bucket.erase(std::next(it).base());
      return;
    }
  }
}

void TvgStringHash::Clear() {
  for (Bucket& bucket : m_buckets) bucket.clear();
}

uint32_t TvgStringHash::HashOf(std::u16string_view key) const {
  uint32_t hash = 0;
  // For "ab": 0 rotated, xor 0x61, gives 0x61; then 0x184 xor 0x62 gives 0x1E6, which is bucket
  // 230 of 256.
  for (char16_t unit : key) hash = std::rotl(hash, 2) ^ unit;
  return hash;
}

TvgStringHash::Bucket& TvgStringHash::BucketOf(std::u16string_view key) {
  return m_buckets[HashOf(key) % m_buckets.size()];
}

const TvgStringHash::Bucket& TvgStringHash::BucketOf(std::u16string_view key) const {
  return m_buckets[HashOf(key) % m_buckets.size()];
}

TvgStringHash::Entry* TvgStringHash::Find(std::u16string_view key) {
  Bucket& bucket = BucketOf(key);
  for (auto it = bucket.rbegin(); it != bucket.rend(); ++it)
    if (it->key == key) return &*it;
  return nullptr;
}

}  // namespace scene
