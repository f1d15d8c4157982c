#pragma once

#include "scene/controls/TvgToggleControl.h"

namespace scene {

// A check box whose checked state is exclusive among the sibling radio
// buttons (same parent) with exactly the same GroupName. It is unchecked only
// by checking another member of its group; keys do not toggle it.
class TvgRadioButton : public TvgToggleControl {
 public:
  using TvgToggleControl::TvgToggleControl;

  void SetIsChecked(bool value) override;
  const UnicodeString& GetGroupName() const { return m_groupName; }
  void SetGroupName(const UnicodeString& value) { m_groupName = value; }

 private:
  bool IsGroupMember(const TvgObject* object) const;

  UnicodeString m_groupName;
};

class TvgHudRadioButton : public TvgRadioButton {
 public:
  using TvgRadioButton::TvgRadioButton;
};

void DeclareRadioButtonClasses(TClassRegistry& registry);

}  // namespace scene
