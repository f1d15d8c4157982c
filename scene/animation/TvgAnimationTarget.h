#pragma once

#include <optional>

#include "scene/core/ClassRegistry.h"
#include "scene/core/Colors.h"
#include "scene/core/TWeakRef.h"

namespace scene {

class TvgObject;

// Where a property animation writes: the object that a dotted path leads to
// from the animation's parent, and the path's last segment, the property
// looked up on that object at each access. The object is held weakly, so a
// path through "Parent." never leads to an object that is gone.
class TvgAnimationTarget {
 public:
  // Walks path from parent: each segment but the last that names an object
  // property moves to that property's object; a segment naming none is
  // dropped; an empty object property leaves no target.
  void Resolve(TvgObject* parent, const UnicodeString& path);

  TPersistent* GetObject() const { return m_object.Get(); }
  const UnicodeString& GetPropertyName() const { return m_propertyName; }

  // Colours live in string properties (as colour text) or integer ones.
  std::optional<TvgColor> GetColor() const;
  // The colour as text: a string property's own text, else the number's.
  std::optional<UnicodeString> GetColorText() const;
  void SetColor(TvgColor color) const;
  std::optional<float> GetFloat() const;
  void SetFloat(float value) const;
  // The object held by an object property.
  TPersistent* GetPropertyObject() const;

 private:
  const TPropInfo* FindProperty() const;

  TWeakRef<TPersistent> m_object;
  UnicodeString m_propertyName;
};

}  // namespace scene
