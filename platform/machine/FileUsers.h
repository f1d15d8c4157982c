#pragma once

namespace platform {

// Whether any process has the file that `fd` refers to open or mapped, apart
// from `fd` itself. Only the processes whose /proc entries can be read are
// seen: those of the user.
bool FileUsedElsewhere(int fd);

}  // namespace platform
