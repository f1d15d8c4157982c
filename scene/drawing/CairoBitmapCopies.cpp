/*
 * Caches reduced premultiplied surfaces of bitmaps, keyed by bitmap and the two reduce factors,
 * and ordered from least to most recently drawn. Get drops and remakes a copy whose bitmap
 * generation has changed. Before each new copy, MakeRoomFor evicts copies of freed bitmaps, then
 * the oldest, while m_pixels keeps the running total of kept pixels.
 */
#include "scene/drawing/CairoBitmapCopies.h"

#include <algorithm>

#include "scene/drawing/TvgBitmap.h"

namespace scene {

namespace {

constexpr size_t kMaxCopies = 16;
// About 32 MB of pixels.
constexpr int64_t kMaxPixels = int64_t(8) << 20;

int64_t PixelsOf(cairo_surface_t* surface) {
  return int64_t(cairo_image_surface_get_width(surface)) * cairo_image_surface_get_height(surface);
}

}  // namespace

CairoBitmapCopies::CairoBitmapCopies() = default;
CairoBitmapCopies::~CairoBitmapCopies() = default;

cairo_surface_t* CairoBitmapCopies::Get(TvgBitmap& bitmap, int reduceX, int reduceY) {
  // Reading first brings in what the bitmap's own canvas drew, which counts as a change.
  const uint32_t* pixels = bitmap.ReadBits();
  if (!pixels) return nullptr;
  const uint64_t generation = bitmap.GetGeneration();
  for (auto copy = m_copies.begin(); copy != m_copies.end(); ++copy) {
    if (copy->Bitmap.Get() != &bitmap || copy->ReduceX != reduceX || copy->ReduceY != reduceY) continue;
    if (copy->Generation != generation) {
      m_pixels -= PixelsOf(copy->Surface.get());
      m_copies.erase(copy);
      // Erasing invalidates the loop iterator, so the search stops and a fresh copy is made below.
      break;
    }
    // The hit moves to the end and the others keep their order: [A, B, C] with A drawn becomes [B,
    // C, A].
    std::rotate(copy, copy + 1, m_copies.end());
    return m_copies.back().Surface.get();
  }
  CairoSurfacePtr surface = MakeReducedSurface(pixels, bitmap.GetWidth(), bitmap.GetHeight(), reduceX, reduceY);
  if (!surface) return nullptr;
  MakeRoomFor(PixelsOf(surface.get()));
  m_pixels += PixelsOf(surface.get());
  m_copies.push_back(Copy { TWeakRef<TvgBitmap>(&bitmap), generation, reduceX, reduceY, std::move(surface) });
  return m_copies.back().Surface.get();
}

void CairoBitmapCopies::MakeRoomFor(int64_t pixels) {
  // Copies of bitmaps that are gone go first, then the least recently drawn.
  for (auto copy = m_copies.begin(); copy != m_copies.end();) {
    if (copy->Bitmap) {
      ++copy;
      continue;
    }
    m_pixels -= PixelsOf(copy->Surface.get());
    copy = m_copies.erase(copy);
  }
  // With >= the list drops to at most 15, so the new copy makes at most 16. A copy larger than
  // kMaxPixels empties the list but is still kept.
  while (!m_copies.empty() && (m_copies.size() >= kMaxCopies || m_pixels + pixels > kMaxPixels)) {
    m_pixels -= PixelsOf(m_copies.front().Surface.get());
    m_copies.erase(m_copies.begin());
  }
}

}  // namespace scene
