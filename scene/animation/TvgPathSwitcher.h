#pragma once

#include "scene/animation/TvgAnimation.h"

namespace scene {

// Holds two path texts and a property name for design tools; it animates
// nothing beyond what every animation does. Its short duration makes a start
// within a scene end at the next clock tick.
class TvgPathSwitcher : public TvgAnimation {
 public:
  explicit TvgPathSwitcher(TComponent* owner);

  const UnicodeString& GetPathTrue() const { return m_pathTrue; }
  void SetPathTrue(const UnicodeString& text) { m_pathTrue = text; }
  const UnicodeString& GetPathFalse() const { return m_pathFalse; }
  void SetPathFalse(const UnicodeString& text) { m_pathFalse = text; }
  const UnicodeString& GetPropertyName() const { return m_propertyName; }
  void SetPropertyName(const UnicodeString& name) { m_propertyName = name; }

 private:
  UnicodeString m_pathTrue;
  UnicodeString m_pathFalse;
  UnicodeString m_propertyName;
};

}  // namespace scene
