#pragma once

#include <dirent.h>
#include <sys/epoll.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/SafeFiles.h"

namespace platform {

// One running process, by the three names /proc gives it. Any of them may be
// empty when it cannot be read (another user's process hides its exe link).
struct ProcessInfo {
  pid_t pid { 0 };
  std::string exeName;    // last name of the /proc/PID/exe link
  std::string argv0Name;  // argv[0] after its last '/' or '\' (Wine puts a Windows path there)
  std::string comm;       // /proc/PID/comm: at most 15 bytes of the name
};

// True when one of the process's names is exeName, without regard to ASCII case.
// A comm of full length (15 bytes, cut by the kernel) matches the start of
// exeName, unless the exe link or argv[0] is the whole name it was cut from.
bool ProcessHasName(const ProcessInfo& process, std::string_view exeName);

// The running processes of the machine.
class IProcessList {
 public:
  IProcessList() = default;
  IProcessList(const IProcessList&) = delete;
  IProcessList& operator=(const IProcessList&) = delete;
  virtual ~IProcessList() = default;

  // Every process, however many there are.
  virtual std::vector<ProcessInfo> Snapshot() const = 0;
};

// Reads /proc (or another folder laid out like it, for tests); needs only read access.
// Snapshots are taken every few hundred milliseconds, so the folder and the
// comm files of up to maxOpenFiles processes stay open between them and are
// read again from their start: a file of /proc stays bound to its process,
// and reading it fails once that process is gone, even when a new process has
// taken its number. A process read through a kept comm file is therefore the
// one seen before, and only its short name is read.
// A kernel thread never changes its names (a workqueue worker's comm file
// also tells the work it last ran: that is reported as first read): it is
// watched through a pidfd instead. So is any process that kept its names for
// `settleAfter`: a program changes them as it starts (Wine's loader execs and
// renames itself), seldom later, so such a process is the same while its
// pidfd says it lives, and only a few of them a snapshot, in turn, have their
// short name read again by path. The pidfds are held in one epoll set, which
// tells those that ended at a cost of what ended, however many run.
// Processes past the limit keep no file. On this machine's own /proc, a
// number the kernel did not hand out since the last snapshot (loadavg tells
// the last pid handed out) still belongs to the process seen under it while a
// task has it, which a signal 0 tells without opening anything; each is asked
// so at each snapshot where a task may have ended (loadavg also tells the
// tasks of the machine) and at least every `checkUnkeptAtLeastEvery` (a task
// of another pid namespace may have started as one of this namespace ended,
// which leaves both the same). Only those of the last few seconds, and a few
// others a snapshot in turn, have their stat line read, whose short name and
// start time tell a rename or a new process under a known number.
// A new process can only have a pid the kernel handed out since the last
// snapshot: those few are probed through pidfds, which tell a process from a
// thread; the folder itself is listed only when they are too many, wrapped
// around, or cannot be probed. A process listed under the inode number of the
// last look is then the same process (a process that takes a freed number
// gets a folder of its own). Otherwise no process can have come that a kept
// file or a number still held does not account for.
// In another folder they are read through their stat line each time.
// The executable link and argv[0] are read only for a process not seen
// before, or one whose short name changed (an exec or a rename), and are
// remembered from the last snapshot otherwise.
class ProcProcessList final : public IProcessList {
 public:
  // Never: kernel threads are read like other processes, as where the kernel has no pidfd_open.
  enum class Pidfds { IfAvailable, Never };

  explicit ProcProcessList(std::filesystem::path procRoot = "/proc", size_t maxOpenFiles = DefaultMaxOpenFiles(),
                           Pidfds pidfds = Pidfds::IfAvailable,
                           std::chrono::milliseconds settleAfter = std::chrono::seconds(2),
                           std::chrono::milliseconds checkUnkeptAtLeastEvery = std::chrono::seconds(2));
  std::vector<ProcessInfo> Snapshot() const override;
  // Takes a first snapshot on a thread of its own, so that the names of every
  // process are read while the caller does other work. The next Snapshot
  // waits for it and then reads what may have changed since, as every later
  // snapshot does, so it sees the processes as they are when it is taken.
  void ReadFirstInBackground();

  // A quarter of the descriptors this process may open, at most 512.
  static size_t DefaultMaxOpenFiles();

 private:
  // One process as the last snapshot found it.
  struct Seen {
    uint64_t startTime { 0 };  // from its stat line, while no file of it is kept
    ProcessInfo process;
    UniqueFd comm;         // its comm file, kept open while within the limit
    UniqueFd pidfd;        // instead of the comm file, for a settled process or a kernel thread
    bool ended { false };  // its pidfd showed it ended, or could not be watched
    bool kernelThread { false };
    int64_t readAtMs { 0 };   // when its names were last read afresh
    uint64_t pass { 0 };      // the last snapshot that listed it
    ino_t listedInode { 0 };  // its folder's inode number in the last listing
    ino_t knownInode { 0 };   // the one its names were last read or confirmed under
  };
  // In pid order, as /proc lists them.
  using SeenMap = std::map<pid_t, Seen>;

  std::vector<ProcessInfo> Read() const;
  bool Open() const;
  struct Tasks {
    pid_t lastPid { 0 };   // the last one the kernel handed out
    uint64_t count { 0 };  // processes and threads of the machine
  };
  std::optional<Tasks> ReadTasks() const;
  bool Probe(pid_t pid) const;
  void ListFolder() const;
  bool FindNewProcesses() const;
  bool SameUnkeptProcess(int root, const std::string& pid, Seen& seen, bool lookAgain) const;
  bool KeepsItsNumber(pid_t pid) const;
  void Watch(Seen& seen) const;
  void MarkEnded() const;
  bool Check(int root, pid_t pid, Seen& seen, bool lookAgain) const;
  bool StillTheSame(int root, const std::string& pid, Seen& seen, bool lookAgain) const;
  bool KeepsItsShortName(int root, const std::string& pid, const Seen& seen) const;
  void SettleIntoPidfd(Seen& seen) const;
  bool ReadAfresh(int root, const std::string& pid, Seen& seen) const;
  void WatchByPidfd(int folder, Seen& seen) const;
  UniqueFd OpenPidfd(pid_t pid) const;
  void CloseKept(Seen& seen) const;
  void Forget(SeenMap::iterator entry) const;

  std::filesystem::path m_root;
  size_t m_maxOpenFiles { 0 };
  int64_t m_settleAfterMs { 0 };
  int64_t m_checkUnkeptAtLeastEveryMs { 0 };
  mutable bool m_usePidfds { true };
  mutable int64_t m_nowMs { 0 };          // when the snapshot under way began
  mutable pid_t m_lookedAgainUpTo { 0 };  // the settled processes' short names are read again in turn
  mutable UniqueDir m_folder;
  mutable UniqueFd m_loadavg;                // while /proc is this process's own
  mutable std::optional<Tasks> m_lastTasks;  // in loadavg at the last snapshot
  mutable pid_t m_handedOutFrom { 0 };       // the first pid handed out since the last snapshot, to the last
  mutable bool m_noneEnded { false };        // since the last snapshot, as loadavg tells
  mutable bool m_checkUnkept { false };      // the snapshot under way asks after the processes that keep no file
  mutable int64_t m_checkedUnkeptAtMs { 0 };
  mutable std::vector<pid_t> m_probeAgain;  // handed out then, with no process shown yet
  mutable bool m_listAgain { false };
  mutable bool m_listedNow { false };  // the snapshot under way listed the folder
  mutable size_t m_openFiles { 0 };
  mutable UniqueFd m_pidfdSet;  // an epoll set of the kept pidfds
  mutable std::vector<epoll_event> m_readyPidfds;
  mutable uint64_t m_pass { 0 };
  mutable SeenMap m_seen;
  // Last, so that it is waited for before the rest goes.
  mutable std::future<void> m_firstRead;
};

// Asks a process to end (SIGTERM); false when it cannot be signalled.
bool TerminateProcess(pid_t pid);

}  // namespace platform
