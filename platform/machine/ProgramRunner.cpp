#include "platform/machine/ProgramRunner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace platform {
namespace {

bool IsExecutableFile(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<char*> ArgumentVector(std::vector<std::string>& strings) {
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// How a program we start begins: with every signal let through and the
// default action for those this program ignores or holds (a closed pipe, a
// file-size limit, the stop signals held while it starts), as a program
// started from a shell would.
class ChildSignalSetup {
 public:
  ChildSignalSetup() {
    ::posix_spawnattr_init(&m_attributes);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&m_attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : { SIGPIPE, SIGXFSZ, SIGTERM, SIGINT, SIGHUP }) sigaddset(&defaults, signal);
    ::posix_spawnattr_setsigdefault(&m_attributes, &defaults);
    ::posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~ChildSignalSetup() { ::posix_spawnattr_destroy(&m_attributes); }
  ChildSignalSetup(const ChildSignalSetup&) = delete;
  ChildSignalSetup& operator=(const ChildSignalSetup&) = delete;

  const posix_spawnattr_t* Attributes() const { return &m_attributes; }

 private:
  posix_spawnattr_t m_attributes {};
};

bool IsSafeWebAddress(const std::string& address) {
  if (!address.starts_with("http://") && !address.starts_with("https://")) return false;
  for (unsigned char c : address)
    if (c <= ' ' || c == 0x7F) return false;
  return true;
}

}  // namespace

RunResult RunAndWait(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::function<void()>& pumpEvents, std::chrono::milliseconds poll) {
  if (!IsExecutableFile(program)) return { RunResult::Outcome::NotFound, 0 };
  std::vector<std::string> strings { program.string() };
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = ArgumentVector(strings);
  pid_t pid = 0;
  const ChildSignalSetup signals;
  if (::posix_spawn(&pid, program.c_str(), nullptr, signals.Attributes(), argv.data(), environ) != 0)
    return { RunResult::Outcome::StartFailed, 0 };
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return { RunResult::Outcome::Exited, ExitCodeOf(status) };
    if (done < 0 && errno != EINTR) return { RunResult::Outcome::WaitFailed, 0 };
    std::this_thread::sleep_for(poll);
    if (pumpEvents) pumpEvents();
  }
}

std::optional<std::filesystem::path> FindInSearchPath(const std::string& name) {
  // Read at each search, as posix_spawnp and the shell read it: the search
  // path belongs to the launch, whose child gets the same environment, and
  // is no setting of the program's.
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  std::string_view folders(path);
  while (!folders.empty()) {
    const size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    if (!folder.empty() && folder.front() == '/') {
      const std::filesystem::path candidate = std::filesystem::path(folder) / name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

bool OpenWebAddress(const std::string& address) {
  if (!IsSafeWebAddress(address)) return false;
  const auto opener = FindInSearchPath("xdg-open");
  if (!opener) return false;
  std::vector<std::string> strings { opener->string(), address };
  std::vector<char*> argv = ArgumentVector(strings);
  const ChildSignalSetup signals;
  // The opener may live as long as the browser: a middle child starts it and
  // ends at once, so it is never left behind as a zombie of ours.
  const pid_t middle = ::fork();
  if (middle < 0) return false;
  if (middle == 0) {
    pid_t opened = 0;
    const int failed = ::posix_spawn(&opened, argv[0], nullptr, signals.Attributes(), argv.data(), environ);
    ::_exit(failed == 0 ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
