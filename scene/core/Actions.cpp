/*
 * Connects commands to the controls that use them. An action keeps raw TActionLink pointers that
 * links add and remove through SetAction, and its destructor detaches every remaining link. Each
 * TCustomAction setter skips unchanged values, passes the new value to each link's matching
 * virtual setter, stores it, then calls Change, which fires each link's OnChange with the action.
 * SetActionList keeps both sides of the list membership in step, and a dying list clears its
 * actions' back-pointers.
 */
#include "scene/core/Actions.h"

#include <algorithm>

#include "scene/core/ClassRegistry.h"

namespace scene {

// ---- TBasicAction ----

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) {}

TBasicAction::~TBasicAction() {
  // Each remaining link drops its pointer here, so its own destructor's SetAction(nullptr) returns
  // early instead of unregistering from this freed action.
  for (TActionLink* link : m_clients) link->ActionGone();
  m_clients.clear();
}

void TBasicAction::SetOnExecute(const TNotifyEvent& value) {
  // An equal handler returns at once: links hear nothing and Change does not fire.
  if (value == m_onExecute) return;
  // Links are told before the field is stored, so during the call GetOnExecute still returns the
  // old handler.
  for (TActionLink* link : Clients()) link->SetOnExecute(value);
  m_onExecute = value;
  Change();
}

bool TBasicAction::Execute() {
  if (!m_onExecute) return false;
  m_onExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!m_onUpdate) return false;
  m_onUpdate(this);
  return true;
}

void TBasicAction::RegisterChanges(TActionLink* link) {
  // A link registered twice stays listed once.
  if (std::find(m_clients.begin(), m_clients.end(), link) == m_clients.end()) m_clients.push_back(link);
}

void TBasicAction::UnRegisterChanges(TActionLink* link) { std::erase(m_clients, link); }

void TBasicAction::Change() {
  // A client may drop its link, or free the action, while it hears the change.
  const TWeakRef<TBasicAction> self(this);
  for (TActionLink* link : Clients()) {
    // Once the action is freed the weak reference reads null, and m_clients must not be touched
    // again.
    if (!self) return;
    // The loop runs over a copy, so a link unregistered by an earlier client is found missing and
    // skipped.
    if (std::find(m_clients.begin(), m_clients.end(), link) != m_clients.end()) link->Change();
  }
}

// ---- TCustomAction ----

TCustomAction::~TCustomAction() { SetActionList(nullptr); }

template <class V, class S>
void TCustomAction::Take(V& field, const V& value, S tellLink) {
  if (value == field) return;
  // tellLink is a pointer to a TActionLink setter, e.g. &TActionLink::SetCaption when called from
  // SetCaption.
  for (TActionLink* link : Clients()) (link->*tellLink)(value);
  field = value;
  Change();
}

void TCustomAction::SetCaption(const UnicodeString& value) { Take(m_caption, value, &TActionLink::SetCaption); }
void TCustomAction::SetEnabled(bool value) { Take(m_enabled, value, &TActionLink::SetEnabled); }
void TCustomAction::SetChecked(bool value) { Take(m_checked, value, &TActionLink::SetChecked); }
void TCustomAction::SetHint(const UnicodeString& value) { Take(m_hint, value, &TActionLink::SetHint); }
void TCustomAction::SetVisible(bool value) { Take(m_visible, value, &TActionLink::SetVisible); }
void TCustomAction::SetImageIndex(int32_t value) { Take(m_imageIndex, value, &TActionLink::SetImageIndex); }

void TCustomAction::SetActionList(TActionList* list) {
  if (list == m_actionList.Get()) return;
  if (TActionList* old = m_actionList.Get()) old->Remove(this);
  m_actionList = list;
  if (list) list->Add(this);
}

// A disabled action returns false without calling OnExecute, even when a handler is set.
bool TCustomAction::Execute() { return m_enabled && TBasicAction::Execute(); }

TComponent* TCustomAction::GetParentComponent() const { return m_actionList.Get(); }

void TCustomAction::SetParentComponent(TComponent* parent) {
  // A parent that is not a TActionList leaves the membership unchanged.
  if (auto* list = dynamic_cast<TActionList*>(parent)) SetActionList(list);
}

// ---- TActionList ----

// Actions the list owns go after this body: they must find no list then.
TActionList::~TActionList() {
  // With the back-pointer null, the action's destructor finds SetActionList(nullptr) equal to its
  // current list and returns without calling Remove on this list.
  for (TCustomAction* action : m_actions) action->m_actionList = nullptr;
  m_actions.clear();
}

TCustomAction* TActionList::GetAction(int index) const {
  // With three actions, indices 0 to 2 work; 3 or -1 give nullptr.
  return index >= 0 && index < GetActionCount() ? m_actions[size_t(index)] : nullptr;
}

void TActionList::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Iterates a copy, so a proc that changes m_actions does not disturb the loop.
  for (TCustomAction* action : std::vector<TCustomAction*>(m_actions))
    if (action->GetOwner() == root) proc(action);
}

bool TActionList::AcceptsStreamChild(const TClassInfo& childClass) const {
  return childClass.InheritsFrom(Classes().Of<TCustomAction>());
}

void TActionList::Add(TCustomAction* action) {
  if (std::find(m_actions.begin(), m_actions.end(), action) == m_actions.end()) m_actions.push_back(action);
}

void TActionList::Remove(TCustomAction* action) { std::erase(m_actions, action); }

// ---- TActionLink ----

TActionLink::~TActionLink() { SetAction(nullptr); }

void TActionLink::SetAction(TBasicAction* action) {
  if (action == m_action) return;
  if (m_action) m_action->UnRegisterChanges(this);
  m_action = action;
  if (m_action) m_action->RegisterChanges(this);
}

bool TActionLink::Execute() { return m_action && m_action->Execute(); }

bool TActionLink::Update() { return m_action && m_action->Update(); }

void TActionLink::Change() {
  if (m_action) m_onChange(m_action);
}

void RegisterActionClasses() {
  TClassRegistry& r = Classes();
  r.Class<TBasicAction, TComponent>(u"TBasicAction")
      .Prop(u"OnExecute", &TBasicAction::GetOnExecute, &TBasicAction::SetOnExecute)
      .Prop(u"OnUpdate", &TBasicAction::GetOnUpdate, &TBasicAction::SetOnUpdate);
  r.Class<TCustomAction, TBasicAction>(u"TCustomAction");
  r.Class<TAction, TCustomAction>(u"TAction")
      .Prop(u"Caption", &TCustomAction::GetCaption, &TCustomAction::SetCaption)
      .Prop(u"Checked", &TCustomAction::GetChecked, &TCustomAction::SetChecked)
      .Default(false)
      .Prop(u"Enabled", &TCustomAction::GetEnabled, &TCustomAction::SetEnabled)
      .Default(true)
      .Prop(u"Hint", &TCustomAction::GetHint, &TCustomAction::SetHint)
      .Prop(u"ImageIndex", &TCustomAction::GetImageIndex, &TCustomAction::SetImageIndex)
      .Default(-1)
      .Prop(u"Visible", &TCustomAction::GetVisible, &TCustomAction::SetVisible)
      .Default(true);
  r.Class<TActionList, TComponent>(u"TActionList").Prop(u"Images", &TActionList::GetImages, &TActionList::SetImages);
  // RegisterClass also walks ancestors, so TCustomAction and TBasicAction become findable by name
  // too, up to the first name already registered.
  RegisterClasses<TAction, TActionList>();
}

}  // namespace scene
