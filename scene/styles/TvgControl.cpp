#include "scene/styles/TvgControl.h"

#include <algorithm>

#include "platform/base/UnicodeText.h"
#include "scene/animation/TvgAnimation.h"
#include "scene/core/Actions.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/styles/DefaultStyles.h"
#include "scene/styles/TvgBackground.h"
#include "scene/styles/TvgContent.h"
#include "scene/styles/TvgControlActionLink.h"
#include "scene/styles/TvgResources.h"
#include "scene/visual/UpdateHold.h"

namespace scene {

namespace {

// Loaded for the objects of a style copy that was read while a window loads:
// its parts must be complete before the control looks at them.
void FinishLoading(TvgObject& object) {
  if (object.IsLoading()) object.Loaded();
  for (int i = 0; i < object.GetChildrenCount(); ++i) FinishLoading(*object.GetChild(i));
}

// Style copies may hold controls, whose styles may hold controls again; a
// sheet whose style holds a control of the class it styles would nest copies
// without end. Real styles nest a few levels deep.
constexpr int kMaxStyleNesting = 32;

// Whether a paint can reach the object: it and every visual ancestor are
// visible, or the scene paints hidden objects too (design time).
bool CanBePainted(TvgVisualObject& object) {
  if (IvgScene* scene = object.GetScene(); scene && scene->GetDesignTime()) return true;
  for (const TvgVisualObject* shown = &object; shown; shown = shown->GetVisualParent())
    if (!shown->GetVisible()) return false;
  return true;
}

TvgObject* FindIn(TvgObject* root, std::u16string_view name) {
  return root && !name.empty() ? root->FindResource(name) : nullptr;
}

// A style may hold controls whose own style copies use the same part names
// ("text" of a check box in a list item's style): the style's own parts come
// first, so the search does not enter the styles of the controls it holds.
TvgObject* FindOwnPart(TvgObject& object, std::u16string_view name) {
  const auto* control = object.IsControl() ? static_cast<TvgControl*>(&object) : nullptr;
  const TvgObject* nestedStyle = control ? control->GetStyleObject() : nullptr;
  for (int i = 0; i < object.GetChildrenCount(); ++i) {
    TvgObject* child = object.GetChild(i);
    if (child == nestedStyle) continue;
    if (platform::SameText(child->GetResourceName(), name)) return child;
    if (TvgObject* found = FindOwnPart(*child, name)) return found;
  }
  return nullptr;
}

TvgObject* CopyStyle(TvgObject& style, TvgControl& control) {
  IvgScene* scene = control.GetScene();
  TvgObjectCopier* copier = scene ? scene->GetStyleCopier() : nullptr;
  return copier ? copier->Clone(style, &control) : style.Clone(&control);
}

}  // namespace

UnicodeString ClassStyleName(std::u16string_view className) {
  return UnicodeString(className.substr(std::min<size_t>(3, className.size()))) + u"style";
}

struct TvgControl::TRareParts {
  UnicodeString Resource;
  TWeakRef<TvgControl> BindingSource;
  std::vector<TWeakRef<TvgControl>> BoundControls;
  std::unique_ptr<TActionLink> ActionLink;
};

TvgControl::TRareParts& TvgControl::Rare() {
  if (!m_rare) m_rare = std::make_unique<TRareParts>();
  return *m_rare;
}

TvgControl::TvgControl(TComponent* owner) : TvgVisualObject(owner) {}

// Bound controls forget this source through their weak references.
TvgControl::~TvgControl() {
  if (m_rare) m_rare->ActionLink.reset();
}

const UnicodeString& TvgControl::GetResource() const {
  static const UnicodeString none;
  return m_rare ? m_rare->Resource : none;
}

TvgControl* TvgControl::GetBindingSource() const { return m_rare ? m_rare->BindingSource.Get() : nullptr; }

bool TvgControl::HasBindingObjects() const { return m_rare && !m_rare->BoundControls.empty(); }

void TvgControl::SetResource(const UnicodeString& name) {
  StoreResource(name);
  if (!IsLoading()) ApplyResource();
}

void TvgControl::StoreResource(const UnicodeString& name) {
  if (!name.empty() || m_rare) Rare().Resource = name;
  MarkStyleStale();
}

TvgResources* TvgControl::SceneStyleSheet() {
  IvgScene* scene = GetScene();
  return scene ? dynamic_cast<TvgResources*>(scene->GetStyle()) : nullptr;
}

TvgObject* TvgControl::GetResourceObject() {
  TvgObject* sheet = nullptr;
  if (TvgResources* resources = SceneStyleSheet()) sheet = resources->GetRoot();

  // A named style: the scene's sheet, the default sheet, then any sheet alive.
  const UnicodeString& resource = GetResource();
  if (!resource.empty()) {
    TvgObject* found = FindIn(sheet, resource);
    if (!found) found = FindDefaultStyle(resource);
    if (!found) found = scene::FindResource(resource);
    if (found && found->IsVisual()) {
      TvgObject* copy = CopyStyle(*found, *this);
      copy->SetResourceName(UnicodeString());
      return copy;
    }
  }

  // The class-derived style, in the scene's sheet, then in the default sheet,
  // where the parent class's style serves as well.
  LoadDefaultStyles();
  const TClassInfo* info = ClassInfo();
  const UnicodeString classStyle = info ? ClassStyleName(info->Name()) : UnicodeString();
  TvgObject* found = FindIn(sheet, resource);
  if (!found) found = FindIn(sheet, classStyle);
  if (!found) found = FindDefaultStyle(resource);
  if (!found) found = FindDefaultStyle(classStyle);
  if (!found && info && info->Parent()) found = FindDefaultStyle(ClassStyleName(info->Parent()->Name()));
  return found ? CopyStyle(*found, *this) : nullptr;
}

void TvgControl::MarkStyleStale() {
  m_styleStale = true;
  MarkStyleDue();
}

void TvgControl::ApplyResource() {
  TvgVisualObject::ApplyResource();
  ApplyOwnResource();
}

void TvgControl::ApplyOwnResource() {
  if (!m_styleStale) return;
  m_styleStale = false;
  try {
    // A control not yet in a window cannot see the window's sheet (a
    // constructor that names the style runs this): finding nothing then
    // leaves the style stale, to be looked up once the control is placed.
    if (!ApplyNewStyle() && !GetScene()) MarkStyleStale();
  } catch (const std::exception&) {
    // A style that cannot be copied or applied leaves the control as it is.
  }
}

int TvgControl::StyleNesting() const {
  int depth = 0;
  const TvgObject* below = this;
  for (const TvgObject* above = GetParent(); above; below = above, above = above->GetParent())
    if (above->IsControl() && static_cast<const TvgControl*>(above)->GetStyleObject() == below) ++depth;
  return depth;
}

namespace {

// A style just applied shows its control as it rests: what the control's
// state started in it ends at once rather than playing from the style's
// first look. Loops (a shine, a spinner) go on; a control inside settles
// its own style.
void SettleStateAnimations(TvgObject& object) {
  const TWeakRef<TvgObject> alive(&object);
  for (int i = 0; alive && i < object.GetChildrenCount(); ++i) {
    TvgObject* child = object.GetChild(i);
    if (auto* animation = dynamic_cast<TvgAnimation*>(child)) {
      if (animation->GetRunning() && animation->HasTrigger() && !animation->GetLoop()) animation->Stop();
    } else if (!child->IsControl()) {
      SettleStateAnimations(*child);
    }
  }
}

}  // namespace

bool TvgControl::ApplyNewStyle() {
  if (StyleNesting() >= kMaxStyleNesting) return true;
  TvgObject* style = GetResourceObject();
  if (!style) return false;
  try {
    if (style->IsLoading()) FinishLoading(*style);
  } catch (...) {
    style->Free();
    throw;
  }
  // A loading control takes its style without asking for repaints.
  const TUpdateHold hold(IsLoading() ? GetScene() : nullptr);
  InstallStyle(style);
  const TWeakRef<TvgObject> installed(style);
  ApplyStyle();
  if (installed) SettleStateAnimations(*installed.Get());
  UpdateEffects();
  return true;
}

void TvgControl::InstallStyle(TvgObject* style) {
  // The field is cleared before the old copy goes, so nothing reached from
  // its destruction can see a style that is half freed.
  if (m_style) {
    FreeStyle();
    TvgObject* old = m_style.Get();
    m_style = nullptr;
    old->Free();
  }
  try {
    if (TvgVisualObject* visual = AsVisual(style)) {
      visual->SetAlign(vaContents);
      visual->SetDesignHide(false);
    }
    m_style = style;
    AddObject(style);
    style->SetIndex(0);
    style->SetStored(false);
    if (TvgVisualObject* visual = AsVisual(style)) visual->Lock();
  } catch (...) {
    m_style = nullptr;
    style->Free();
    throw;
  }
}

void TvgControl::ApplyStyle() {
  if (!GetIsFocused() || !GetCanFocused()) return;
  RecalcUpdateRect();
  Repaint();
  FireTrigger(u"IsFocused");
}

void TvgControl::UpdateResource() {
  if (IsLoading() || IsDestroying()) return;
  TvgVisualObject::UpdateResource();
  MarkStyleStale();
  // A hidden control takes the new style when it is next painted, and so does
  // every control of a scene that restyles for its first frame or whose
  // parent styles it as it paints it.
  if (const auto* content = dynamic_cast<const TvgContent*>(GetParent());
      content && content->StylesChildrenWhenPainted())
    return;
  IvgScene* scene = GetScene();
  if (CanBePainted(*this) && !(scene && scene->GetRestylingAtPaint())) ApplyResource();
}

TvgObject* TvgControl::FindResource(std::u16string_view name) {
  if (TvgObject* style = m_style.Get(); style && !name.empty()) {
    if (TvgObject* found = FindOwnPart(*style, name)) return found;
    if (TvgObject* found = style->FindResource(name)) return found;
  }
  return TvgVisualObject::FindResource(name);
}

void TvgControl::Loaded() {
  TvgVisualObject::Loaded();
  if (IvgScene* scene = GetScene(); scene && scene->GetActiveControl() == this) SetFocus();
}

void TvgControl::BeforePaint() { ApplyResourceIfDue(); }

void TvgControl::EnterFocus() {
  ApplyResource();
  TvgVisualObject::EnterFocus();
}

// ---- actions ----

TBasicAction* TvgControl::GetAction() const {
  return m_rare && m_rare->ActionLink ? m_rare->ActionLink->GetAction() : nullptr;
}

std::unique_ptr<TActionLink> TvgControl::CreateActionLink() { return std::make_unique<TvgControlActionLink>(this); }

void TvgControl::SetAction(TBasicAction* action) {
  if (!action) {
    if (TBasicAction* old = GetAction()) RemoveFreeNotification(old);
    if (m_rare) m_rare->ActionLink.reset();
    return;
  }
  if (action == GetAction()) return;
  if (TBasicAction* old = GetAction()) RemoveFreeNotification(old);
  std::unique_ptr<TActionLink>& link = Rare().ActionLink;
  if (!link) link = CreateActionLink();
  link->SetAction(action);
  link->SetOnChange(TNotifyEvent::Bind<&TvgControl::DoActionChange>(this));
  ActionChange(action, action->IsLoading());
  action->FreeNotification(this);
}

void TvgControl::InitiateAction() {
  if (m_rare && m_rare->ActionLink) m_rare->ActionLink->Update();
}

void TvgControl::DoActionChange(TObject* sender) {
  if (sender && sender == GetAction()) ActionChange(GetAction(), false);
}

void TvgControl::ActionChange(TBasicAction* sender, bool checkDefaults) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  if (!checkDefaults || GetEnabled()) SetEnabled(action->GetEnabled());
  if (!checkDefaults || GetHint().empty()) SetHint(action->GetHint());
  if (!checkDefaults || GetVisible()) SetVisible(action->GetVisible());
  if (!checkDefaults || !GetOnClick()) SetOnClick(action->GetOnExecute());
}

void TvgControl::Notification(TComponent* component, TOperation operation) {
  TvgVisualObject::Notification(component, operation);
  // The action's link let it go already when the action is being destroyed.
  if (operation != TOperation::opRemove || !m_rare) return;
  std::unique_ptr<TActionLink>& link = m_rare->ActionLink;
  if (link && (link->GetAction() == component || !link->GetAction())) link.reset();
}

// ---- bindings ----

void TvgControl::SetBindingSource(TvgControl* source) {
  if (source == GetBindingSource()) return;
  if (TvgControl* old = GetBindingSource()) old->RemoveBindingObject(this);
  Rare().BindingSource = source;
  if (source) source->AddBindingObject(this);
}

void TvgControl::AddBindingObject(TvgControl* control) {
  if (!control) return;
  const auto same = [control](const TWeakRef<TvgControl>& bound) { return bound.Get() == control; };
  std::vector<TWeakRef<TvgControl>>& bound = Rare().BoundControls;
  if (std::find_if(bound.begin(), bound.end(), same) != bound.end()) return;
  bound.emplace_back(control);
  ToBindingObjects();
}

void TvgControl::RemoveBindingObject(TvgControl* control) {
  const auto same = [control](const TWeakRef<TvgControl>& bound) { return bound.Get() == control; };
  if (m_rare) std::erase_if(m_rare->BoundControls, same);
}

void TvgControl::ToBindingObjects() {
  // A bound control may go or bind elsewhere while it takes the value.
  if (!m_rare) return;
  const std::vector<TWeakRef<TvgControl>> bound = m_rare->BoundControls;
  for (const TWeakRef<TvgControl>& control : bound)
    if (control) control->SetData(GetData());
  std::erase_if(m_rare->BoundControls, [](const TWeakRef<TvgControl>& control) { return !control; });
}

void RegisterControlClasses() {
  TClassRegistry& r = Classes();
  r.Class<TvgContent, TvgVisualObject>(u"TvgContent");
  r.Class<TvgControl, TvgVisualObject>(u"TvgControl")
      .Prop(u"Resource", &TvgControl::GetResource, &TvgControl::SetResource)
      .Prop(u"TabOrder", &TvgControl::GetTabOrder, &TvgControl::SetTabOrder)
      .Default(-1);
  r.Class<TvgBackground, TvgControl>(u"TvgBackground").Prop(u"Fill", &TvgBackground::GetFill, &TvgBackground::SetFill);
  RegisterClasses<TvgContent, TvgControl>();
  RegisterVGObjects<TvgBackground>(u"Windows");
}

}  // namespace scene
