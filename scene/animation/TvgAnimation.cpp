/*
 * Runs an animation's life. Start sets the time to 0 (or to the duration when Inverse), writes the
 * first frame and joins the shared clock. Each ProcessTick then uses up the delay, moves the time,
 * handles the ends for loop and reverse, and writes a frame. Stop and FinishAtOnce write the end
 * frame, while StopAtCurrent writes none, and each ends by raising OnFinish. Every frame goes
 * through ApplyFrame, which reports whether the animation survived its handlers.
 */
#include "scene/animation/TvgAnimation.h"

#include <cmath>

#include "platform/base/UnicodeText.h"
#include "scene/animation/Easing.h"
#include "scene/animation/TvgAniThread.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TWeakRef.h"
#include "scene/core/Utilities.h"

namespace scene {

namespace {

// Shorter durations end at once: a frame could not show them anyway.
constexpr float kShortestDuration = 0.001f;

}  // namespace

TvgAnimation::TvgAnimation(TComponent* owner) : TvgObject(owner) {}

TvgAnimation::~TvgAnimation() { LeaveClock(); }

void TvgAnimation::SetEnabled(bool value) {
  if (m_enabled == value) return;
  m_enabled = value;
  if (IsLoading() || InDesignMode()) return;
  if (value) Start();
  else Stop();
}

bool TvgAnimation::InDesignMode() {
  IvgScene* scene = GetScene();
  return scene && scene->GetDesignTime();
}

// Read through the registry: visual objects build on animations (the caret
// is one), so this library cannot name their class.
bool TvgAnimation::ParentHidden() {
  TvgObject* parent = GetParent();
  if (!parent || !parent->IsVisual()) return false;
  const TPropInfo* visible = GetPropInfo(*parent, u"Visible");
  return visible && visible->Kind() == TPropKind::Boolean && visible->GetOrd(*parent) == 0;
}

void TvgAnimation::LeaveClock() {
  if (!m_inClock) return;
  if (TvgAniThread* clock = GetAniThread()) clock->Remove(this);
}

bool TvgAnimation::ApplyFrame() {
  // If this returns false, ProcessAnimation freed this object, and callers must return without
  // touching any member.
  const TWeakRef<TvgAnimation> self(this);
  ProcessAnimation();
  return bool(self);
}

void TvgAnimation::Finished() {
  // The handler is copied before the call, so it runs from a local even if it frees the animation
  // that held it.
  const TNotifyEvent handler = m_onFinish;
  handler(this);
}

void TvgAnimation::Start() {
  if (ParentHidden()) return;
  // The negated comparison also catches a NaN duration. Worked: a duration of 0.0005 s ends at
  // once with the end frame, as does a start without a scene.
  if (!(std::abs(m_duration) >= kShortestDuration) || !GetScene() || InDesignMode()) {
    FinishAtOnce();
    return;
  }
  m_delayTime = m_delay;
  m_running = true;
  m_currentTime = m_inverse ? m_duration : 0;
  if (!ApplyFrame()) return;
  EnsureAniThread().Add(this);
  m_enabled = true;
}

void TvgAnimation::FinishAtOnce() {
  LeaveClock();
  m_delayTime = 0;
  m_running = true;
  // While this frame is written, NormalizedTime yields the eased end: 1, or 0 when Inverse.
  m_applyingEndState = true;
  if (!ApplyFrame()) return;
  m_applyingEndState = false;
  m_running = false;
  m_currentTime = 0;
  m_enabled = false;
  Finished();
}

void TvgAnimation::Stop() {
  if (!m_running) return;
  LeaveClock();
  m_currentTime = m_inverse ? 0 : m_duration;
  if (!ApplyFrame()) return;
  m_running = false;
  m_enabled = false;
  Finished();
}

void TvgAnimation::StopAtCurrent() {
  if (!m_running) return;
  LeaveClock();
  m_currentTime = m_inverse ? 0 : m_duration;
  m_running = false;
  m_enabled = false;
  Finished();
}

void TvgAnimation::ProcessTick(double, double deltaTime) {
  if (InDesignMode() || IsDestroying()) return;
  if (ParentHidden()) {
    Stop();
    return;
  }
  if (!m_running) return;
  if (m_delayTime > 0) {
    // Worked: a 0.05 delay with 0.033 s ticks leaves 0.017, then -0.016. Time moves only on the
    // third tick, and the overshoot is not carried into it.
    m_delayTime = float(m_delayTime - deltaTime);
    return;
  }
  m_currentTime = float(m_inverse ? m_currentTime - deltaTime : m_currentTime + deltaTime);
  // Worked: a duration of 0.2 at 0.19 plus 0.033 clamps to 0.2. A loop without AutoReverse wraps
  // to the other end; with AutoReverse it flips direction.
  if (m_currentTime >= m_duration) {
    m_currentTime = m_duration;
    if (!m_loop) m_running = false;
    else if (m_autoReverse) m_inverse = true;
    else m_currentTime = 0;
  } else if (m_currentTime <= 0) {
    m_currentTime = 0;
    if (!m_loop) m_running = false;
    else if (m_autoReverse) m_inverse = false;
    else m_currentTime = m_duration;
  }
  // The last frame is written before leaving the clock, and OnFinish is raised only while in a
  // scene.
  if (!ApplyFrame() || m_running) return;
  LeaveClock();
  if (GetScene()) Finished();
}

float TvgAnimation::NormalizedTime() const {
  if (m_applyingEndState) return float(vgEase(m_interpolation, m_animationType, m_inverse ? 0 : 1, 1));
  if (!(m_duration > 0) || m_delayTime > 0) return 0;
  return float(vgEase(m_interpolation, m_animationType, m_currentTime, m_duration));
}

void TvgAnimation::StartTrigger(TvgObject* instance, std::u16string_view trigger) {
  if (m_trigger.empty() || !instance) return;
  if (platform::AsciiLowerCase(m_trigger).find(platform::AsciiLowerCase(trigger)) == UnicodeString::npos) return;
  bool lastMet = false;
  UnicodeString conditions = m_trigger;
  while (!conditions.empty()) {
    UnicodeString condition = WideGetToken(conditions, u";", u"");
    const UnicodeString name = WideGetToken(condition, u"=", u"");
    const TPropInfo* prop = GetPropInfo(*instance, name);
    if (!prop || (prop->Kind() != TPropKind::Boolean && prop->Kind() != TPropKind::Enumeration)) continue;
    // One failing condition cancels the start. Starting needs at least one condition checked, with
    // all checked conditions met.
    if (!platform::SameText(prop->GetEnumName(*instance), condition)) return;
    lastMet = true;
  }
  if (lastMet) Start();
}

void TvgAnimation::Loaded() {
  TvgObject::Loaded();
  if (m_enabled && !InDesignMode()) Start();
}

}  // namespace scene
