#pragma once

#include <cstdint>
#include <string_view>

#include "scene/core/AnimationTypes.h"
#include "scene/core/Colors.h"
#include "scene/core/TvgObject.h"

namespace scene {

// A filter on the rendering of its parent visual object: the parent renders
// itself into a bitmap larger than itself by the effect's margins, the effect
// works on the pixels, and the picture is drawn under the object, over it, or
// instead of it. An effect whose parent is not visual does nothing.
class TvgEffect : public TvgObject, public IvgEffect {
 public:
  explicit TvgEffect(TComponent* owner);

  const UnicodeString& GetTrigger() const { return m_trigger; }
  void SetTrigger(const UnicodeString& value);
  bool GetEnabled() const override { return m_enabled; }
  void SetEnabled(bool value);

  // ---- IvgEffect ----
  bool HasTrigger() const override { return !m_trigger.empty(); }
  bool DisablesPaint() const override { return m_disablePaint; }
  bool PaintsAfter() const override { return m_afterPaint; }
  // Evaluates Trigger for instance when trigger occurs in it: the last
  // condition naming an enumerated property of instance decides Enabled.
  void ApplyTrigger(TvgObject* instance, std::u16string_view trigger) override;
  TvgRect GetRect(const TvgRect& rect) override { return rect; }
  TvgPoint GetOffset() override { return {}; }
  void ProcessEffect(TvgCanvas* canvas, TvgBitmap& bitmap, float scale) override {}
  int GetReach(float scale) override { return -1; }

  IvgEffect* AsEffect() override { return this; }

 protected:
  struct TFlags {
    bool DisablePaint { false };
    bool AfterPaint { false };
  };
  TvgEffect(TComponent* owner, TFlags flags);

  // Marks the parent's update area and effect picture stale and repaints the
  // area with the effect counted in, so a just disabled effect is wiped too.
  void UpdateParentEffects();
  // Stores a changed value and updates the parent; false when unchanged.
  template <class T>
  bool Change(T& field, T value) {
    if (field == value) return false;
    field = value;
    UpdateParentEffects();
    return true;
  }

 private:
  UnicodeString m_trigger;
  bool m_enabled { true };
  bool m_disablePaint { false };
  bool m_afterPaint { false };
};

// value limited to lo..hi; not a number gives lo.
float ClampSetting(float value, float lo, float hi);

// Every non-transparent pixel takes colour at its own coverage, stored straight.
void FillStraight(TvgBitmap& bitmap, TvgColor colour);

}  // namespace scene
