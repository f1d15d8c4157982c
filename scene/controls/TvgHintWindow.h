#pragma once

#include "scene/core/TWeakRef.h"
#include "scene/visual/SceneHosts.h"
#include "scene/visual/TvgCustomScene.h"

namespace scene {

class TvgLabel;

// The tooltip of a scene window: a popup window of the owner's window that
// never takes the focus, showing the hint in a label styled "tooltipstyle".
// Any press or move over it, or its owner's hiding, takes it away.
class TvgHintWindow final : public TvgCustomScene, public IvgHintWindow {
 public:
  explicit TvgHintWindow(TvgCustomScene& owner);

  void ActivateHint(std::u16string_view text, platform::IntPoint pointer) override;
  void ReleaseHint() override;
  const UnicodeString& GetHintText() const;

 private:
  void WindowMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void WindowMouseMove(TShiftState shift, int x, int y) override;
  void WindowShowChanged(bool shown) override;
  void GiveUp();

  TWeakRef<TvgCustomScene> m_owner;
  TvgLabel* m_label;
  bool m_released { false };
};

// The maker the toolkit's start-up hands to scene windows (HintWindowClass).
IvgHintWindow* MakeHintWindow(TvgCustomScene& scene);

}  // namespace scene
