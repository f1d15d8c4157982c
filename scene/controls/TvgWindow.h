#pragma once

#include <memory>

#include "scene/controls/TvgTextControl.h"
#include "scene/drawing/TvgBrush.h"

namespace scene {

// A window frame drawn inside a scene: caption, close button and size grip
// come from the style ("close", "sizegrip"). With OnCloseClick set, the close
// button raises it instead of closing the hosting window.
class TvgWindow : public TvgTextControl {
 public:
  explicit TvgWindow(TComponent* owner);

  bool GetShowCloseButton() const { return m_showCloseButton; }
  void SetShowCloseButton(bool value);
  bool GetShowSizeGrip() const { return m_showSizeGrip; }
  void SetShowSizeGrip(bool value);
  const TNotifyEvent& GetOnCloseClick() const { return m_onCloseClick; }
  void SetOnCloseClick(const TNotifyEvent& value) { m_onCloseClick = value; }

 protected:
  void ApplyStyle() override;
  // Applies the style again through Resource.
  void Restyle() { SetResource(GetResource()); }

 private:
  bool m_showCloseButton { true };
  bool m_showSizeGrip { true };
  TNotifyEvent m_onCloseClick;
};

enum TvgCloseAlign : uint8_t { vgButtonAlignLeft, vgButtonAlignRight };

// The HUD look of a window frame: its own fill and stroke on the style's
// "back" and "stroke" shapes, a caption band sized from the stroke.
class TvgHudWindow : public TvgWindow {
 public:
  explicit TvgHudWindow(TComponent* owner);
  ~TvgHudWindow() override;

  TvgBrush* GetFill() const { return m_fill.get(); }
  void SetFill(TvgBrush* value) { m_fill->Assign(value); }
  TvgBrush* GetStroke() const { return m_stroke.get(); }
  void SetStroke(TvgBrush* value) { m_stroke->Assign(value); }
  float GetStrokeThickness() const { return m_strokeThickness; }
  void SetStrokeThickness(float value) { Change(m_strokeThickness, value); }
  bool IsStrokeThicknessStored() const { return m_strokeThickness != 1; }
  TvgStrokeCap GetStrokeCap() const { return m_strokeCap; }
  void SetStrokeCap(TvgStrokeCap value) { Change(m_strokeCap, value); }
  TvgStrokeDash GetStrokeDash() const { return m_strokeDash; }
  void SetStrokeDash(TvgStrokeDash value) { Change(m_strokeDash, value); }
  TvgStrokeJoin GetStrokeJoin() const { return m_strokeJoin; }
  void SetStrokeJoin(TvgStrokeJoin value) { Change(m_strokeJoin, value); }
  TvgCloseAlign GetButtonAlign() const { return m_buttonAlign; }
  void SetButtonAlign(TvgCloseAlign value) { Change(m_buttonAlign, value); }
  bool GetShowCaption() const { return m_showCaption; }
  void SetShowCaption(bool value) { Change(m_showCaption, value); }
  bool GetDisableShadowOnOSX() const { return m_disableShadowOnOSX; }
  void SetDisableShadowOnOSX(bool value);

 protected:
  void ApplyStyle() override;

 private:
  template <class V>
  void Change(V& field, V value) {
    if (field == value) return;
    field = value;
    if (!IsLoading()) ApplyStyle();
  }
  void BrushChanged(TObject*);

  std::unique_ptr<TvgBrush> m_fill;
  std::unique_ptr<TvgBrush> m_stroke;
  float m_strokeThickness { 1 };
  TvgStrokeCap m_strokeCap { vgCapFlat };
  TvgStrokeDash m_strokeDash { vgDashSolid };
  TvgStrokeJoin m_strokeJoin { vgJoinMiter };
  TvgCloseAlign m_buttonAlign { vgButtonAlignRight };
  bool m_showCaption { true };
  bool m_disableShadowOnOSX { true };
};

// A HUD window with no behaviour of its own.
class TvgLayerWindow : public TvgHudWindow {
 public:
  using TvgHudWindow::TvgHudWindow;
};

void DeclareWindowClasses(TClassRegistry& registry);

}  // namespace scene
