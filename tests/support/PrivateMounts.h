#pragma once

// File systems that one command of a test mounts for itself: a small or full
// disk, a read-only one. The tests run as root, whose mounts the whole machine
// would see; these live in a user and mount namespace of the command's own and
// go with it.

#include <cstdlib>
#include <string>

namespace testing_support {

// `text` as one word of the shell.
inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Whether this machine lets a command have a mount namespace of its own.
inline bool CanMountPrivately() { return std::system("unshare -Urm true >/dev/null 2>&1") == 0; }

// A shell prefix (as RunTool takes one): the command after it runs in a user
// and mount namespace of its own, once the shell commands of `setup` (which
// mount there) have succeeded.
inline std::string InPrivateMounts(const std::string& setup) {
  return "unshare -Urm sh -c " + Quoted(setup + " && exec \"$@\"") + " sh";
}

// Shell commands for InPrivateMounts: a small file system at `folder`, filled
// up, so that the next write there finds the disk full.
inline std::string MountFullDisk(const std::string& folder) {
  return "mount -t tmpfs -o size=16k none " + Quoted(folder) + " && { yes >" + Quoted(folder + "/filler") +
         " 2>/dev/null || true; }";
}

}  // namespace testing_support
