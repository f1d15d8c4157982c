#pragma once

#include <typeinfo>

#include "scene/core/TEvent.h"
#include "scene/core/TObject.h"

namespace scene {

class TFiler;

// An object with published properties that streams can read and write, and
// that can copy another of a compatible class.
class TPersistent : public TObject {
 public:
  // Copies source into this object: asks source->AssignTo(this). Classes that
  // know how to copy from source override Assign and handle it themselves.
  // Throws platform::EConvertError("Cannot assign a X to a Y") when neither
  // side knows how (X is "nil" for a null source).
  virtual void Assign(const TPersistent* source);

  // Custom properties that are not published (binary data, lists, pairs of
  // values): the class declares each to the filer with its read and write
  // handlers. Nothing here.
  virtual void DefineProperties(TFiler& filer);

  // Value objects tell their one owner of each change through OnChange.
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& handler) { m_onChange = handler; }

 protected:
  // Called by Assign of the source's class when it cannot copy into dest.
  virtual void AssignTo(TPersistent* dest) const;
  // Fires OnChange with this object as sender.
  void Changed() { m_onChange(this); }

 private:
  [[noreturn]] void AssignError(const TPersistent* source) const;

  TNotifyEvent m_onChange;
};

// The source of an Assign as a T, or null. Value objects are assigned at
// every paint, mostly from an object of exactly their own class: that one is
// told by its type alone, without a walk through the class tree.
template <class T>
const T* AssignSourceAs(const TPersistent* source) {
  if (source && typeid(*source) == typeid(T)) return static_cast<const T*>(source);
  return dynamic_cast<const T*>(source);
}

}  // namespace scene
