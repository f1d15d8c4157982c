#pragma once

#include <memory>

#include "scene/controls/TvgButton.h"
#include "scene/core/TWeakRef.h"
#include "scene/drawing/TvgBitmap.h"

namespace scene {

class TvgBitmapAnimation;
class TvgImage;

// A button drawn as one of five bitmaps, cross-faded by the style's four
// bitmap animations as the pointer enters, presses and leaves. A style
// without some of the animations simply shows fewer fades.
class TvgAnimatedButton : public TvgButton {
 public:
  explicit TvgAnimatedButton(TComponent* owner);
  ~TvgAnimatedButton() override;

  TvgBitmap* GetBitmap() const { return m_bitmap.get(); }
  void SetBitmap(TvgBitmap* value);
  TvgBitmap* GetBitmapHovered() const { return m_bitmapHovered.get(); }
  void SetBitmapHovered(TvgBitmap* value);
  TvgBitmap* GetBitmapClicked() const { return m_bitmapClicked.get(); }
  void SetBitmapClicked(TvgBitmap* value);
  TvgBitmap* GetBitmapClickedHovered() const { return m_bitmapClickedHovered.get(); }
  void SetBitmapClickedHovered(TvgBitmap* value);
  TvgBitmap* GetBitmapDisabled() const { return m_bitmapDisabled.get(); }
  // Copies, as the other four setters do.
  void SetBitmapDisabled(TvgBitmap* value);

  void SetIsPressed(bool value) override;
  // Toggle buttons: press or release with the click fade.
  void PressDown();
  void PressUp();
  void AssignAnimations();

  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void RecalcEnabled() override;
  void Paint() override;
  void Loaded() override;

 protected:
  void ApplyStyle() override;
  void FreeStyle() override;

 private:
  void BitmapChanged(TObject* sender);
  // The bitmap the image shows when no fade runs.
  TvgBitmap& RestingBitmap();
  void ShowRestingBitmap();
  // Stops every fade where it is, except keep.
  void StopFades(TvgBitmapAnimation* keep);
  void Press(bool down);

  std::unique_ptr<TvgBitmap> m_bitmap { std::make_unique<TvgBitmap>(1, 1) };
  std::unique_ptr<TvgBitmap> m_bitmapHovered { std::make_unique<TvgBitmap>(1, 1) };
  std::unique_ptr<TvgBitmap> m_bitmapClicked { std::make_unique<TvgBitmap>(1, 1) };
  std::unique_ptr<TvgBitmap> m_bitmapClickedHovered { std::make_unique<TvgBitmap>(1, 1) };
  std::unique_ptr<TvgBitmap> m_bitmapDisabled { std::make_unique<TvgBitmap>(1, 1) };
  TWeakRef<TvgImage> m_image;
  TWeakRef<TvgBitmapAnimation> m_hoverOn;
  TWeakRef<TvgBitmapAnimation> m_hoverOff;
  TWeakRef<TvgBitmapAnimation> m_clickOn;
  TWeakRef<TvgBitmapAnimation> m_clickOff;
  TWeakRef<TvgBitmapAnimation> m_clickCurrent;
};

}  // namespace scene
