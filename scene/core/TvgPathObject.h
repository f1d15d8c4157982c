#pragma once

#include <memory>

#include "scene/core/TvgObject.h"
#include "scene/core/TvgPathData.h"

namespace scene {

// A named path resource: paths elsewhere bind to it by its ResourceName and
// draw its Path instead of their own.
class TvgPathObject : public TvgObject {
 public:
  explicit TvgPathObject(TComponent* owner);
  ~TvgPathObject() override;

  TvgPathData* GetPath() const { return m_path.get(); }
  // Copies value into the owned path.
  void SetPath(TvgPathData* value) { m_path->Assign(value); }
  // A first name also becomes the ResourceName while that is empty.
  void SetName(const UnicodeString& name) override;

 private:
  std::unique_ptr<TvgPathData> m_path { std::make_unique<TvgPathData>() };
};

// Declares and registers TvgPathObject (toolkit start-up).
void RegisterPathObjectClasses();

}  // namespace scene
