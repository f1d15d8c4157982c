#pragma once

#include <string_view>

#include "scene/core/AnimationTypes.h"
#include "scene/core/TEvent.h"
#include "scene/core/TvgObject.h"

namespace scene {

// Advances a time value and, at each step, lets a subclass write the eased
// value into a property of its parent. Runs on the animation clock while its
// tree is in a scene; without a scene (or in design mode) a start applies the
// end state at once.
class TvgAnimation : public TvgObject, public IvgAnimation {
 public:
  explicit TvgAnimation(TComponent* owner);
  ~TvgAnimation() override;

  TvgAnimationType GetAnimationType() const { return m_animationType; }
  void SetAnimationType(TvgAnimationType value) { m_animationType = value; }
  bool GetAutoReverse() const { return m_autoReverse; }
  void SetAutoReverse(bool value) { m_autoReverse = value; }
  bool GetEnabled() const { return m_enabled; }
  // Starts or stops, except while loading or in design mode.
  void SetEnabled(bool value);
  float GetDelay() const { return m_delay; }
  void SetDelay(float value) { m_delay = value; }
  float GetDuration() const { return m_duration; }
  void SetDuration(float value) { m_duration = value; }
  TvgInterpolationType GetInterpolation() const { return m_interpolation; }
  void SetInterpolation(TvgInterpolationType value) { m_interpolation = value; }
  bool GetInverse() const { return m_inverse; }
  void SetInverse(bool value) { m_inverse = value; }
  bool GetHideOnFinish() const { return m_hideOnFinish; }
  void SetHideOnFinish(bool value) { m_hideOnFinish = value; }
  bool GetLoop() const { return m_loop; }
  void SetLoop(bool value) { m_loop = value; }
  const UnicodeString& GetTrigger() const { return m_trigger; }
  void SetTrigger(const UnicodeString& value) { m_trigger = value; }
  // Raised when the animation ends; the handler may free the animation.
  const TNotifyEvent& GetOnFinish() const { return m_onFinish; }
  void SetOnFinish(const TNotifyEvent& value) { m_onFinish = value; }

  float GetCurrentTime() const { return m_currentTime; }
  float GetDelayTime() const { return m_delayTime; }
  bool GetRunning() const override { return m_running; }
  bool HasTrigger() const override { return !m_trigger.empty(); }

  // A start while running restarts from the start value.
  void Start() override;
  // Applies the end value and ends; ignored unless running.
  void Stop() override;
  // Ends where it is, without writing a value; ignored unless running.
  virtual void StopAtCurrent();
  // Starts when trigger occurs in the Trigger condition ("IsMouseOver=true;
  // IsPressed=false") and every condition that names an enumerated property
  // of instance holds.
  void StartTrigger(TvgObject* instance, std::u16string_view trigger) override;
  // One clock step of deltaTime seconds; time is the clock's reading.
  void ProcessTick(double time, double deltaTime);
  // The eased progress, 0 at the start and 1 at the end (beyond both for the
  // overshooting curves); 0 while a delay runs.
  float NormalizedTime() const;

  void Loaded() override;
  IvgAnimation* AsAnimation() override { return this; }

 protected:
  // Writes the value for NormalizedTime into the animated property.
  virtual void ProcessAnimation() {}
  bool InDesignMode();

 private:
  friend class TvgAniThread;
  bool ParentHidden();
  void LeaveClock();
  void FinishAtOnce();
  // ProcessAnimation, which may run handlers (a cross-fade stops its
  // siblings); false when one of them freed this animation.
  bool ApplyFrame();
  // Raises OnFinish: the last thing any path does with the animation.
  void Finished();

  TvgAnimationType m_animationType { TvgAnimationType::vgAnimationIn };
  bool m_autoReverse { false };
  bool m_enabled { false };
  float m_delay { 0 };
  float m_duration { 0.2f };
  TvgInterpolationType m_interpolation { TvgInterpolationType::vgInterpolationLinear };
  bool m_inverse { false };
  bool m_hideOnFinish { false };
  bool m_loop { false };
  UnicodeString m_trigger;
  TNotifyEvent m_onFinish;

  float m_currentTime { 0 };
  float m_delayTime { 0 };
  bool m_running { false };
  bool m_applyingEndState { false };  // the one frame of an immediate end
  bool m_inClock { false };           // in the current clock's running list
};

}  // namespace scene
