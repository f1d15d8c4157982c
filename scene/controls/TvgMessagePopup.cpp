/*
 * Builds and runs a modal message box. MessagePopup makes the popup and applies a style. It then
 * adds an icon, a title, a message and a row of buttons, runs the popup modally, frees it and
 * returns the result of the button pressed. TDisabledWhile disables a scene's root for the length
 * of a scope and then gives back its earlier state, so the owner scene takes no input while the
 * box runs. ApplyPlacement centres the popup horizontally on its target, or else on the owner
 * scene's window.
 */
#include "scene/controls/TvgMessagePopup.h"

#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgLabel.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/shapes/TvgImage.h"
#include "scene/visual/TvgCustomScene.h"
#include "scene/visual/TvgLayout.h"

namespace scene {

namespace {

// Sets the order in which buttons are checked and made.
constexpr TvgMessageButton kAllButtons[] = { vgButtonYes,     vgButtonNo,       vgButtonOK,     vgButtonCancel,
                                             vgButtonAbort,   vgButtonRetry,    vgButtonIgnore, vgButtonAll,
                                             vgButtonNoToAll, vgButtonYesToAll, vgButtonHelp };
constexpr float kIconSize = 64;

const char16_t* IconStyleName(TvgMessageType type) {
  switch (type) {
    case vgMessageWarning: return u"iconwarning";
    case vgMessageError: return u"iconerror";
    case vgMessageInformation: return u"iconinformation";
    case vgMessageConfirmation: return u"iconconfirmation";
    // vgMessageCustom has no icon style; the control gets an empty resource name.
    default: return u"";
  }
}

// Keeps a visual object disabled while it lives, then gives it back the state it had.
class TDisabledWhile {
 public:
  explicit TDisabledWhile(TvgVisualObject* object) : m_object(object) {
    if (!object) return;
    m_wasEnabled = object->GetEnabled();
    object->SetEnabled(false);
  }
  // Not copyable: two copies would each restore the state.
  TDisabledWhile(const TDisabledWhile&) = delete;
  TDisabledWhile& operator=(const TDisabledWhile&) = delete;
  ~TDisabledWhile() {
    // Held weakly, so an object that was freed, or is being destroyed, while the guard lived is
    // not touched.
    if (TvgVisualObject* object = m_object.Get(); object && !object->IsDestroying()) object->SetEnabled(m_wasEnabled);
  }

 private:
  TWeakRef<TvgVisualObject> m_object;
  bool m_wasEnabled { true };
};

void SetPadding(TvgVisualObject& object, float left, float top, float right, float bottom) {
  object.GetPadding()->SetRect({ left, top, right, bottom });
}

TvgVisualObject* AddIcon(TvgMessagePopup& popup, TvgMessageType type, TvgBitmap* bitmap) {
  TvgVisualObject* icon = nullptr;
  if (bitmap) {
    auto* image = new TvgImage(&popup);
    image->SetBitmap(bitmap);
    icon = image;
  } else {
    auto* control = new TvgControl(&popup);
    control->SetResource(IconStyleName(type));
    icon = control;
  }
  icon->SetBounds(30, 10, kIconSize, kIconSize);
  icon->SetHitTest(false);
  popup.AddObject(icon);
  return icon;
}

TvgLabel* AddLabel(TvgMessagePopup& popup, const UnicodeString& text, TvgAlign align, float height, float left) {
  auto* label = new TvgLabel(&popup);
  label->SetAlign(align);
  label->SetHeight(height);
  label->SetText(text);
  label->SetTextAlign(vgTextAlignNear);
  // Only the top-aligned title gets top padding.
  label->GetPadding()->SetRect({ left, align == vaTop ? 10.0f : 0.0f, 30, 0 });
  popup.AddObject(label);
  return label;
}

// Enter presses the default button, Escape the cancel button.
void AddButtons(TvgMessagePopup& popup, TvgMessageButtons buttons) {
  auto* row = new TvgLayout(&popup);
  row->SetAlign(vaBottom);
  row->SetHeight(20);
  SetPadding(*row, 30, 0, 30, 30);
  popup.AddObject(row);
  // {Yes, No} makes Yes the default and No the cancel button. {Abort, Retry, Ignore} makes Retry
  // the default, and since OK is not in that set, no button is marked cancel.
  const TvgMessageButton defaultButton = buttons.Contains(vgButtonOK)    ? vgButtonOK
                                         : buttons.Contains(vgButtonYes) ? vgButtonYes
                                                                         : vgButtonRetry;
  const TvgMessageButton cancelButton = buttons.Contains(vgButtonCancel) ? vgButtonCancel
                                        : buttons.Contains(vgButtonNo)   ? vgButtonNo
                                                                         : vgButtonOK;
  for (TvgMessageButton kind : kAllButtons) {
    if (!buttons.Contains(kind)) continue;
    auto* button = new TvgButton(&popup);
    button->SetAlign(vaRight);
    button->GetPosition()->SetX(1000);
    SetPadding(*button, 7, 0, 0, 0);
    button->SetText(MessageButtonCaption(kind));
    button->SetModalResult(MessageButtonResult(kind));
    button->SetDefault(kind == defaultButton);
    button->SetCancel(kind == cancelButton);
    row->AddObject(button);
  }
}

}  // namespace

const char16_t* MessageButtonCaption(TvgMessageButton button) {
  static const char16_t* const captions[] = { u"Yes",    u"No",  u"OK",      u"Cancel",   u"Abort", u"Retry",
                                              u"Ignore", u"All", u"NoToAll", u"YesToAll", u"Help" };
  // Indexed by enum value, so both tables keep the enum's order.
  return captions[button];
}

TModalResult MessageButtonResult(TvgMessageButton button) {
  // Help's result is 0, which MessagePopup treats as not ending the popup.
  static const TModalResult results[] = { 6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 0 };
  return results[button];
}

TvgMessagePopup::TvgMessagePopup(TComponent* owner) : TvgPopup(owner) {
  SetDragWithParent(true);
  SetStaysOpen(true);
}

void TvgMessagePopup::ApplyPlacement() {
  if (TvgVisualObject* target = GetPlacementTarget()) {
    // A 300-wide target under the 500-wide popup gives an offset of -100.
    SetHorizontalOffset((target->GetWidth() - GetWidth()) / 2);
  } else if (TvgCustomScene* owner = m_ownerScene.Get(); owner && owner->HandleAllocated()) {
    // Without a target, the rectangle starts at the scene's screen origin and the offset centres
    // the popup on the scene's width.
    const TvgPoint origin = owner->LocalToScreen({ 0, 0 });
    GetPlacementRectangle()->SetRect({ origin.X, origin.Y, origin.X + GetWidth(), origin.Y });
    SetHorizontalOffset((float(owner->GetWidth()) - GetWidth()) / 2);
  }
  TvgPopup::ApplyPlacement();
}

TModalResult TvgMessagePopup::PopupModal() {
  TvgVisualObject* root = GetScene() ? AsVisual(GetScene()->GetRoot()) : nullptr;
  // The popup's own root is never disabled, or the popup could take no input. This guard nests
  // inside MessagePopup's, and guards restore in reverse order, so the outer one puts back the
  // state it first saw.
  const TDisabledWhile disabled(root != this ? root : nullptr);
  return TvgPopup::PopupModal();
}

TModalResult MessagePopup(const UnicodeString& caption, const UnicodeString& message, TvgMessageType type,
                          TvgMessageButtons buttons, TvgCustomScene* ownerScene, TvgVisualObject* target,
                          TvgBitmap* bitmap, TvgResources* style) {
  const TDisabledWhile disabled(ownerScene ? AsVisual(ownerScene->GetRoot()) : nullptr);
  // A popup that no button can end would only go with Escape: offer OK too.
  bool endable = false;
  for (TvgMessageButton kind : kAllButtons)
    endable = endable || (buttons.Contains(kind) && MessageButtonResult(kind) != 0);
  // So a set holding only Help still gets a button that ends the popup.
  if (!endable) buttons.Include(vgButtonOK);

  // Held weakly: Free runs only if the popup still exists after the modal run.
  const TWeakRef<TvgMessagePopup> popup(new TvgMessagePopup(ownerScene ? ownerScene->GetOwner() : nullptr));
  popup->SetOwnerScene(ownerScene);
  popup->SetBounds(0, 0, 500, 150);
  if (!style && ownerScene) style = dynamic_cast<TvgResources*>(ownerScene->GetStyle());
  popup->SetStyle(style);
  popup->SetPlacementTarget(target);
  if (target) {
    const TvgMatrix m = target->GetAbsoluteMatrix();
    // The diagonal of the target's absolute matrix gives the popup the target's zoom.
    popup->GetScale()->SetPoint({ m.m11, m.m22 });
  }
  // The style is applied before any child is added.
  popup->UpdateResource();
  const TvgVisualObject* icon = AddIcon(*popup.Get(), type, bitmap);
  // With the icon 64 wide at x 30, the text starts at 30 + 64 + 10 = 104.
  const float left = 30 + icon->GetWidth() + 10;
  TvgLabel* title = AddLabel(*popup.Get(), caption, vaTop, 30, left);
  title->GetFont()->SetSize(title->GetFont()->GetSize() * 1.4f);
  AddLabel(*popup.Get(), message, vaClient, 50, left);
  AddButtons(*popup.Get(), buttons);
  const TModalResult result = popup->PopupModal();
  if (popup) popup->Free();
  return result;
}

void DeclareMessagePopupClasses(TClassRegistry& registry) {
  registry.Enum<TvgMessageType>(u"TvgMessageType", { u"vgMessageWarning", u"vgMessageError", u"vgMessageInformation",
                                                     u"vgMessageConfirmation", u"vgMessageCustom" });
  using M = TvgMessagePopup;
  registry.Class<M, TvgPopup>(u"TvgMessagePopup")
      .Prop(u"StaysOpen", &M::GetStaysOpen, &M::SetStaysOpen)
      .Default(true)
      .Prop(u"DragWithParent", &M::GetDragWithParent, &M::SetDragWithParent)
      .Default(true);
}

}  // namespace scene
