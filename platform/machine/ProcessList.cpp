#include "platform/machine/ProcessList.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/base/SafeFiles.h"
#include "platform/base/SignalsHeld.h"
#include "platform/base/ThreadPlacement.h"
#include "platform/base/UnicodeText.h"
#include "platform/machine/WindowsPath.h"

namespace platform {
namespace {

constexpr size_t kCommLength = 15;
// Settled processes whose short names a snapshot reads again: an exec or a
// rename long after a start is still seen within a few seconds.
constexpr size_t kSettledLooksASnapshot = 4;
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
// last ')' (the name itself may hold either), the kernel's flags, the 7th of
// the fields after it, and the start time, the 20th.
struct StatLine {
  std::string comm;
  uint64_t flags { 0 };
  uint64_t startTime { 0 };
};

// The kernel's PF_KTHREAD.
constexpr uint64_t kKernelThread = 0x00200000;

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
  for (int field = 1; field < 20 && at != std::string_view::npos; ++field) {
    at = line.find(' ', at + 1);
    if (field == 6 && at != std::string_view::npos)
      std::from_chars(line.data() + at + 1, line.data() + line.size(), stat.flags);
  }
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

// True when the folder's "self" link names this process: then pids under it
// are this process's pids, and loadavg tells of the same pids.
bool IsOwnProc(int folder) {
  std::array<char, 32> self {};
  const ssize_t n = ::readlinkat(folder, "self", self.data(), self.size());
  return n > 0 && std::string_view(self.data(), size_t(n)) == std::to_string(::getpid());
}

// An exec sets the new short name and executable before the new arguments:
// names read in between have an executable but no argv[0], and are read again.
bool MidExec(const ProcessInfo& process) { return !process.exeName.empty() && process.argv0Name.empty(); }

// Executable names are file names: they match as Windows names do. Two
// ASCII names, as nearly all are, match by their ASCII letters' case, which
// is what the Windows match comes to for them, without converting either.
bool SameExeName(std::string_view a, std::string_view b) {
  if (!IsAscii(a) || !IsAscii(b)) return SameFileName(Utf8ToUtf16Lenient(a), Utf8ToUtf16Lenient(b));
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(char16_t(x)) == AsciiLower(char16_t(y)); });
}

// True when the name is the whole of a comm the kernel cut: then the cut
// name tells nothing more of the process.
bool IsWholeOfCutComm(std::string_view name, std::string_view comm) {
  return name.size() > kCommLength && SameExeName(name.substr(0, kCommLength), comm);
}

}  // namespace

bool ProcessHasName(const ProcessInfo& process, std::string_view exeName) {
  if (exeName.empty()) return false;
  if (SameExeName(process.exeName, exeName) || SameExeName(process.argv0Name, exeName)) return true;
  if (SameExeName(process.comm, exeName)) return true;
  if (process.comm.size() != kCommLength || exeName.size() <= kCommLength) return false;
  // Programs whose names share their first 15 bytes share a cut comm: it
  // counts only where neither longer name tells which program this is.
  if (IsWholeOfCutComm(process.exeName, process.comm) || IsWholeOfCutComm(process.argv0Name, process.comm))
    return false;
  return SameExeName(process.comm, exeName.substr(0, kCommLength));
}

ProcProcessList::ProcProcessList(std::filesystem::path procRoot, size_t maxOpenFiles, Pidfds pidfds,
                                 std::chrono::milliseconds settleAfter,
                                 std::chrono::milliseconds checkUnkeptAtLeastEvery)
    : m_root(std::move(procRoot)),
      m_maxOpenFiles(maxOpenFiles),
      m_settleAfterMs(settleAfter.count()),
      m_checkUnkeptAtLeastEveryMs(checkUnkeptAtLeastEvery.count()),
      m_usePidfds(pidfds == Pidfds::IfAvailable) {}

size_t ProcProcessList::DefaultMaxOpenFiles() {
  constexpr size_t kMost = 512;
  rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMost;
  return std::min<size_t>(kMost, size_t(limit.rlim_cur / 4));
}

void ProcProcessList::CloseKept(Seen& seen) const {
  if (!seen.comm.Valid() && !seen.pidfd.Valid()) return;
  seen.comm.Reset();
  seen.pidfd.Reset();
  seen.ended = false;
  --m_openFiles;
}

void ProcProcessList::Forget(SeenMap::iterator entry) const {
  CloseKept(entry->second);
  m_seen.erase(entry);
}

UniqueFd ProcProcessList::OpenPidfd(pid_t pid) const {
  UniqueFd pidfd(int(::syscall(SYS_pidfd_open, pid, 0)));
  if (!pidfd.Valid() && errno == ENOSYS) m_usePidfds = false;
  return pidfd;
}

// A kernel thread is watched through a pidfd in place of its comm file: it
// never execs, and keeps the names it was made with. A workqueue worker's
// comm file also shows the work it last ran, which is no name of it; that is
// reported as first read, so that no snapshot reads the comm file of one of
// the dozens of workers again. The kept comm file still reading after the
// pidfd is opened shows that the pid had not passed to another process in
// between.
void ProcProcessList::WatchByPidfd(int folder, Seen& seen) const {
  // Only kernel threads and unreadable processes have neither executable nor arguments.
  if (!m_usePidfds || !seen.process.exeName.empty() || !seen.process.argv0Name.empty()) return;
  const std::optional<StatLine> stat = ReadStatFile(folder, "stat");
  if (!stat || !(stat->flags & kKernelThread)) return;
  UniqueFd pidfd = OpenPidfd(seen.process.pid);
  std::array<char, kCommLimit> text;
  if (!pidfd.Valid() || !ReadCommName(seen.comm.Get(), text)) return;
  seen.comm.Reset();
  seen.pidfd = std::move(pidfd);
  seen.ended = false;
  seen.kernelThread = true;
  Watch(seen);
}

// A process that kept its names for a while is watched through a pidfd in
// place of its comm file, as a kernel thread is; its kept comm file reading
// the same name after the pidfd is opened shows it is the same process.
void ProcProcessList::SettleIntoPidfd(Seen& seen) const {
  if (!m_usePidfds || !seen.comm.Valid() || m_nowMs - seen.readAtMs < m_settleAfterMs) return;
  UniqueFd pidfd = OpenPidfd(seen.process.pid);
  std::array<char, kCommLimit> text;
  const std::optional<std::string_view> name = pidfd.Valid() ? ReadCommName(seen.comm.Get(), text) : std::nullopt;
  if (!name || *name != seen.process.comm) return;
  seen.comm.Reset();
  seen.pidfd = std::move(pidfd);
  seen.ended = false;
  Watch(seen);
}

// Whether the short name read by path is the one seen: for a settled
// process, whose pidfd tells only that it lives.
bool ProcProcessList::KeepsItsShortName(int root, const std::string& pid, const Seen& seen) const {
  const std::string text = ReadSmallFile(root, (pid + "/comm").c_str(), kCommLimit);
  std::string_view name(text);
  if (name.ends_with('\n')) name.remove_suffix(1);
  return name == seen.process.comm;
}

// Adds a process's pidfd to the set MarkEnded waits on; it leaves the set by
// itself when the pidfd is closed. A pidfd the set does not take is taken
// for ended, so that its process is read afresh.
void ProcProcessList::Watch(Seen& seen) const {
  if (!m_pidfdSet.Valid()) m_pidfdSet = UniqueFd(::epoll_create1(EPOLL_CLOEXEC));
  epoll_event event {};
  event.events = EPOLLIN;
  event.data.u64 = uint64_t(seen.process.pid);
  seen.ended = !m_pidfdSet.Valid() || ::epoll_ctl(m_pidfdSet.Get(), EPOLL_CTL_ADD, seen.pidfd.Get(), &event) != 0;
}

// The pidfds of ended processes, from the set of them all: a snapshot costs
// what ended, not what runs.
void ProcProcessList::MarkEnded() const {
  if (!m_pidfdSet.Valid() || m_openFiles == 0) return;
  // Each pidfd is one of the files kept: room for them all at once.
  m_readyPidfds.resize(m_openFiles);
  int n = 0;
  do n = ::epoll_wait(m_pidfdSet.Get(), m_readyPidfds.data(), int(m_readyPidfds.size()), 0);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    for (auto& [pid, seen] : m_seen) seen.ended = seen.ended || seen.pidfd.Valid();
    return;
  }
  for (int i = 0; i < n; ++i)
    if (const auto found = m_seen.find(pid_t(m_readyPidfds[size_t(i)].data.u64)); found != m_seen.end())
      found->second.ended = found->second.pidfd.Valid();
}

// The last pid the kernel handed out and the tasks of the machine, from
// loadavg ("0.20 0.18 0.12 1/80 11206"); nothing when it cannot tell.
std::optional<ProcProcessList::Tasks> ProcProcessList::ReadTasks() const {
  if (!m_loadavg.Valid()) return std::nullopt;
  std::array<char, 256> text;
  std::string_view line(text.data(), ReadFromStart(m_loadavg.Get(), text.data(), text.size()));
  if (line.ends_with('\n')) line.remove_suffix(1);
  const size_t space = line.rfind(' '), slash = line.rfind('/');
  if (space == std::string_view::npos || slash == std::string_view::npos || slash > space) return std::nullopt;
  Tasks tasks;
  const auto [countEnd, countError] = std::from_chars(line.data() + slash + 1, line.data() + space, tasks.count);
  const auto [end, error] = std::from_chars(line.data() + space + 1, line.data() + line.size(), tasks.lastPid);
  if (countError != std::errc() || countEnd != line.data() + space || error != std::errc() ||
      end != line.data() + line.size())
    return std::nullopt;
  return tasks;
}

// True when a process, not one of its threads, has the pid, and the list
// knows of it now. A pid of a process not yet shown reads as none.
bool ProcProcessList::Probe(pid_t pid) const {
  if (m_seen.contains(pid)) return true;
  if (!OpenPidfd(pid).Valid()) return false;
  m_seen[pid];
  return true;
}

void ProcProcessList::ListFolder() const {
  ::rewinddir(m_folder.get());
  while (const dirent* item = ::readdir(m_folder.get())) {
    if (!IsPidName(item->d_name)) continue;
    Seen& seen = m_seen[pid_t(std::stol(item->d_name))];
    seen.pass = m_pass;
    seen.listedInode = item->d_ino;
  }
}

// Adds the processes that came since the last snapshot; true when it listed
// the folder to find them. A new process can only have a pid the kernel
// handed out since then: those few are probed one by one, unless there are
// so many that listing costs less, or they wrapped around, or no pidfd can
// tell a process from a thread. A pid handed out takes a moment to show its
// process, so the pids that showed none are probed once more at the next
// snapshot, and a listing that had no pids to go by is made once more.
bool ProcProcessList::FindNewProcesses() const {
  constexpr pid_t kMostProbes = 128;
  const std::optional<Tasks> tasks = ReadTasks();
  const std::optional<Tasks> before = std::exchange(m_lastTasks, tasks);
  // No task came and the machine's count of them is the same: none ended.
  m_noneEnded = tasks && before && tasks->lastPid == before->lastPid && tasks->count == before->count;
  const std::optional<pid_t> lastPid = tasks ? std::optional(tasks->lastPid) : std::nullopt;
  const std::optional<pid_t> previous = before ? std::optional(before->lastPid) : std::nullopt;
  const std::vector<pid_t> again = std::exchange(m_probeAgain, {});
  const bool known = lastPid && previous && *lastPid >= *previous;
  m_handedOutFrom = known ? *previous + 1 : 0;
  const bool fewNew = known && *lastPid - *previous <= kMostProbes;
  const bool listAgain = std::exchange(m_listAgain, false);
  if (m_usePidfds && fewNew && !listAgain) {
    for (const pid_t pid : again) Probe(pid);
    for (pid_t pid = *previous + 1; pid <= *lastPid; ++pid)
      if (!Probe(pid)) m_probeAgain.push_back(pid);
    // A kernel without pidfd_open says so at the first probe.
    m_listAgain = !m_usePidfds;
    return false;
  }
  const bool noneNew = known && *lastPid == *previous;
  if (noneNew && !listAgain) return false;
  ListFolder();
  if (!m_usePidfds || !fewNew) m_listAgain = !noneNew;
  else
    for (pid_t pid = *previous + 1; pid <= *lastPid; ++pid)
      if (!m_seen.contains(pid)) m_probeAgain.push_back(pid);
  return true;
}

bool ProcProcessList::Open() const {
  if (m_folder) return true;
  m_folder.reset(::opendir(m_root.c_str()));
  if (!m_folder) return false;
  const int root = ::dirfd(m_folder.get());
  if (IsOwnProc(root)) m_loadavg = UniqueFd(::openat(root, "loadavg", O_RDONLY | O_CLOEXEC));
  else m_usePidfds = false;  // its pids are not this machine's
  return true;
}

// True when the process of a known number is the one seen last time, under
// the same short name: its kept comm file still reads, or, without one, its
// stat line shows the same start time. A process whose names were caught in
// the middle of an exec is never the same.
bool ProcProcessList::StillTheSame(int root, const std::string& pid, Seen& seen, bool lookAgain) const {
  if (MidExec(seen.process)) return false;
  if (seen.pidfd.Valid()) return !seen.ended && (!lookAgain || KeepsItsShortName(root, pid, seen));
  if (seen.comm.Valid()) {
    std::array<char, kCommLimit> text;
    const std::optional<std::string_view> name = ReadCommName(seen.comm.Get(), text);
    if (!name || *name != seen.process.comm) return false;
    SettleIntoPidfd(seen);
    return true;
  }
  // With room to keep its comm file, it is read afresh once and kept.
  if (m_openFiles < m_maxOpenFiles) return false;
  return SameUnkeptProcess(root, pid, seen, lookAgain);
}

// A process that keeps no file, once it kept its names for a while and
// unless its turn to be read again came. Where the folder was listed, the
// kernel makes a /proc folder anew, under a new inode number, for a process
// that takes a freed number: one listed under the number its names were
// confirmed under is the same process. Otherwise a number the kernel did not
// hand out since the last snapshot still belongs to the process seen, as long
// as a task has it, which a signal 0 tells without a file. Else its stat line
// tells, and confirms the number.
bool ProcProcessList::SameUnkeptProcess(int root, const std::string& pid, Seen& seen, bool lookAgain) const {
  const bool inodeTells = m_listedNow && m_loadavg.Valid() && seen.listedInode != 0;
  if (m_nowMs - seen.readAtMs >= m_settleAfterMs && !lookAgain) {
    if (inodeTells && seen.listedInode == seen.knownInode) return true;
    if (!m_listedNow && KeepsItsNumber(seen.process.pid))
      return !m_checkUnkept || ::kill(seen.process.pid, 0) == 0 || errno == EPERM;
  }
  const std::optional<StatLine> stat = ReadStatFile(root, (pid + "/stat").c_str());
  if (!stat || stat->startTime != seen.startTime || stat->comm != seen.process.comm) return false;
  seen.knownInode = inodeTells ? seen.listedInode : 0;
  return true;
}

// True when no task can have taken the number since the last snapshot: the
// kernel handed out none of the pids after it to the last one, and the last
// one is not the number (it may have come round to a freed number without
// moving the last pid or the count of tasks).
bool ProcProcessList::KeepsItsNumber(pid_t pid) const {
  return m_loadavg.Valid() && m_lastTasks && (pid < m_handedOutFrom || pid > m_lastTasks->lastPid) &&
         pid != m_lastTasks->lastPid;
}

// Reads every name of the process that has the number now, all through one
// descriptor of its folder, so that they are names of one process, and keeps
// its comm file while within the limit. False when no process has the number.
bool ProcProcessList::ReadAfresh(int root, const std::string& pid, Seen& seen) const {
  CloseKept(seen);
  const UniqueFd folder(::openat(root, pid.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Valid()) return false;
  ProcessInfo process { seen.process.pid, {}, {}, {} };
  seen.readAtMs = m_nowMs;
  seen.knownInode = m_listedNow && seen.pass == m_pass ? seen.listedInode : 0;
  seen.kernelThread = false;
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
  if (seen.comm.Valid()) WatchByPidfd(folder.Get(), seen);
  return true;
}

// The process of a known number as it is now; false when none has the number.
bool ProcProcessList::Check(int root, pid_t pid, Seen& seen, bool lookAgain) const {
  const bool isNew = seen.process.pid == 0;
  seen.process.pid = pid;
  const std::string name = std::to_string(pid);
  return (!isNew && StillTheSame(root, name, seen, lookAgain)) || ReadAfresh(root, name, seen);
}

void ProcProcessList::ReadFirstInBackground() {
  if (m_firstRead.valid()) return;
  m_firstRead = std::async(std::launch::async, [this] {
    LeaveStopSignalsToOtherThreads();
    RunCurrentThreadBehindOthers();
    Read();
  });
}

std::vector<ProcessInfo> ProcProcessList::Snapshot() const {
  // The first read stands for the last snapshot: this one follows it.
  if (m_firstRead.valid()) m_firstRead.get();
  return Read();
}

std::vector<ProcessInfo> ProcProcessList::Read() const {
  std::vector<ProcessInfo> processes;
  if (!Open()) {
    m_seen.clear();
    m_openFiles = 0;
    return processes;
  }
  const int root = ::dirfd(m_folder.get());
  ++m_pass;
  m_nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
  MarkEnded();
  m_listedNow = FindNewProcesses();
  // The processes that keep no file are asked after one by one unless no task
  // can have ended since the last look. The count of tasks is the machine's,
  // that of pids this namespace's: a task started in another namespace as one
  // of this namespace ends looks like none ended, so they are asked after
  // every so often even so.
  m_checkUnkept = !m_noneEnded || m_nowMs - m_checkedUnkeptAtMs >= m_checkUnkeptAtLeastEveryMs;
  if (m_checkUnkept) m_checkedUnkeptAtMs = m_nowMs;
  const bool listed = m_listedNow;
  processes.reserve(m_seen.size());
  size_t looksLeft = kSettledLooksASnapshot;
  for (auto entry = m_seen.begin(); entry != m_seen.end();) {
    const auto next = std::next(entry);
    Seen& seen = entry->second;
    const bool unkept = seen.process.pid != 0 && !seen.pidfd.Valid() && !seen.comm.Valid();
    const bool lookAgain =
        looksLeft > 0 && entry->first > m_lookedAgainUpTo && ((seen.pidfd.Valid() && !seen.kernelThread) || unkept);
    if (lookAgain) {
      --looksLeft;
      m_lookedAgainUpTo = entry->first;
    }
    // Not listed, or ended meanwhile.
    if ((listed && seen.pass != m_pass) || !Check(root, entry->first, seen, lookAgain)) Forget(entry);
    else processes.push_back(seen.process);
    entry = next;
  }
  // The turn came to the last settled process: the next begins again at the first.
  if (looksLeft > 0) m_lookedAgainUpTo = 0;
  return processes;
}

bool TerminateProcess(pid_t pid) { return pid > 0 && ::kill(pid, SIGTERM) == 0; }

}  // namespace platform
