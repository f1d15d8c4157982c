#include "platform/machine/ProcessList.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/base/SafeFiles.h"
#include "platform/base/UnicodeText.h"
#include "platform/machine/WindowsPath.h"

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

// What /proc/PID/stat tells: the short name, between the first '(' and the
// last ')' (the name itself may hold either), and the start time, the 20th of
// the fields after it.
struct StatLine {
  std::string comm;
  uint64_t startTime { 0 };
};

std::optional<StatLine> ReadStat(int root, const std::string& pid) {
  const std::string line = ReadSmallFile(root, (pid + "/stat").c_str(), 1024);
  const size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  StatLine stat;
  stat.comm = line.substr(open + 1, close - open - 1);
  size_t at = close + 1;  // the space before the first field
  for (int field = 1; field < 20 && at != std::string::npos; ++field) at = line.find(' ', at + 1);
  if (at == std::string::npos) return std::nullopt;
  stat.startTime = std::strtoull(line.c_str() + at + 1, nullptr, 10);
  return stat;
}

// The names that need more than the stat line: the executable link and argv[0].
void ReadLongNames(int root, const std::string& pid, ProcessInfo& process) {
  const UniqueFd folder(::openat(root, pid.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Valid()) return;  // the process ended meanwhile
  process.exeName = ReadExeLink(folder.Get());
  const std::string cmdline = ReadSmallFile(folder.Get(), "cmdline", kMaxArgv0);
  process.argv0Name = std::string(LastName(std::string_view(cmdline.c_str())));
}

// Executable names are file names: they match as Windows names do.
bool SameExeName(std::string_view a, std::string_view b) {
  return SameFileName(Utf8ToUtf16Lenient(a), Utf8ToUtf16Lenient(b));
}

}  // namespace

bool ProcessHasName(const ProcessInfo& process, std::string_view exeName) {
  if (exeName.empty()) return false;
  if (SameExeName(process.exeName, exeName) || SameExeName(process.argv0Name, exeName)) return true;
  if (SameExeName(process.comm, exeName)) return true;
  return process.comm.size() == kCommLength && exeName.size() > kCommLength &&
         SameExeName(process.comm, exeName.substr(0, kCommLength));
}

std::vector<ProcessInfo> ProcProcessList::Snapshot() const {
  std::vector<ProcessInfo> processes;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(m_root.c_str()));
  if (!dir) {
    m_seen.clear();
    return processes;
  }
  const int root = ::dirfd(dir.get());
  std::unordered_map<pid_t, Seen> seen;
  while (const dirent* item = ::readdir(dir.get())) {
    const std::string name = item->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos || name.size() > 9) continue;
    const std::optional<StatLine> stat = ReadStat(root, name);
    if (!stat) continue;  // the process ended meanwhile
    const pid_t pid = pid_t(std::stol(name));
    Seen now { stat->startTime, {} };
    const auto before = m_seen.find(pid);
    if (before != m_seen.end() && before->second.startTime == stat->startTime &&
        before->second.process.comm == stat->comm) {
      now.process = before->second.process;
    } else {
      now.process.pid = pid;
      now.process.comm = stat->comm;
      ReadLongNames(root, name, now.process);
    }
    processes.push_back(now.process);
    seen.emplace(pid, std::move(now));
  }
  m_seen = std::move(seen);
  return processes;
}

bool TerminateProcess(pid_t pid) { return pid > 0 && ::kill(pid, SIGTERM) == 0; }

}  // namespace platform
