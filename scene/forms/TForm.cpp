/*
 * Forms join the application object when made and leave it when destroyed, read their content from
 * a binary layout, and get a native window the first time EnsureWindow runs. ShowModal runs a
 * nested message loop. It records which form and control had focus, pushes the form onto the
 * application's modal stack, and turns HandleMessage until there is a result, the form is hidden,
 * or the application ends or stops. It then unwinds in reverse and restores focus. Close, Release
 * and SetModalResult end that loop by setting the result or hiding the form. RegisterFormClasses
 * declares the form and timer classes with their stream properties.
 */
#include "scene/forms/TForm.h"

#include <mutex>

#include "platform/base/Exceptions.h"
#include "platform/base/Resources.h"
#include "platform/base/Streams.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TReader.h"
#include "scene/core/TWeakRef.h"
#include "scene/forms/TApplication.h"
#include "scene/forms/TTimer.h"
#include "scene/visual/FreeLater.h"
#include "scene/visual/TvgScene.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

TForm::TForm(TComponent* owner) : TComponent(owner) {
  if (TApplication* application = Application()) application->AddForm(*this);
}

TForm::~TForm() {
  if (TApplication* application = Application()) application->RemoveForm(*this);
}

void TForm::ReadLayout(std::span<const uint8_t> binary) {
  platform::TMemoryStream stream(binary.data(), binary.size());
  TReader reader(stream);
  reader.SetStrict(true);
  reader.ReadRootComponent(this);
  // The bytes are kept only after a read that did not throw, so CreateFormCopy copies a layout
  // that reads. OnCreate runs once the whole component tree exists.
  m_layout.assign(binary.begin(), binary.end());
  if (m_onCreate) m_onCreate(this);
}

void ReadLinkedLayout(TForm& form, std::u16string_view name) {
  const platform::LinkedResources resources;
  const auto layout = resources.Find(name);
  if (!layout)
    throw platform::Exception("the window layout " + platform::Utf16ToUtf8(name) + " is not linked into this program");
  form.ReadLayout(*layout);
}

TComponent* TForm::CreateFormCopy() {
  TApplication* application = Application();
  const TClassInfo* formClass = ClassInfo();
  // A form built in code and never read from a layout has nothing to copy, and yields nullptr.
  if (!application || !formClass || m_layout.empty()) return nullptr;
  return application->CreateForm(*formClass, m_layout);
}

TvgScene* TForm::GetScene() const {
  for (int i = 0; i < GetComponentCount(); ++i)
    if (auto* scene = dynamic_cast<TvgScene*>(GetComponent(i))) return scene;
  return nullptr;
}

void TForm::SetCaption(const UnicodeString& value) {
  m_caption = value;
  if (TvgScene* scene = GetScene(); scene && scene->GetWindow()) scene->GetWindow()->SetTitle(value);
}

platform::IntRect TForm::PlacedBounds() const {
  TApplication* application = Application();
  // Called only from EnsureWindow, which has already thrown if there is no application object.
  platform::IntRect around = application->System().ScreenBounds();
  // Centring on the main form applies only when that is another form and is visible; otherwise the
  // form centres on the screen. For example, a 1920x1080 screen at 0,0 and a 300x200 form give
  // left (1920-300)/2 = 810 and top (1080-200)/2 = 440.
  if (m_position == poMainFormCenter)
    if (TForm* main = application->GetMainForm(); main && main != this && main->GetVisible()) around = main->Bounds();
  // A designed form opens exactly at its stored place and is not clamped here; KeepOnScreen does
  // that for modal runs.
  if (m_position == poDesigned)
    return platform::IntRect::OfSize(m_designedLeft, m_designedTop, m_clientWidth, m_clientHeight);
  // A window centred on an owner dragged to an edge of the screen would stand
  // partly out of sight, with its buttons out of reach.
  return platform::IntRect::OfSize(around.left + (around.Width() - m_clientWidth) / 2,
                                   around.top + (around.Height() - m_clientHeight) / 2, m_clientWidth, m_clientHeight)
      .KeptOnScreen(application->System().ScreenBounds());
}

platform::IntRect TForm::Bounds() const {
  TvgScene* scene = GetScene();
  if (!scene) return platform::IntRect::OfSize(0, 0, m_clientWidth, m_clientHeight);
  return platform::IntRect::OfSize(scene->GetLeft(), scene->GetTop(), scene->GetWidth(), scene->GetHeight());
}

void TForm::EnsureWindow() {
  TvgScene* scene = GetScene();
  TApplication* application = Application();
  if (!scene || !application) throw platform::Exception("a form needs a scene and the application object");
  const platform::IntRect bounds = PlacedBounds();
  // The window exists already: only main-form-centred forms move again, while designed and
  // screen-centred ones stay where they are.
  if (scene->HandleAllocated()) {
    // A modal window is centred anew each time it opens, where its owner is now.
    if (m_position == poMainFormCenter) scene->SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
    return;
  }
  scene->SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
  platform::WindowOptions options;
  options.bounds = bounds;
  options.title = m_caption;
  options.borderless = m_borderStyle == bsNone;
  // The minimum size is the placed size, so the window can grow but never shrinks below its
  // layout.
  options.minWidth = bounds.Width();
  options.minHeight = bounds.Height();
  options.fixedSize = m_borderStyle == bsNone && !m_sizeable;
  options.owner = OwnerWindow();
  scene->CreateHandle(application->System(), options);
  if (!application->GetIcon().Empty()) scene->GetWindow()->SetIcon(application->GetIcon());
}

// Every other form is a dialog of the innermost modal window, else of the main form.
platform::WindowId TForm::OwnerWindow() const {
  TApplication* application = Application();
  // Falls back to the main form when nothing is modal or this form is the modal one; 0 means no
  // owner window.
  TForm* owner = application->ModalForm();
  if (!owner || owner == this) owner = application->GetMainForm();
  if (!owner || owner == this || !owner->GetScene()) return 0;
  platform::Window* window = owner->GetScene()->GetWindow();
  return window ? window->Id() : 0;
}

void TForm::Show() {
  EnsureWindow();
  m_visible = true;
  // EnsureWindow has thrown if there is no scene, so GetScene is not null here.
  GetScene()->Show();
  // OnActivate fires on the first Show only, not on each later one.
  if (!m_activated) {
    m_activated = true;
    if (m_onActivate) m_onActivate(this);
  }
}

void TForm::Hide() {
  m_visible = false;
  if (TvgScene* scene = GetScene(); scene && scene->HandleAllocated()) scene->Hide();
}

namespace {

// Where the keys went before a modal window took them: the form's window and
// the control focused in its scene.
struct KeyboardFocus {
  TWeakRef<TForm> form;
  TWeakRef<TvgVisualObject> control;
};

KeyboardFocus FocusOfTheForms(const TApplication& application) {
  for (TForm* form : application.Forms()) {
    TvgScene* scene = form->GetScene();
    // The first form whose window reports keyboard focus is taken; with none, the result is empty
    // and nothing is restored later.
    if (scene && scene->GetWindow() && scene->GetWindow()->IsFocused())
      return { TWeakRef<TForm>(form), TWeakRef<TvgVisualObject>(scene->GetFocused()) };
  }
  return {};
}

// The window manager would give the keys to the modal window's owner, which
// need not be the window the user was typing in.
void GiveFocusBack(const KeyboardFocus& focus) {
  TForm* form = focus.form.Get();
  // A null form, or one hidden during the modal run, gets nothing back.
  if (!form || !form->GetVisible()) return;
  TvgScene* scene = form->GetScene();
  scene->GetWindow()->SetFocus();
  TvgVisualObject* control = focus.control.Get();
  // The control is focused again only if it still belongs to this form's scene.
  if (control && control->GetScene() == static_cast<IvgScene*>(scene)) control->SetFocus();
}

}  // namespace

// A modal window placed where it was last (a designed place, or one the user
// dragged it to) comes back on the screen too.
void TForm::KeepOnScreen() {
  const platform::IntRect bounds = Bounds();
  const platform::IntRect kept = bounds.KeptOnScreen(Application()->System().ScreenBounds());
  if (kept != bounds) GetScene()->SetBounds(kept.left, kept.top, kept.Width(), kept.Height());
}

int TForm::ShowModal() {
  // Calling ShowModal on a form already running modally cancels at once instead of nesting a
  // second loop on it.
  if (m_modal) return mrCancel;
  TApplication& application = *Application();
  if (!application.MayRunModal(*this)) return mrCancel;
  // A form that cannot have a window fails before it counts as modal.
  EnsureWindow();
  KeepOnScreen();
  // Focus is captured before this window takes it; otherwise the modal form itself would be
  // recorded.
  const KeyboardFocus focusBefore = FocusOfTheForms(application);
  m_modal = true;
  // Resetting the result keeps one left from an earlier run from ending this loop at once.
  m_modalResult = mrNone;
  platform::Window* window = GetScene()->GetWindow();
  window->SetModal(true);
  Show();
  window->SetFocus();
  application.BeginModal(*this);
  // Each turn checks the result set by SetModalResult or Close, the visibility that Hide clears,
  // and the application's termination and stop. A false HandleMessage also ends the loop.
  while (m_modalResult == mrNone && m_visible && !application.Terminated() && !application.Stopping())
    if (!application.HandleMessage()) break;
  // Teardown runs in the reverse order of setup. Leaving the modal stack lets GateInput enable the
  // other forms again; then the form hides and the window loses its modal mark.
  application.EndModal(*this);
  Hide();
  window->SetModal(false);
  m_modal = false;
  GiveFocusBack(focusBefore);
  // A loop that ends without a result, because the form was hidden or the application stopped,
  // counts as mrCancel.
  if (m_modalResult == mrNone) m_modalResult = mrCancel;
  const int result = m_modalResult;
  // A Release asked for during the loop is carried out only now, once the loop is done; the result
  // was copied first.
  if (m_releaseAfterModal) {
    m_releaseAfterModal = false;
    FreeAfterOutermostDispatch(this);
  }
  return result;
}

void TForm::SetModalResult(int result) {
  // Outside a modal run a result is dropped.
  if (m_modal) m_modalResult = result;
}

void TForm::Close() {
  bool canClose = true;
  if (m_onCloseQuery) m_onCloseQuery(this, canClose);
  if (!canClose) return;
  // caHide is the default, so a form with no OnClose handler just hides.
  TCloseAction action = caHide;
  if (m_onClose) m_onClose(this, action);
  if (action == caNone) return;
  if (action == caMinimize) {
    Minimize();
    return;
  }
  // Closing a modal form without a result makes ShowModal return mrCancel; the Hide below ends its
  // loop.
  if (m_modal && m_modalResult == mrNone) m_modalResult = mrCancel;
  Hide();
  TApplication* application = Application();
  // Closing the main form ends the application even when the action is only caHide.
  if (application && application->GetMainForm() == this) application->Terminate();
  if (action == caFree) Release();
}

void TForm::Release() {
  Hide();
  // While the form is modal, freeing waits for the end of ShowModal, which still uses the form
  // after its loop.
  if (m_modal) m_releaseAfterModal = true;
  else FreeAfterOutermostDispatch(this);
}

void TForm::Minimize() {
  if (TvgScene* scene = GetScene(); scene && scene->GetWindow()) scene->GetWindow()->Minimize();
}

void TForm::SetInputEnabled(bool enabled) {
  if (TvgScene* scene = GetScene()) scene->SetInputEnabled(enabled);
}

void TForm::MoveByBarMouseDown(TObject*, TMouseButton button, TShiftState, float, float) {
  if (button != platform::mbLeft) return;
  if (TvgScene* scene = GetScene()) scene->BeginDrag();
}

void RegisterFormClasses() {
  static std::once_flag once;
  // call_once makes repeated calls harmless: the enumerations and classes are registered only the
  // first time.
  std::call_once(once, [] {
    TClassRegistry& r = Classes();
    r.Enum<TFormPosition>(u"TPosition", { u"poDesigned", u"poScreenCenter", u"poMainFormCenter" });
    r.Enum<TFormBorderStyle>(u"TFormBorderStyle", { u"bsNone", u"bsSingle" });
    r.Enum<TCloseAction>(u"TCloseAction", { u"caNone", u"caHide", u"caFree", u"caMinimize" });
    // The declared defaults match the fields' initial values (300, 200, poScreenCenter, bsNone,
    // false).
    r.Class<TForm, TComponent>(u"TForm")
        .Prop(u"ClientWidth", &TForm::GetClientWidth, &TForm::SetClientWidth)
        .Default(300)
        .Prop(u"ClientHeight", &TForm::GetClientHeight, &TForm::SetClientHeight)
        .Default(200)
        .Prop(u"Caption", &TForm::GetCaption, &TForm::SetCaption)
        .Prop(u"Position", &TForm::GetPosition, &TForm::SetPosition)
        .Default(poScreenCenter)
        .Prop(u"BorderStyle", &TForm::GetBorderStyle, &TForm::SetBorderStyle)
        .Default(bsNone)
        .Prop(u"Sizeable", &TForm::GetSizeable, &TForm::SetSizeable)
        .Default(false)
        .Prop(u"OnCloseQuery", &TForm::GetOnCloseQuery, &TForm::SetOnCloseQuery)
        .Prop(u"OnActivate", &TForm::GetOnActivate, &TForm::SetOnActivate)
        .Prop(u"OnCreate", &TForm::GetOnCreate, &TForm::SetOnCreate)
        .Prop(u"OnClose", &TForm::GetOnClose, &TForm::SetOnClose)
        .Handler<&TForm::MoveByBarMouseDown>(u"MoveByBarMouseDown");
    r.Class<TTimer, TComponent>(u"TTimer")
        .Prop(u"Interval", &TTimer::GetInterval, &TTimer::SetInterval)
        .Default(1000u)
        .Prop(u"Enabled", &TTimer::GetEnabled, &TTimer::SetEnabled)
        .Default(true)
        .Prop(u"OnTimer", &TTimer::GetOnTimer, &TTimer::SetOnTimer);
    RegisterClasses<TForm, TTimer>();
  });
}

}  // namespace scene
