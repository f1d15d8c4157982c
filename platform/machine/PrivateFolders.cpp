/*
 * Finds or makes the user's private folders (runtime or temporary folder, data folder, prefix
 * folder) and accepts an existing one only if it is a real folder the effective user owns,
 * tightening its mode to 0700 when others have access. SharedPrivateFolder keeps a shared flock on
 * such a folder while it lives, and only a holder that gets the exclusive lock removes it.
 * RunFolder deletes its uniquely named folder tree in both its destructor and its exit cleanup.
 */
#include "platform/machine/PrivateFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/base/SafeFiles.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// lstat does not follow links, so a link to someone else's folder fails the folder test.
bool IsOwnFolder(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// Makes the folder (mode 0700) or accepts an existing one that is private to the user.
bool EnsurePrivateFolder(const fs::path& path) {
  if (!MakeFolder(path, 0700) && errno != EEXIST) return false;
  // O_NOFOLLOW refuses a link at the path, and fstat checks the opened folder itself, so a swap
  // after MakeFolder cannot pass the owner check.
  const UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!folder.Valid() || ::fstat(folder.Get(), &info) != 0 || info.st_uid != ::geteuid()) return false;
  // Any group or other bits are removed, not refused: mode 0755 gives 0755 & 077 = 055, so fchmod
  // sets 0700.
  return (info.st_mode & 077) == 0 || ::fchmod(folder.Get(), 0700) == 0;
}

}  // namespace

std::optional<fs::path> PrivateTempFolder(const Environment& environment) {
  if (auto runtime = environment.Get("XDG_RUNTIME_DIR"); runtime && fs::path(*runtime).is_absolute()) {
    const fs::path folder = fs::path(*runtime) / "dbinstall";
    if (IsOwnFolder(*runtime) && EnsurePrivateFolder(folder)) return folder;
  }
  fs::path temp = environment.Get("TMPDIR").value_or("/tmp");
  // A relative TMPDIR falls back to /tmp, so euid 1000 gives "/tmp/dbinstall-1000".
  if (!temp.is_absolute()) temp = "/tmp";
  const fs::path folder = temp / ("dbinstall-" + std::to_string(::geteuid()));
  if (EnsurePrivateFolder(folder)) return folder;
  return std::nullopt;
}

std::optional<fs::path> PrivateLibraryFolder(const Environment& environment) {
  fs::path data;
  if (auto xdg = environment.Get("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) data = *xdg;
  else if (const fs::path home = environment.HomeFolder(); home.is_absolute()) data = home / ".local" / "share";
  else return std::nullopt;
  const fs::path folder = data / "dbinstall" / "system";
  // Only the last folder gets the private check; its parents just need to exist.
  if (!MakeFolderChain(data / "dbinstall") || !EnsurePrivateFolder(folder)) return std::nullopt;
  return folder;
}

fs::path PrefixPrivateFolderPath(const fs::path& prefixTempFolder) {
  return prefixTempFolder / ("dbinstall-" + std::to_string(::geteuid()));
}

std::unique_ptr<SharedPrivateFolder> SharedPrivateFolder::Open(const fs::path& path) {
  // Another run may remove the folder between its making and our lock: then it is made again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (!EnsurePrivateFolder(path)) return nullptr;
    UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // The folder was removed between making and opening it, so the next attempt makes it again.
    if (!folder.Valid()) continue;
    if (::flock(folder.Get(), LOCK_SH) != 0) return nullptr;
    // After locking, this confirms the locked folder is still the one at the path; if it is not,
    // the lock is dropped and the loop retries.
    if (FolderIsAt(folder.Get(), path))
      return std::unique_ptr<SharedPrivateFolder>(new SharedPrivateFolder(path, std::move(folder)));
  }
  return nullptr;
}

SharedPrivateFolder::SharedPrivateFolder(fs::path path, UniqueFd folder)
    : m_path(std::move(path)), m_folder(std::move(folder)), m_exitCleanup([this] { Release(); }) {}

SharedPrivateFolder::~SharedPrivateFolder() { Release(); }

void SharedPrivateFolder::Release() {
  // Both the exit cleanup and the destructor call this; the closed descriptor makes the second
  // call do nothing.
  if (!m_folder.Valid()) return;
  // Only the last holder removes it, and only when it is empty.
  if (::flock(m_folder.Get(), LOCK_EX | LOCK_NB) == 0 && FolderIsAt(m_folder.Get(), m_path)) RemoveFolder(m_path);
  // Closing the descriptor drops whichever lock is held.
  m_folder.Reset();
}

std::unique_ptr<RunFolder> RunFolder::Create(const fs::path& privateTempFolder) {
  const std::optional<fs::path> folder = MakeUniqueFolder(privateTempFolder, "run-");
  if (!folder) return nullptr;
  return std::unique_ptr<RunFolder>(new RunFolder(*folder));
}

RunFolder::RunFolder(fs::path path) : m_path(std::move(path)), m_exitCleanup([this] { Remove(); }) {}

RunFolder::~RunFolder() { Remove(); }

void RunFolder::Remove() {
  if (!m_path.empty()) DeleteTree(m_path);
  // An empty path makes a later Remove do nothing.
  m_path.clear();
}

}  // namespace platform
