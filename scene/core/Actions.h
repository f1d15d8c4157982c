#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/core/TComponent.h"
#include "scene/core/TEvent.h"
#include "scene/core/TWeakRef.h"

namespace scene {

class TActionLink;
class TActionList;

// A command that controls take on: it runs OnExecute when carried out and
// OnUpdate when the application is idle (to set its own state), and tells
// the links of its clients when it changes.
class TBasicAction : public TComponent {
 public:
  explicit TBasicAction(TComponent* owner);
  ~TBasicAction() override;

  const TNotifyEvent& GetOnExecute() const { return m_onExecute; }
  // Tells the clients' links (SetOnExecute), then Change.
  virtual void SetOnExecute(const TNotifyEvent& value);
  const TNotifyEvent& GetOnUpdate() const { return m_onUpdate; }
  void SetOnUpdate(const TNotifyEvent& value) { m_onUpdate = value; }

  // OnExecute(this); false when there is none.
  virtual bool Execute();
  // OnUpdate(this); false when there is none.
  virtual bool Update();

  // Links register themselves while they link this action.
  void RegisterChanges(TActionLink* link);
  void UnRegisterChanges(TActionLink* link);

 protected:
  // Every client's link reports the change to its client.
  void Change();
  // The links, for the setters that tell each one of a new value.
  std::vector<TActionLink*> Clients() const { return m_clients; }

 private:
  TNotifyEvent m_onExecute;
  TNotifyEvent m_onUpdate;
  std::vector<TActionLink*> m_clients;
};

// An action with what a control shows of it: caption, enabled and checked
// state, hint, visibility and image. Each setter tells the clients' links of
// the new value, then reports the change.
class TCustomAction : public TBasicAction {
 public:
  explicit TCustomAction(TComponent* owner) : TBasicAction(owner) {}
  ~TCustomAction() override;

  const UnicodeString& GetCaption() const { return m_caption; }
  void SetCaption(const UnicodeString& value);
  bool GetEnabled() const { return m_enabled; }
  void SetEnabled(bool value);
  bool GetChecked() const { return m_checked; }
  void SetChecked(bool value);
  const UnicodeString& GetHint() const { return m_hint; }
  void SetHint(const UnicodeString& value);
  bool GetVisible() const { return m_visible; }
  void SetVisible(bool value);
  int32_t GetImageIndex() const { return m_imageIndex; }
  void SetImageIndex(int32_t value);

  // The list the action belongs to, or nullptr.
  TActionList* GetActionList() const { return m_actionList.Get(); }
  void SetActionList(TActionList* list);

  // A disabled action does not run.
  bool Execute() override;

  // Streams read an action as a child of its list.
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  bool HasParent() const override { return m_actionList.Get() != nullptr; }

 private:
  friend class TActionList;
  // Tells each client's link of the new value, stores it and reports the change.
  template <class V, class S>
  void Take(V& field, const V& value, S tellLink);

  UnicodeString m_caption;
  bool m_enabled { true };
  bool m_checked { false };
  UnicodeString m_hint;
  bool m_visible { true };
  int32_t m_imageIndex { -1 };
  TWeakRef<TActionList> m_actionList;
};

// The action that streams name ("object SaveAction: TAction").
class TAction : public TCustomAction {
 public:
  explicit TAction(TComponent* owner) : TCustomAction(owner) {}
};

// A list of actions: the actions read from a stream below it belong to it.
class TActionList : public TComponent {
 public:
  explicit TActionList(TComponent* owner) : TComponent(owner) {}
  ~TActionList() override;

  int GetActionCount() const { return int(m_actions.size()); }
  TCustomAction* GetAction(int index) const;
  // The image list the actions' ImageIndex refers to.
  TComponent* GetImages() const { return m_images.Get(); }
  void SetImages(TComponent* value) { m_images = value; }

  // Writes the actions that the root owns below the list.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  bool AcceptsStreamChild(const TClassInfo& childClass) const override;

 private:
  friend class TCustomAction;
  void Add(TCustomAction* action);
  void Remove(TCustomAction* action);

  std::vector<TCustomAction*> m_actions;
  TWeakRef<TComponent> m_images;
};

// What ties a client (a control) to an action: it reports the action's
// changes to the client (OnChange) and runs the action for it. The Is...Linked
// tests and the setters are where a link class for a kind of client decides
// whether the client still shows the action's value and passes a new one on;
// here a value is linked whenever the action is a TCustomAction, and the
// setters pass nothing (the client follows through OnChange).
class TActionLink {
 public:
  explicit TActionLink(TObject* client) : m_client(client) {}
  virtual ~TActionLink();
  TActionLink(const TActionLink&) = delete;
  TActionLink& operator=(const TActionLink&) = delete;

  TObject* GetClient() const { return m_client; }
  TBasicAction* GetAction() const { return m_action; }
  void SetAction(TBasicAction* action);
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }

  // The action's Execute or Update; false without an action.
  bool Execute();
  bool Update();

  virtual bool IsCaptionLinked() const { return IsCommand(); }
  virtual bool IsCheckedLinked() const { return IsCommand(); }
  virtual bool IsEnabledLinked() const { return IsCommand(); }
  virtual bool IsHintLinked() const { return IsCommand(); }
  virtual bool IsVisibleLinked() const { return IsCommand(); }
  virtual bool IsImageIndexLinked() const { return IsCommand(); }
  virtual bool IsOnExecuteLinked() const { return IsCommand(); }
  virtual void SetCaption(const UnicodeString&) {}
  virtual void SetChecked(bool) {}
  virtual void SetEnabled(bool) {}
  virtual void SetHint(const UnicodeString&) {}
  virtual void SetVisible(bool) {}
  virtual void SetImageIndex(int32_t) {}
  virtual void SetOnExecute(const TNotifyEvent&) {}

 private:
  friend class TBasicAction;
  bool IsCommand() const { return dynamic_cast<const TCustomAction*>(m_action) != nullptr; }
  // From the action: OnChange(action).
  void Change();
  // From the action's destructor: the link lets it go.
  void ActionGone() { m_action = nullptr; }

  TObject* m_client;
  TBasicAction* m_action { nullptr };
  TNotifyEvent m_onChange;
};

// Declares TBasicAction, TCustomAction, TAction and TActionList (toolkit start-up).
void RegisterActionClasses();

}  // namespace scene
