#pragma once

#include "scene/core/Actions.h"

namespace scene {

class TvgControl;

// The link between a command action and a control: a change of the action's
// caption, enabled state, hint, visibility or execute handler reaches the
// control only while the control still shows the action's value (it was not
// given its own since). Checked and ImageIndex are not shown by controls and
// keep the base link's behaviour.
class TvgControlActionLink : public TActionLink {
 public:
  explicit TvgControlActionLink(TvgControl* client);

  TvgControl* GetControl() const { return m_control; }

  // Only a text control shows a caption.
  bool IsCaptionLinked() const override;
  bool IsEnabledLinked() const override;
  bool IsHintLinked() const override;
  bool IsVisibleLinked() const override;
  // The same handler code: the object the handler is bound to is not compared.
  bool IsOnExecuteLinked() const override;
  void SetCaption(const UnicodeString& value) override;
  void SetEnabled(bool value) override;
  void SetHint(const UnicodeString& value) override;
  void SetVisible(bool value) override;
  void SetOnExecute(const TNotifyEvent& value) override;

  // The hint to show for the control; the action has no hint handler and no
  // short-cut is appended, so the text stays as it is.
  bool DoShowHint(UnicodeString& hint) const { return true; }

 private:
  TCustomAction* Command() const { return dynamic_cast<TCustomAction*>(GetAction()); }

  TvgControl* m_control;
};

}  // namespace scene
