/*
 * Keeps an image size, plus a store of masked images, each one a copy.
 */
#include "scene/drawing/TCustomImageList.h"

namespace scene {

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::AddMasked(const TvgBitmap& image, TvgColor maskColor) {
  // Starts as a 1x1 bitmap; Assign then copies the image in.
  auto copy = std::make_unique<TvgBitmap>(1, 1);
  copy->Assign(&image);
  m_store.push_back({ std::move(copy), maskColor });
}

}  // namespace scene
