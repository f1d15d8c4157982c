/*
 * Shows a one-line tooltip in a borderless popup owned by the scene's window. ActivateHint sets
 * the label's text, sizes the window to the text, keeps it on screen, then creates the handle and
 * shows it. A press, move or hide over it goes to GiveUp. If the owner still holds this window,
 * GiveUp lets the owner cancel it; otherwise the window releases itself. ReleaseHint hides the
 * window and frees it later, only on its first call.
 */
#include "scene/controls/TvgHintWindow.h"

#include <algorithm>
#include <cmath>

#include "platform/window/WindowSystem.h"
#include "scene/controls/ControlTypes.h"
#include "scene/controls/TvgLabel.h"
#include "scene/visual/FreeLater.h"

namespace scene {

namespace {

// Below the pointer's arrow, as desktops place tooltips.
constexpr int kBelowPointer = 20;
// The gap between the tooltip's bottom and the pointer when it is flipped above.
constexpr int kAbovePointer = 4;
// Extra width added to the measured text.
constexpr float kTextRoom = 12;
constexpr int kHeight = 20;
constexpr int kMaxWidth = 600;

}  // namespace

TvgHintWindow::TvgHintWindow(TvgCustomScene& owner)
    : TvgCustomScene(nullptr), m_owner(&owner), m_label(new TvgLabel(this)) {
  SetTransparency(true);
  SetStyle(owner.GetStyle());
  m_label->SetResource(u"tooltipstyle");
  m_label->SetWordWrap(false);
  m_label->SetTextAlign(vgTextAlignNear);
  m_label->SetHitTest(false);
  AddObject(m_label);
}

const UnicodeString& TvgHintWindow::GetHintText() const { return m_label->GetText(); }

void TvgHintWindow::ActivateHint(std::u16string_view text, platform::IntPoint pointer) {
  TvgCustomScene* owner = m_owner.Get();
  if (!owner || !owner->GetWindow()) return;
  platform::WindowSystem& system = owner->GetWindow()->System();
  m_label->SetText(UnicodeString(text));
  // Width is the text width plus room, rounded up and clamped to 1..600: text 100.3 wide gives
  // ceil(112.3) = 113.
  const int width = std::clamp(int(std::ceil(TextWidthOf(text, m_label->GetFont()) + kTextRoom)), 1, kMaxWidth);
  // Kept on the screen: pushed left from the right edge, and above the pointer
  // when there is no room below it.
  const platform::IntRect screen = system.ScreenBounds();
  // Screen 0..1920, width 300, pointer at 1800: min(1800, 1620) = 1620, so the right edge stays on
  // screen.
  const int left = std::max(screen.left, std::min(pointer.x, screen.right - width));
  int top = pointer.y + kBelowPointer;
  // Pointer y 1070 on a screen ending at 1080: 1090 + 20 overflows, so top becomes 1070 - 20 - 4 =
  // 1046.
  if (top + kHeight > screen.bottom) top = pointer.y - kHeight - kAbovePointer;
  top = std::max(top, screen.top);
  SetBounds(left, top, width, kHeight);
  platform::WindowOptions options;
  options.borderless = true;
  options.popup = true;
  options.owner = owner->GetWindow()->Id();
  options.takesFocus = false;
  CreateHandle(system, options);
  m_label->UpdateResource();
  Show();
}

void TvgHintWindow::ReleaseHint() {
  // The exchange makes a second release a no-op, so a cancel from the owner and a direct release
  // cannot free the window twice.
  if (std::exchange(m_released, true)) return;
  Hide();
  FreeLater(this);
}

void TvgHintWindow::GiveUp() {
  // The owner forgets the tooltip and releases it.
  if (TvgCustomScene* owner = m_owner.Get(); owner && owner->GetHintWindow() == this) owner->CancelHint();
  else ReleaseHint();
}

void TvgHintWindow::WindowMouseDown(TMouseButton, TShiftState, int, int) { GiveUp(); }
void TvgHintWindow::WindowMouseMove(TShiftState, int, int) { GiveUp(); }

void TvgHintWindow::WindowShowChanged(bool shown) {
  TvgCustomScene::WindowShowChanged(shown);
  if (!shown) GiveUp();
}

IvgHintWindow* MakeHintWindow(TvgCustomScene& scene) { return new TvgHintWindow(scene); }

}  // namespace scene
