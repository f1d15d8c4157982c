/*
 * Assign hands a non-null source to source->AssignTo(this), and the default AssignTo turns back to
 * dest->AssignError(this), so a pair that neither class handles ends in EConvertError naming both
 * classes.
 */
#include "scene/core/TPersistent.h"

#include "platform/base/Exceptions.h"

namespace scene {

void TPersistent::Assign(const TPersistent* source) {
  if (source) {
    source->AssignTo(this);
    return;
  }
  AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) const { dest->AssignError(this); }

void TPersistent::DefineProperties(TFiler&) {}

void TPersistent::AssignError(const TPersistent* source) const {
  const std::string from = source ? platform::Utf16ToUtf8(source->ClassName()) : "nil";
  throw platform::EConvertError("Cannot assign a " + from + " to a " + platform::Utf16ToUtf8(ClassName()));
}

}  // namespace scene
