#pragma once

#include <memory>

#include "scene/core/TvgObject.h"
#include "scene/drawing/TvgBitmap.h"

namespace scene {

// A named picture: bitmaps that name a resource find it by its ResourceName
// and show its Bitmap.
class TvgBitmapObject : public TvgObject, public IvgBitmapResource {
 public:
  explicit TvgBitmapObject(TComponent* owner);
  ~TvgBitmapObject() override;

  TvgBitmap* GetBitmap() const { return m_bitmap.get(); }
  // Copies value into the owned bitmap.
  void SetBitmap(TvgBitmap* value) { m_bitmap->Assign(value); }
  // A first name also becomes the ResourceName while that is empty.
  void SetName(const UnicodeString& name) override;

  TvgBitmap* GetResourceBitmap() override { return m_bitmap.get(); }

 private:
  std::unique_ptr<TvgBitmap> m_bitmap { std::make_unique<TvgBitmap>(1, 1) };
};

// Declares TvgBitmapObject and offers it under "Resources" (toolkit start-up).
void RegisterBitmapObjectClasses();

}  // namespace scene
