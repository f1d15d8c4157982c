#include "platform/machine/ProcessList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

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
// A comm file holds the short name and a line end; a kernel worker's name is
// longer than the 15 bytes of others.
constexpr size_t kCommLimit = 128;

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

// An open /proc file read from its start with one read: /proc gives a short
// file whole, and snapshots read hundreds of them a second. 0 once it no
// longer reads, which for a kept file means its process is gone.
size_t ReadFromStart(int fd, char* buffer, size_t size) {
  ssize_t n = 0;
  do n = ::pread(fd, buffer, size, 0);
  while (n < 0 && errno == EINTR);
  return n < 0 ? 0 : size_t(n);
}

std::optional<StatLine> ReadStatFile(int folder, const char* name) {
  const UniqueFd fd(::openat(folder, name, O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return std::nullopt;
  char line[kStatLimit];
  const size_t n = ReadFromStart(fd.Get(), line, sizeof line);
  if (n == 0) return std::nullopt;
  return ParseStat(std::string_view(line, n));
}

// The short name in an open comm file, read into `text`; nullopt once its
// process is gone.
std::optional<std::string_view> ReadCommName(int fd, std::span<char, kCommLimit> text) {
  const size_t n = ReadFromStart(fd, text.data(), text.size());
  if (n == 0) return std::nullopt;
  std::string_view name(text.data(), n);
  if (name.ends_with('\n')) name.remove_suffix(1);
  return name;
}

bool IsPidName(std::string_view name) {
  return !name.empty() && name.size() <= 9 && name.find_first_not_of("0123456789") == std::string_view::npos;
}

// The names that need more than the short name: the executable link and argv[0].
void ReadLongNames(int folder, ProcessInfo& process) {
  process.exeName = ReadExeLink(folder);
  const std::string cmdline = ReadSmallFile(folder, "cmdline", kMaxArgv0);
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

ProcProcessList::ProcProcessList(std::filesystem::path procRoot, size_t maxOpenFiles)
    : m_root(std::move(procRoot)), m_maxOpenFiles(maxOpenFiles) {}

size_t ProcProcessList::DefaultMaxOpenFiles() {
  constexpr size_t kMost = 512;
  rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMost;
  return std::min<size_t>(kMost, size_t(limit.rlim_cur / 4));
}

void ProcProcessList::CloseComm(Seen& seen) const {
  if (!seen.comm.Valid()) return;
  seen.comm.Reset();
  --m_openFiles;
}

void ProcProcessList::Forget(SeenMap::iterator entry) const {
  CloseComm(entry->second);
  m_seen.erase(entry);
}

// True when the process of a known number is the one seen last time, under
// the same short name: its kept comm file still reads, or, without one, its
// stat line shows the same start time. A process whose names were caught in
// the middle of an exec is never the same.
bool ProcProcessList::StillTheSame(int root, const std::string& pid, Seen& seen) const {
  if (MidExec(seen.process)) return false;
  if (seen.comm.Valid()) {
    std::array<char, kCommLimit> text;
    const std::optional<std::string_view> name = ReadCommName(seen.comm.Get(), text);
    return name && *name == seen.process.comm;
  }
  // With room to keep its comm file, it is read afresh once and kept.
  if (m_openFiles < m_maxOpenFiles) return false;
  const std::optional<StatLine> stat = ReadStatFile(root, (pid + "/stat").c_str());
  return stat && stat->startTime == seen.startTime && stat->comm == seen.process.comm;
}

// Reads every name of the process that has the number now, all through one
// descriptor of its folder, so that they are names of one process, and keeps
// its comm file while within the limit. False when no process has the number.
bool ProcProcessList::ReadAfresh(int root, const std::string& pid, Seen& seen) const {
  CloseComm(seen);
  const UniqueFd folder(::openat(root, pid.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Valid()) return false;
  ProcessInfo process { seen.process.pid, {}, {}, {} };
  if (m_openFiles < m_maxOpenFiles) {
    UniqueFd comm(::openat(folder.Get(), "comm", O_RDONLY | O_CLOEXEC));
    std::array<char, kCommLimit> text;
    const std::optional<std::string_view> name = comm.Valid() ? ReadCommName(comm.Get(), text) : std::nullopt;
    if (!name) return false;
    process.comm = std::string(*name);
    seen.comm = std::move(comm);
    ++m_openFiles;
  } else {
    const std::optional<StatLine> stat = ReadStatFile(folder.Get(), "stat");
    if (!stat) return false;
    process.comm = stat->comm;
    seen.startTime = stat->startTime;
  }
  ReadLongNames(folder.Get(), process);
  seen.process = std::move(process);
  return true;
}

std::vector<ProcessInfo> ProcProcessList::Snapshot() const {
  std::vector<ProcessInfo> processes;
  if (m_folder) ::rewinddir(m_folder.get());
  else m_folder.reset(::opendir(m_root.c_str()));
  if (!m_folder) {
    m_seen.clear();
    m_openFiles = 0;
    return processes;
  }
  const int root = ::dirfd(m_folder.get());
  processes.reserve(m_seen.size());
  ++m_pass;
  while (const dirent* item = ::readdir(m_folder.get())) {
    if (!IsPidName(item->d_name)) continue;
    const std::string name = item->d_name;
    auto [entry, isNew] = m_seen.try_emplace(pid_t(std::stol(name)));
    Seen& seen = entry->second;
    seen.process.pid = entry->first;
    if ((isNew || !StillTheSame(root, name, seen)) && !ReadAfresh(root, name, seen)) {
      Forget(entry);  // the process ended meanwhile
      continue;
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
