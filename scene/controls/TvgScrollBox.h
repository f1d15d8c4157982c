#pragma once

#include <cstdint>
#include <optional>

#include "scene/core/ClassRegistry.h"
#include "scene/core/TWeakRef.h"
#include "scene/styles/TvgContent.h"
#include "scene/styles/TvgControl.h"

namespace scene {

class TItemRows;
class TvgCanvas;
class TvgFloatAnimation;
class TvgScrollBar;
class TvgScrollBox;

// The object that holds a scroll box's children. The box moves it under its
// viewport; only the part inside the viewport is painted and can be hit.
class TvgScrollContent : public TvgContent {
 public:
  explicit TvgScrollContent(TComponent* owner);

  // The visible window of the content, in its own coordinates.
  TvgRect GetClipRect() override;
  // Cut to the viewport: a scroll, which moves the whole content, repaints
  // only what shows of it.
  TvgRect GetUpdateRect() override;
  TvgVisualObject* ObjectByPoint(float x, float y) override;
  // Lets the box paint behind the children (item backgrounds, selection).
  void Paint() override;
  // Only the rows in the repainted part of the viewport, when the box knows its rows.
  void PaintChildren() override;
  void ApplyResource() override;
  bool StylesChildrenWhenPainted() const override;
  bool RealignsOnChildResize() const override { return true; }
  void ChildResized(TvgVisualObject& child) override;

 protected:
  TvgVisualObject* ChildObjectByPoint(float x, float y) override;

 private:
  friend class TvgScrollBox;

  // The last cut to the viewport with everything it was made from: the rows
  // ask for it one by one with nothing changed in between.
  struct ViewportCut {
    TvgRect uncut;
    TvgMatrix viewportMatrix;
    TvgRect viewportRect;
    TvgRect cut;
  };

  TvgScrollBox* ScrollBox() const;
  TvgRect CutToViewport(const TvgRect& uncut, TvgVisualObject& viewport);

  std::optional<ViewportCut> m_lastCut;
  // The box that made this content, until that box's own part is destroyed.
  TvgScrollBox* m_maker { nullptr };
};

// A viewport onto content larger than itself, scrolled by the bars of its
// style, the mouse wheel and, with MouseTracking, by dragging. Its style's
// parts: "content" (the viewport), "vscrollbar" and "hscrollbar" (or the
// small "vsmallscrollbar" and "hsmallscrollbar") and "sizegrip". Children
// added to the box go into its content object.
class TvgScrollBox : public TvgControl {
 public:
  explicit TvgScrollBox(TComponent* owner);
  ~TvgScrollBox() override;

  bool GetAutoHide() const { return m_autoHide; }
  void SetAutoHide(bool value) { m_autoHide = value; }
  bool GetAnimated() const { return m_animated; }
  void SetAnimated(bool value) { m_animated = value; }
  bool GetDisableMouseWheel() const { return m_disableMouseWheel; }
  void SetDisableMouseWheel(bool value) { m_disableMouseWheel = value; }
  bool GetMouseTracking() const { return m_mouseTracking; }
  void SetMouseTracking(bool value) { m_mouseTracking = value; }
  bool GetShowScrollBars() const { return m_showScrollBars; }
  void SetShowScrollBars(bool value);
  bool GetShowHScrollBar() const { return m_showHScrollBar; }
  void SetShowHScrollBar(bool value);
  bool GetShowVScrollBar() const { return m_showVScrollBar; }
  void SetShowVScrollBar(bool value);
  // Seconds that a wheel step or a fling takes.
  float GetAniDuration() const { return m_aniDuration; }
  void SetAniDuration(float value);
  bool GetShowSizeGrip() const { return m_showSizeGrip; }
  void SetShowSizeGrip(bool value);
  bool GetUseSmallScrollBars() const { return m_useSmallScrollBars; }
  void SetUseSmallScrollBars(bool value);

  TvgScrollContent* GetContent() const { return m_content.Get(); }
  // The style's viewport, or nullptr before a style is applied.
  TvgVisualObject* GetContentLayout() const { return m_contentLayout.Get(); }
  TvgScrollBar* GetHScrollBar() const { return m_hScrollBar.Get(); }
  TvgScrollBar* GetVScrollBar() const { return m_vScrollBar.Get(); }
  // The last values of the horizontal and the vertical bar.
  TvgPoint GetScrollPosition() const { return m_scrollPosition; }
  void SetScrollPosition(TvgPoint value) { m_scrollPosition = value; }
  int GetUpdateCount() const { return m_updateCount; }

  // The bars' change handlers: they move the content.
  virtual void HScrollChange(TObject* sender);
  virtual void VScrollChange(TObject* sender);
  // The rectangle, in content coordinates, that the content must cover.
  virtual TvgRect GetContentBounds();
  // The height of the content laid out as wide as the viewport (what
  // GetContentBounds would come to, whatever the width), found without laying
  // it out; nullopt when the box cannot tell. A box that can has its bars
  // settled first and its content laid out once, at the viewport's final size.
  virtual std::optional<float> MeasureContentHeight() { return std::nullopt; }
  virtual void RealignContent(const TvgRect& r);
  // Paints behind the content's children; nothing here.
  virtual void ContentPaint(TvgCanvas& canvas, const TvgRect& rect) {}
  // Whether the content's children take their styles only when they are
  // first painted or focused (the items of lists and trees, which may be
  // many more than are ever shown), not when the box takes its own.
  virtual bool StylesItemsWhenPainted() const { return false; }
  // Where the content's rows lie, when the box lays its children out as
  // rows; nullptr otherwise.
  virtual const TItemRows* ContentRows() const { return nullptr; }
  // A child of the content changed its size or padding.
  virtual void ContentChildResized(TvgVisualObject& child) {}
  // Realignment waits until the outermost EndUpdate; an EndUpdate without a
  // BeginUpdate is ignored.
  virtual void BeginUpdate();
  virtual void EndUpdate();

  // Scrolls every shown bar to the middle.
  void Centre();
  // Scrolls the content by dx, dy.
  void ScrollTo(float dx, float dy);
  void InViewRect(const TvgRect& r) {}

  void AddObject(TvgObject* child) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseWheel(TShiftState shift, int32_t delta, bool& handled) override;
  void Realign() override;

 protected:
  void ApplyStyle() override;
  void FreeStyle() override;

 private:
  void BindBars(const char16_t* vertical, const char16_t* horizontal);
  TvgScrollBar* BindBar(const char16_t* name, const TNotifyEvent& onChange);
  void HidePart(const char16_t* name);
  void SettleBarsOnMeasurement();
  void RealignPass();
  void FitToContentBounds(TvgRect r);
  void ShowBar(TvgScrollBar& bar, bool shown);
  void PrepareBars(const TvgRect& r, TvgVisualObject& viewport);
  void SetUpVerticalBar(const TvgRect& r, TvgVisualObject& viewport);
  void SetUpHorizontalBar(const TvgRect& r, TvgVisualObject& viewport);
  bool VerticalShown() const { return m_showScrollBars && m_showVScrollBar; }
  bool HorizontalShown() const { return m_showScrollBars && m_showHScrollBar; }
  // A bar that exists and is visible, or nullptr.
  TvgScrollBar* VisibleBar(const TWeakRef<TvgScrollBar>& bar) const;
  // Animates a bar's value toward target, made on first use.
  void AnimateBar(TvgScrollBar& bar, TWeakRef<TvgFloatAnimation>& animation, float target);
  void StopAnimations();
  void FreeAnimations();

  bool m_autoHide { true };
  bool m_disableMouseWheel { false };
  bool m_tracking { false };
  TWeakRef<TvgFloatAnimation> m_hScrollAni;
  TWeakRef<TvgFloatAnimation> m_vScrollAni;
  bool m_animated { true };
  bool m_showScrollBars { true };
  bool m_showHScrollBar { true };
  bool m_showVScrollBar { true };
  float m_aniDuration { 0.7f };
  int64_t m_lastMoveTime { 0 };
  bool m_showSizeGrip { false };
  bool m_mouseTracking { false };
  bool m_useSmallScrollBars { false };
  TvgPoint m_scrollPosition;
  int m_updateCount { 0 };
  TWeakRef<TvgScrollContent> m_content;
  TWeakRef<TvgScrollBar> m_hScrollBar;
  TWeakRef<TvgScrollBar> m_vScrollBar;
  TWeakRef<TvgVisualObject> m_contentLayout;
  TvgPoint m_downPosition;
  TvgPoint m_lastDelta;
  TvgPoint m_lastPosition;
};

// A scroll box whose content is as wide as its viewport.
class TvgVertScrollBox : public TvgScrollBox {
 public:
  explicit TvgVertScrollBox(TComponent* owner);
  TvgRect GetContentBounds() override;
};

// Its class name selects the framed style.
class TvgFramedScrollBox : public TvgScrollBox {
 public:
  using TvgScrollBox::TvgScrollBox;
};

class TvgFramedVertScrollBox : public TvgVertScrollBox {
 public:
  explicit TvgFramedVertScrollBox(TComponent* owner);
};

void DeclareScrollBoxClasses(TClassRegistry& registry);

}  // namespace scene
