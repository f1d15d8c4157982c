#include "platform/machine/ProcessList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/base/SafeFiles.h"
#include "platform/base/UnicodeText.h"
#include "platform/machine/WindowsPath.h"

namespace platform {
namespace {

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

constexpr size_t kStatLimit = 1024;

std::optional<StatLine> ParseStat(std::string_view line) {
  const size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  StatLine stat;
  stat.comm = std::string(line.substr(open + 1, close - open - 1));
  size_t at = close + 1;  // the space before the first field
  for (int field = 1; field < 20 && at != std::string_view::npos; ++field) at = line.find(' ', at + 1);
  if (at == std::string_view::npos) return std::nullopt;
  std::from_chars(line.data() + at + 1, line.data() + line.size(), stat.startTime);
  return stat;
}

// The stat line of an open stat file, read from its start into a buffer on
// the stack, with one read: /proc gives the whole line at once, and snapshots
// read hundreds of them a second.
std::optional<StatLine> ReadStatLine(int fd) {
  char line[kStatLimit];
  ssize_t n = 0;
  do n = ::pread(fd, line, sizeof line, 0);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return std::nullopt;
  return ParseStat(std::string_view(line, size_t(n)));
}

bool IsPidName(std::string_view name) {
  return !name.empty() && name.size() <= 9 && name.find_first_not_of("0123456789") == std::string_view::npos;
}

// The stat line of a process: through its kept descriptor while that still
// reads, else opened anew, and the new descriptor kept when `keep` allows.
// A kept /proc descriptor stops reading once its process is gone, also when a
// new process has taken the number since.
std::optional<StatLine> ReadStat(int root, const std::string& pid, UniqueFd& kept, bool keep) {
  if (kept.Valid()) {
    if (std::optional<StatLine> stat = ReadStatLine(kept.Get())) return stat;
    kept.Reset();
  }
  UniqueFd fd(::openat(root, (pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return std::nullopt;
  std::optional<StatLine> stat = ReadStatLine(fd.Get());
  if (stat && keep) kept = std::move(fd);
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

// An exec sets the new short name and executable before the new arguments:
// names read in between have an executable but no argv[0], and are read again.
bool MidExec(const ProcessInfo& process) { return !process.exeName.empty() && process.argv0Name.empty(); }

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

ProcProcessList::ProcProcessList(std::filesystem::path procRoot, size_t maxOpenStats)
    : m_root(std::move(procRoot)), m_maxOpenStats(maxOpenStats) {}

size_t ProcProcessList::DefaultMaxOpenStats() {
  constexpr size_t kMost = 512;
  rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMost;
  return std::min<size_t>(kMost, size_t(limit.rlim_cur / 4));
}

void ProcProcessList::Forget(std::unordered_map<pid_t, Seen>::iterator entry) const {
  if (entry->second.stat.Valid()) --m_openStats;
  m_seen.erase(entry);
}

std::vector<ProcessInfo> ProcProcessList::Snapshot() const {
  std::vector<ProcessInfo> processes;
  if (m_folder) ::rewinddir(m_folder.get());
  else m_folder.reset(::opendir(m_root.c_str()));
  if (!m_folder) {
    m_seen.clear();
    m_openStats = 0;
    return processes;
  }
  const int root = ::dirfd(m_folder.get());
  processes.reserve(m_seen.size());
  ++m_pass;
  while (const dirent* item = ::readdir(m_folder.get())) {
    if (!IsPidName(item->d_name)) continue;
    const std::string name = item->d_name;
    const pid_t pid = pid_t(std::stol(name));
    auto [entry, isNew] = m_seen.try_emplace(pid);
    Seen& seen = entry->second;
    const bool kept = seen.stat.Valid();
    const std::optional<StatLine> stat = ReadStat(root, name, seen.stat, kept || m_openStats < m_maxOpenStats);
    if (kept != seen.stat.Valid()) m_openStats = kept ? m_openStats - 1 : m_openStats + 1;
    if (!stat) {  // the process ended meanwhile
      Forget(entry);
      continue;
    }
    if (isNew || seen.startTime != stat->startTime || seen.process.comm != stat->comm || MidExec(seen.process)) {
      seen.startTime = stat->startTime;
      seen.process = ProcessInfo { pid, {}, {}, stat->comm };
      ReadLongNames(root, name, seen.process);
    }
    seen.pass = m_pass;
    processes.push_back(seen.process);
  }
  for (auto entry = m_seen.begin(); entry != m_seen.end();) {
    const auto next = std::next(entry);
    if (entry->second.pass != m_pass) Forget(entry);
    entry = next;
  }
  return processes;
}

bool TerminateProcess(pid_t pid) { return pid > 0 && ::kill(pid, SIGTERM) == 0; }

}  // namespace platform
