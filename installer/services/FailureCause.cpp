/*
 * Sorts an errno value into the causes a user can be advised on; zero means no failure, and
 * unlisted errors become Other.
 */
#include "installer/services/FailureCause.h"

#include <cerrno>

namespace installer {

FailureCause CauseOfErrno(int error) {
  switch (error) {
    case 0: return FailureCause::None;
    case ENOSPC:
    case EDQUOT: return FailureCause::DiskFull;
    case EACCES:
    case EPERM: return FailureCause::AccessDenied;
    case EROFS: return FailureCause::ReadOnlyDisk;
    default: return FailureCause::Other;
  }
}

}  // namespace installer
