#pragma once

#include <memory>

#include "scene/controls/TvgCustomButton.h"
#include "scene/drawing/TvgBitmap.h"

namespace scene {

// A button that paints one of four pictures itself: Bitmap, BitmapHot under
// the pointer, BitmapDown while pressed, BitmapDisabled when disabled (used
// once it is more than one pixel wide). A larger picture is shrunk to fit,
// keeping its aspect; a smaller one is drawn unscaled; both are centred.
class TvgBitmapStateButton : public TvgCustomButton {
 public:
  explicit TvgBitmapStateButton(TComponent* owner);
  ~TvgBitmapStateButton() override;

  TvgBitmap* GetBitmap() const { return m_bitmap.get(); }
  void SetBitmap(TvgBitmap* value) { m_bitmap->Assign(value); }
  TvgBitmap* GetBitmapHot() const { return m_bitmapHot.get(); }
  void SetBitmapHot(TvgBitmap* value) { m_bitmapHot->Assign(value); }
  TvgBitmap* GetBitmapDown() const { return m_bitmapDown.get(); }
  void SetBitmapDown(TvgBitmap* value) { m_bitmapDown->Assign(value); }
  TvgBitmap* GetBitmapDisabled() const { return m_bitmapDisabled.get(); }
  void SetBitmapDisabled(TvgBitmap* value) { m_bitmapDisabled->Assign(value); }

  // The picture the button shows now, and where in its local rectangle.
  TvgBitmap& CurrentPicture();
  TvgRect PictureRect(TvgBitmap& picture);

  void StartTriggerAnimation(TvgObject* instance, std::u16string_view trigger) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void Paint() override;

 private:
  void PictureChanged(TObject*) { Repaint(); }

  std::unique_ptr<TvgBitmap> m_bitmap;
  std::unique_ptr<TvgBitmap> m_bitmapHot;
  std::unique_ptr<TvgBitmap> m_bitmapDown;
  std::unique_ptr<TvgBitmap> m_bitmapDisabled;
};

void DeclareBitmapStateButtonClass(TClassRegistry& registry);

}  // namespace scene
