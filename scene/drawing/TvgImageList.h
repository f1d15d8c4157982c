#pragma once

#include <memory>
#include <vector>

#include "scene/core/ClassRegistry.h"
#include "scene/drawing/TCustomImageList.h"

namespace scene {

// An image list that keeps its pictures as toolkit bitmaps of one size, so
// that action lists can hand toolkit controls full 32-bit images. The
// framework store is filled from them only at design time.
class TvgImageList : public TCustomImageList {
 public:
  explicit TvgImageList(TComponent* owner);
  ~TvgImageList() override;

  // Appends a copy fitted into Width x Height (shrunk keeping its
  // proportions, never enlarged, centred); returns its index.
  int Add(TvgBitmap* bitmap);
  // The stored bitmap, or nullptr outside 0..count-1; the list keeps it.
  TvgBitmap* GetBitmap(int index) const;
  int GetCount() const { return int(m_images.size()); }
  void Clear();
  // At design time: rebuilds the framework store from the bitmaps of the list's size.
  void UpdateList();

  // "Images": a 32-bit count, then per image a 32-bit size and that many
  // bytes of the bitmap's stream form. Read images are appended.
  void DefineProperties(TFiler& filer) override;
  void ReadImages(platform::TStream& stream);
  void WriteImages(platform::TStream& stream);

 private:
  std::vector<std::unique_ptr<TvgBitmap>> m_images;
};

// Declares the image lists (the drawing classes' start-up).
void DeclareImageListClasses(TClassRegistry& registry);

}  // namespace scene
