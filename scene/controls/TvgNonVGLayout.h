#pragma once

#include <memory>

#include "scene/core/ClassRegistry.h"
#include "scene/core/TWeakRef.h"
#include "scene/visual/TControl.h"
#include "scene/visual/TvgLayout.h"

namespace scene {

class TvgTimer;

// Keeps a control of the window layer (NonVGControl) over its own rectangle:
// placed there at every realignment, shown while the layout and all its
// parents are visible, hidden within 100 ms of one of them hiding.
class TvgNonVGLayout : public TvgLayout {
 public:
  explicit TvgNonVGLayout(TComponent* owner);
  ~TvgNonVGLayout() override;

  TControl* GetNonVGControl() const { return m_nonVGControl.Get(); }
  void SetNonVGControl(TControl* value);

  bool CheckParentVisible() override;
  void Realign() override;
  // A move or resize of the layout or of any parent moves the control along.
  void RecalcAbsolute() override;
  void SetWidth(float value) override;
  void SetHeight(float value) override;
  // Being painted means being shown: the control shows with it.
  void Paint() override;

 private:
  void DoVisibleTimer(TObject* sender) { CheckParentVisible(); }
  void PlaceControl();

  TWeakRef<TControl> m_nonVGControl;
  std::unique_ptr<TvgTimer> m_visibleTimer;
};

void DeclareNonVGLayoutClass(TClassRegistry& registry);

}  // namespace scene
