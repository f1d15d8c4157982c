#pragma once

namespace installer {

// What a user can be told about why a file or archive operation failed; Other
// is a cause with no advice to give, whose detail only names it.
enum class FailureCause { None, DiskFull, AccessDenied, ReadOnlyDisk, DamagedArchive, ArchiveLibrary, Other };

FailureCause CauseOfErrno(int error);

}  // namespace installer
