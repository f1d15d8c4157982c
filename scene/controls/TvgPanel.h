#pragma once

#include "scene/controls/TvgTextControl.h"
#include "scene/core/ClassRegistry.h"
#include "scene/styles/TvgControl.h"
#include "scene/visual/SceneHosts.h"

namespace scene {

// The plain containers and markers of the controls: they take a look from
// their style and have no input handling of their own.

class TvgPanel : public TvgControl {
 public:
  explicit TvgPanel(TComponent* owner);
};

// A bar at the bottom of a window, with a size grip part ("sizegrip") that
// ShowSizeGrip shows or hides.
class TvgStatusBar : public TvgControl {
 public:
  explicit TvgStatusBar(TComponent* owner);

  bool GetShowSizeGrip() const { return m_showSizeGrip; }
  void SetShowSizeGrip(bool value);

 protected:
  void ApplyStyle() override;

 private:
  bool m_showSizeGrip { true };
};

class TvgToolBar : public TvgControl {
 public:
  explicit TvgToolBar(TComponent* owner);
};

// A frame with a caption; it never takes the focus.
class TvgGroupBox : public TvgTextControl {
 public:
  explicit TvgGroupBox(TComponent* owner);
};

// A press on it resizes the window instead of reaching the object.
class TvgSizeGrip : public TvgControl, public IvgSizeGrip {
 public:
  using TvgControl::TvgControl;
};

// The selection marker of list boxes and tree views; its children are not
// painted while it is being designed.
class TvgSelectionItem : public TvgControl {
 public:
  explicit TvgSelectionItem(TComponent* owner);
  void PaintChildren() override;
};

class TvgHudPanel : public TvgPanel {
 public:
  using TvgPanel::TvgPanel;
};

class TvgHudStatusBar : public TvgStatusBar {
 public:
  using TvgStatusBar::TvgStatusBar;
};

class TvgHudGroupBox : public TvgGroupBox {
 public:
  using TvgGroupBox::TvgGroupBox;
};

class TvgHudSizeGrip : public TvgSizeGrip {
 public:
  using TvgSizeGrip::TvgSizeGrip;
};

void DeclarePanelClasses(TClassRegistry& registry);

}  // namespace scene
