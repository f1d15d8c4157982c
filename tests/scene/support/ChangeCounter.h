#pragma once

#include "scene/core/TEvent.h"
#include "scene/core/TObject.h"

namespace testing_support {

// Counts the OnChange calls of the objects it watches and keeps the last sender.
class ChangeCounter : public scene::TObject {
 public:
  int count { 0 };
  scene::TObject* lastSender { nullptr };
  void Changed(scene::TObject* sender) { ++count, lastSender = sender; }
  scene::TNotifyEvent Handler() { return scene::TNotifyEvent::Bind<&ChangeCounter::Changed>(this); }
};

}  // namespace testing_support
