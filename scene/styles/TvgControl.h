#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "scene/core/TWeakRef.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

class TActionLink;
class TBasicAction;
class TvgResources;

// A visual object that draws nothing of its own: its look is a copy of a
// style from a style sheet, kept as its first child, whose named parts the
// control classes drive. The style is found by Resource, else by the class
// name ("TvgButton" looks for "buttonstyle"), in the scene's sheet, then in
// the default sheet.
class TvgControl : public TvgVisualObject {
 public:
  explicit TvgControl(TComponent* owner);
  ~TvgControl() override;

  bool IsControl() const override { return true; }

  // The name of the style to use; empty: the class-derived name.
  const UnicodeString& GetResource() const;
  // Applies the named style at once unless the control is loading.
  void SetResource(const UnicodeString& name);
  // Names the style without applying it: it is applied when the control is
  // first painted or focused (the items of a long list).
  void StoreResource(const UnicodeString& name);
  // The style copy in use (the control's first child), or nullptr.
  TvgObject* GetStyleObject() const { return m_style.Get(); }
  // A fresh copy of the style this control would use, owned by the control
  // and not yet in its tree; nullptr when no sheet holds one.
  TvgObject* GetResourceObject();

  // Captions of text controls go through the language table when set.
  bool GetAutoTranslate() const { return m_autoTranslate; }
  void SetAutoTranslate(bool value) { m_autoTranslate = value; }

  // Value bindings: this control's value is pushed to every control whose
  // BindingSource it is, whenever it changes (ToBindingObjects).
  TvgControl* GetBindingSource() const;
  void SetBindingSource(TvgControl* source);
  void AddBindingObject(TvgControl* control);
  void RemoveBindingObject(TvgControl* control);
  bool HasBindingObjects() const;
  void ToBindingObjects();

  // Actions: the control shows the action's caption (text controls), enabled
  // state, hint and visibility and runs its execute handler as OnClick, and
  // follows each change of it through the action link.
  virtual TBasicAction* GetAction() const;
  // Links the action and takes its values (only over defaults while the action
  // is still loading); nullptr unlinks.
  void SetAction(TBasicAction* action);
  // Asks the action to update its state (the scene calls it when idle).
  void InitiateAction() override;

  // Applies the style when it is stale (after the visual children's).
  void ApplyResource() override;
  // Looks the style up again and applies it (a sheet changed).
  void UpdateResource() override;
  // The style's parts first, then the objects below the control.
  TvgObject* FindResource(std::u16string_view name) override;

  void Loaded() override;
  // A removed action is unlinked.
  void Notification(TComponent* component, TOperation operation) override;
  void SetData(const Variant& value) override {}
  void BeforePaint() override;
  void EnterFocus() override;

 protected:
  // After a new style is in place: control classes find their parts here.
  virtual void ApplyStyle();
  // Before the style goes: control classes drop their references to parts.
  virtual void FreeStyle() {}
  // ApplyResource without the visual children's.
  void ApplyOwnResource();

  // Takes the action's values; with checkDefaults only where the control
  // still holds its own default. Text controls add the caption.
  virtual void ActionChange(TBasicAction* sender, bool checkDefaults);
  // The link made when an action is set: a TvgControlActionLink, which passes
  // a change on only while the control still shows the action's value.
  virtual std::unique_ptr<TActionLink> CreateActionLink();
  // The caption the control shows, for its action link: false when the
  // control shows none (only text controls do).
  virtual bool GetCaptionText(UnicodeString& text) const { return false; }
  virtual void SetCaptionText(const UnicodeString& text) {}

 private:
  friend class TvgControlActionLink;
  // False when no style was found.
  bool ApplyNewStyle();
  // The style is looked up again when next applied.
  void MarkStyleStale();
  // How many style copies of enclosing controls this control sits in.
  int StyleNesting() const;
  void InstallStyle(TvgObject* style);
  TvgResources* SceneStyleSheet();
  // The link reports a change of the action.
  void DoActionChange(TObject* sender);

  // The style's name, the bindings and the action, made on first use: rows
  // of a list by the thousand have none of them.
  struct TRareParts;
  TRareParts& Rare();

  // The flags first: they fill the room the visual object leaves at its end.
  bool m_styleStale { true };
  bool m_autoTranslate { false };
  TWeakRef<TvgObject> m_style;  // owned: the first child
  std::unique_ptr<TRareParts> m_rare;
};

// "TvgButton" gives "Buttonstyle": the class name less its first three
// characters, followed by "style".
UnicodeString ClassStyleName(std::u16string_view className);

// Declares TvgControl, TvgContent and TvgBackground (toolkit start-up).
void RegisterControlClasses();

}  // namespace scene
