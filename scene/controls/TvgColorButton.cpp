/*
 * Keeps a colour as a string, shows it in the style's "fill" shape, and on a click opens a colour
 * dialog made by a process-wide factory. ApplyStyle looks up the fill part and FreeStyle drops it,
 * so ShowColor paints only while a style is applied. Click runs the dialog from the current colour
 * between OnDialogShowing and OnDialogClosing, and stores a confirmed choice through SetColor.
 */
#include "scene/controls/TvgColorButton.h"

#include "platform/base/Numbers.h"
#include "platform/base/UnicodeText.h"
#include "platform/window/WindowSystem.h"
#include "scene/shapes/TvgShape.h"

namespace scene {

namespace {

TvgColorDialogFactory& DialogFactory() {
  // A function-local static exists from its first use, whichever of the setter, the getter or
  // Click comes first; it starts empty, and Click then opens nothing.
  static TvgColorDialogFactory factory;
  return factory;
}

TvgPoint PointerPosition() {
  auto* system = platform::WindowSystem::Current();
  // With no current window system the pointer counts as (0, 0).
  const platform::IntPoint cursor = system ? system->CursorPos() : platform::IntPoint {};
  return { float(cursor.x), float(cursor.y) };
}

}  // namespace

void SetColorDialogFactory(TvgColorDialogFactory factory) { DialogFactory() = std::move(factory); }

const TvgColorDialogFactory& GetColorDialogFactory() { return DialogFactory(); }

TvgColorButton::TvgColorButton(TComponent* owner) : TvgCustomButton(owner) { SetAutoTranslate(false); }

void TvgColorButton::SetColor(const UnicodeString& value) {
  m_color = value;
  ShowColor();
  if (!IsLoading()) m_onChange(this);
}

void TvgColorButton::ShowColor() {
  if (TvgShape* fill = m_fill.Get()) fill->GetFill()->SetSolidColor(vgStrToColor(m_color));
}

void TvgColorButton::ApplyStyle() {
  // Styling may run handlers that free the button; the weak reference tells afterwards.
  const TWeakRef<TvgColorButton> self(this);
  TvgCustomButton::ApplyStyle();
  if (!self) return;
  m_fill = dynamic_cast<TvgShape*>(FindResource(u"fill"));
  ShowColor();
}

void TvgColorButton::FreeStyle() {
  m_fill = nullptr;
  TvgCustomButton::FreeStyle();
}

TvgPoint TvgColorButton::DialogPosition() {
  IvgScene* scene = GetScene();
  if (!scene) return PointerPosition();
  // The point lies 10 left of the left edge and 10 above the bottom, in local terms; it is mapped
  // to absolute and then screen coordinates and rounded to whole pixels.
  const TvgPoint screen = scene->LocalToScreen(LocalToAbsolute({ -10, GetHeight() - 10 }));
  return { float(platform::Round(screen.X)), float(platform::Round(screen.Y)) };
}

// The dialog runs modally: any handler, or the dialog itself, may free the
// button, so it is looked at again after each step.
void TvgColorButton::Click() {
  const TWeakRef<TvgColorButton> self(this);
  TvgCustomButton::Click();
  if (!self || !DialogFactory()) return;
  std::unique_ptr<IvgColorDialog> dialog = DialogFactory()(m_useStandardDialog);
  if (!dialog) return;
  const bool standard = m_useStandardDialog;
  // Only the brush dialog is placed; the standard one is handed the origin.
  const TvgPoint at = standard ? TvgPoint {} : DialogPosition();
  TvgColor color = vgStrToColor(m_color);
  if (standard) color &= 0x00FFFFFF;
  m_onDialogShowing(this, dialog->GetDialogComponent());
  if (!self) return;
  const bool confirmed = dialog->Execute(color, at);
  if (!self) return;
  if (confirmed) {
    if (standard) color |= 0xFF000000;
    SetColor(platform::Utf8ToUtf16(vgColorToStr(color)));
    if (!self) return;
  }
  m_onDialogClosing(this);
}

}  // namespace scene
