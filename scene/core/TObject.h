#pragma once

#include <memory>
#include <vector>

#include "platform/base/UnicodeText.h"

namespace scene {

using platform::UnicodeString;

class TObject;
class TClassInfo;

// Something that points to an object it does not own and must forget it when
// that object goes away (weak references, resource holders, components).
class IFreeNotify {
 public:
  virtual void FreeNotify(TObject* dying) = 0;

 protected:
  ~IFreeNotify() = default;
};

// Root of every class the toolkit streams, binds or refers to by identity.
class TObject {
 public:
  TObject();
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();

  // The class as declared in the class registry; nullptr when undeclared.
  const TClassInfo* ClassInfo() const;
  // The declared class name; empty when the class was never declared.
  UnicodeString ClassName() const;

  // Destruction notices: each listener is told once, in the order added, and
  // may add or remove listeners (its own or others') while being told.
  // Adding is refused (false) once the object is being destroyed. Adding and
  // removing cost the same however many listeners an object has (a menu
  // item's parent is watched by every sub-item, a scene by many guards).
  bool AddFreeNotify(IFreeNotify* listener);
  void RemoveFreeNotify(IFreeNotify* listener);

 protected:
  // Tells every listener now; derived destructors call it early so that
  // listeners still see the derived part. Safe to call more than once.
  void NotifyFreeListeners();

 private:
  class FreeNotifyList;
  std::unique_ptr<FreeNotifyList> m_freeNotifies;
  bool m_dying { false };
};

}  // namespace scene
