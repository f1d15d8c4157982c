#pragma once

#include <memory>
#include <vector>

#include "scene/core/TComponent.h"
#include "scene/drawing/TvgBitmap.h"

namespace scene {

// The framework's image list as far as the toolkit needs it: a size that
// every image shares and a store of masked images that design tools show.
// Its own stream data is empty.
class TCustomImageList : public TComponent {
 public:
  explicit TCustomImageList(TComponent* owner);
  ~TCustomImageList() override;

  int32_t GetWidth() const { return m_width; }
  void SetWidth(int32_t value) { m_width = value; }
  int32_t GetHeight() const { return m_height; }
  void SetHeight(int32_t value) { m_height = value; }

  // The framework's own store: an image and the colour that reads as transparent.
  struct TMaskedImage {
    std::unique_ptr<TvgBitmap> Image;
    TvgColor MaskColor { 0 };
  };
  void AddMasked(const TvgBitmap& image, TvgColor maskColor);
  void ClearStore() { m_store.clear(); }

 private:
  int32_t m_width { 16 };
  int32_t m_height { 16 };
  std::vector<TMaskedImage> m_store;
};

}  // namespace scene
