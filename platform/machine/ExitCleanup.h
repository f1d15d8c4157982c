#pragma once

#include <functional>

namespace platform {

// The process ends through _exit (the archive library may have worker threads
// alive), which runs no destructors. What must not outlive the process (shared
// memory names, the run's temporary folder) registers its removal here; an
// ExitCleanup unregisters itself when it goes away first.
class ExitCleanup {
 public:
  explicit ExitCleanup(std::function<void()> action);
  ~ExitCleanup();
  ExitCleanup(const ExitCleanup&) = delete;
  ExitCleanup& operator=(const ExitCleanup&) = delete;

 private:
  friend void RunExitCleanups();
  std::function<void()> m_action;
  ExitCleanup* m_previous { nullptr };
  ExitCleanup* m_next { nullptr };
};

// Runs every registered removal, newest first, once.
void RunExitCleanups();

// Runs the removals, then ends the process at once with the code.
[[noreturn]] void ExitProcess(int code);

}  // namespace platform
