#pragma once

#include <functional>

namespace platform {

// How long a removal may take. The instant ones (a name alone: shared memory
// blocks) run first, then the quick ones (the run's private folder and the
// archive copy in it), then the slow ones (trees of many files), so that a run
// killed during a removal leaves no more than what that removal and the
// slower ones remove.
enum class ExitCleanupCost { Instant, Quick, Slow };

// The process ends through _exit (the archive library may have worker threads
// alive), which runs no destructors. What must not outlive the process (shared
// memory names, the run's temporary folder) registers its removal here; an
// ExitCleanup unregisters itself when it goes away first.
class ExitCleanup {
 public:
  explicit ExitCleanup(std::function<void()> action, ExitCleanupCost cost = ExitCleanupCost::Quick);
  ~ExitCleanup();
  ExitCleanup(const ExitCleanup&) = delete;
  ExitCleanup& operator=(const ExitCleanup&) = delete;

 private:
  friend void RunExitCleanups();
  friend void RunQuickExitCleanups();
  // Runs the registered removals of that cost, newest first, each once.
  static void RunEach(ExitCleanupCost cost);
  std::function<void()> m_action;
  ExitCleanupCost m_cost;
  ExitCleanup* m_previous { nullptr };
  ExitCleanup* m_next { nullptr };
};

// Runs every registered removal once: by cost, the instant ones first and the
// slow ones last, each cost newest first.
void RunExitCleanups();

// Runs the instant and quick removals now, as RunExitCleanups does, each once:
// for a run that has seen its stop and still has slow work to do before it
// ends, so that a kill meanwhile leaves none of what they remove.
void RunQuickExitCleanups();

// Runs the removals, then ends the process at once with the code.
[[noreturn]] void ExitProcess(int code);

}  // namespace platform
