#include "platform/machine/ProcessList.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "platform/base/SafeFiles.h"
#include "platform/base/UnicodeText.h"

namespace platform {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

constexpr size_t kCommLength = 15;
// argv[0] can be long, but a name past this many bytes is no executable name.
constexpr size_t kMaxArgv0 = 4096;

std::string_view LastName(std::string_view path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string ReadSmallFile(int folder, const char* name, size_t limit) {
  const UniqueFd fd(::openat(folder, name, O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return {};
  std::string text(limit, '\0');
  size_t filled = 0;
  while (filled < limit) {
    const ssize_t n = ::read(fd.Get(), text.data() + filled, limit - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += size_t(n);
  }
  text.resize(filled);
  return text;
}

std::string ReadExeLink(int folder) {
  std::string target(4096, '\0');
  const ssize_t n = ::readlinkat(folder, "exe", target.data(), target.size());
  if (n <= 0) return {};
  target.resize(size_t(n));
  // A replaced or deleted executable reads as "/path/name (deleted)".
  constexpr std::string_view kDeleted = " (deleted)";
  if (target.ends_with(kDeleted)) target.resize(target.size() - kDeleted.size());
  return std::string(LastName(target));
}

ProcessInfo ReadProcess(int folder, pid_t pid) {
  ProcessInfo process;
  process.pid = pid;
  process.exeName = ReadExeLink(folder);
  const std::string cmdline = ReadSmallFile(folder, "cmdline", kMaxArgv0);
  process.argv0Name = std::string(LastName(std::string_view(cmdline.c_str())));
  process.comm = ReadSmallFile(folder, "comm", 64);
  if (!process.comm.empty() && process.comm.back() == '\n') process.comm.pop_back();
  return process;
}

}  // namespace

bool ProcessHasName(const ProcessInfo& process, std::string_view exeName) {
  if (exeName.empty()) return false;
  if (SameText(process.exeName, exeName) || SameText(process.argv0Name, exeName)) return true;
  if (SameText(process.comm, exeName)) return true;
  return process.comm.size() == kCommLength && exeName.size() > kCommLength &&
         SameText(process.comm, exeName.substr(0, kCommLength));
}

std::vector<ProcessInfo> ProcProcessList::Snapshot() const {
  std::vector<ProcessInfo> processes;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(m_root.c_str()));
  if (!dir) return processes;
  while (const dirent* item = ::readdir(dir.get())) {
    const std::string_view name = item->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos || name.size() > 9) continue;
    const UniqueFd folder(::openat(::dirfd(dir.get()), item->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid()) continue;  // the process ended meanwhile
    processes.push_back(ReadProcess(folder.Get(), pid_t(std::stol(std::string(name)))));
  }
  return processes;
}

bool TerminateProcess(pid_t pid) { return pid > 0 && ::kill(pid, SIGTERM) == 0; }

}  // namespace platform
