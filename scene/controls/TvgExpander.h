#pragma once

#include "scene/controls/TvgCustomButton.h"
#include "scene/controls/TvgTextControl.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TEvent.h"
#include "scene/core/TWeakRef.h"

namespace scene {

class TvgCheckBox;
class TvgContent;

// The header toggle of an expander.
class TvgExpanderButton : public TvgCustomButton {
 public:
  explicit TvgExpanderButton(TComponent* owner);
};

// A captioned panel whose content collapses to its header and expands again;
// its check box, when shown, enables or disables the content. Children placed
// on the expander live in its content.
class TvgExpander : public TvgTextControl {
 public:
  explicit TvgExpander(TComponent* owner);
  ~TvgExpander() override;

  bool GetIsExpanded() const { return m_isExpanded; }
  virtual void SetIsExpanded(bool value);
  bool GetIsChecked() const { return m_isChecked; }
  void SetIsChecked(bool value);
  bool GetShowCheck() const { return m_showCheck; }
  void SetShowCheck(bool value);
  float GetHeightCollapsed() const { return m_heightCollapsed; }
  void SetHeightCollapsed(float value);
  const TNotifyEvent& GetOnExpand() const { return m_onExpand; }
  void SetOnExpand(const TNotifyEvent& value) { m_onExpand = value; }
  const TNotifyEvent& GetOnCheckChange() const { return m_onCheckChange; }
  void SetOnCheckChange(const TNotifyEvent& value) { m_onCheckChange = value; }
  TvgContent* GetContent() const;

  void AddObject(TvgObject* child) override;
  void Realign() override;
  void DesignClick() override;
  // "ContentSize": the content's height, always written.
  void DefineProperties(TFiler& filer) override;

 protected:
  void ApplyStyle() override;
  void FreeStyle() override;

 private:
  void DoButtonClick(TObject* sender);
  void DoCheckChange(TObject* sender);

  bool m_isExpanded { true };
  bool m_isChecked { true };
  bool m_showCheck { false };
  float m_heightCollapsed { 25 };
  TNotifyEvent m_onExpand;
  TNotifyEvent m_onCheckChange;
  TWeakRef<TvgContent> m_content;
  TWeakRef<TvgCheckBox> m_checkBox;
  TWeakRef<TvgCustomButton> m_button;
  bool m_realigning { false };
};

void DeclareExpanderClasses(TClassRegistry& registry);

}  // namespace scene
