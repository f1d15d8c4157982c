#pragma once

#include <memory>

#include "scene/controls/TvgPathButton.h"
#include "scene/core/TWeakRef.h"
#include "scene/drawing/TvgBitmap.h"

namespace scene {

class TvgBitmapAnimation;
class TvgColorAnimation;

// A button with a bitmap glyph beside its text, laid out by BitmapLayout;
// pressing cross-fades to BitmapPressed, and IsHighlighted fades the text to
// bold and the frame to its highlight colour.
class TvgBitmapButton : public TvgCustomButton {
 public:
  explicit TvgBitmapButton(TComponent* owner);
  ~TvgBitmapButton() override;

  TvgBitmap* GetBitmap() const { return m_bitmap.get(); }
  void SetBitmap(TvgBitmap* value);
  TvgBitmap* GetBitmapPressed() const { return m_bitmapPressed.get(); }
  void SetBitmapPressed(TvgBitmap* value);
  TvgButtonLayout GetBitmapLayout() const { return m_bitmapLayout; }
  void SetBitmapLayout(TvgButtonLayout value);
  float GetBitmapSpacing() const { return m_bitmapSpacing; }
  void SetBitmapSpacing(float value) { StoreAndApply(m_bitmapSpacing, value); }
  float GetBitmapSize() const { return m_bitmapSize; }
  void SetBitmapSize(float value) { StoreAndApply(m_bitmapSize, value); }
  float GetBitmapPadding() const { return m_bitmapPadding; }
  void SetBitmapPadding(float value) { StoreAndApply(m_bitmapPadding, value); }
  bool GetIsHighlighted() const { return m_isHighlighted; }
  void SetIsHighlighted(bool value);
  TvgColorAnimation* GetAnimFontColor() const { return m_animFontColor.Get(); }
  TvgColorAnimation* GetAnimStrokeColor() const { return m_animStrokeColor.Get(); }

  void AssignAnimations();

 protected:
  // A button without a glyph of its own takes its action's image.
  void ActionChange(TBasicAction* sender, bool checkDefaults) override;
  void ApplyStyle() override;
  void FreeStyle() override;

 private:
  void StoreAndApply(float& field, float value);
  void BitmapChanged(TObject* sender);
  void LayOutGlyph();
  void ShowHighlight();

  std::unique_ptr<TvgBitmap> m_bitmap { std::make_unique<TvgBitmap>(1, 1) };
  std::unique_ptr<TvgBitmap> m_bitmapPressed { std::make_unique<TvgBitmap>(1, 1) };
  TvgButtonLayout m_bitmapLayout { vgGlyphLeft };
  float m_bitmapSpacing { 0 };
  float m_bitmapSize { 32 };
  float m_bitmapPadding { 0 };
  bool m_isHighlighted { false };
  TWeakRef<TvgColorAnimation> m_animFontColor;
  TWeakRef<TvgColorAnimation> m_animStrokeColor;
  TWeakRef<TvgBitmapAnimation> m_animPressedOn;
  TWeakRef<TvgBitmapAnimation> m_animPressedOff;
};

// A bitmap button with the glyph on top, outside the tab order.
class TvgToolButton : public TvgBitmapButton {
 public:
  explicit TvgToolButton(TComponent* owner);
};

}  // namespace scene
