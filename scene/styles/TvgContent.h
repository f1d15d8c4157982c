#pragma once

#include "scene/visual/TvgVisualObject.h"

namespace scene {

// The plain container that hosts a control's content (a scroll box's items,
// a combo box's text). Streams write its children as the hosting control's
// own, and the control's AddObject puts them back here.
class TvgContent : public TvgVisualObject {
 public:
  explicit TvgContent(TComponent* owner) : TvgVisualObject(owner) {}

  // Lays out its children, then the hosting control, so that the control
  // follows its content.
  void Realign() override;
  // Its child controls take a new style when they are next painted, not at
  // once (a list's rows, most of which are never shown).
  virtual bool StylesChildrenWhenPainted() const { return false; }

 protected:
  bool IsContentHolder() const override { return true; }

 private:
  bool m_realigning { false };
};

}  // namespace scene
