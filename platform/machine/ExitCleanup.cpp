/*
 * Keeps every live ExitCleanup in a doubly linked list headed by g_newest, so removals can run by
 * cost before the process ends through _exit. A constructor links the new entry at the newest end,
 * and a destructor unlinks its entry from wherever it sits.
 */
#include "platform/machine/ExitCleanup.h"

#include <unistd.h>

namespace platform {
namespace {

// The newest registration; the list runs backwards from it.
ExitCleanup* g_newest = nullptr;

}  // namespace

ExitCleanup::ExitCleanup(std::function<void()> action, ExitCleanupCost cost)
    : m_action(std::move(action)), m_cost(cost), m_previous(g_newest) {
  if (m_previous) m_previous->m_next = this;
  g_newest = this;
}

ExitCleanup::~ExitCleanup() {
  if (m_previous) m_previous->m_next = m_next;
  if (m_next) m_next->m_previous = m_previous;
  // The head moves back only when this entry was the newest.
  if (g_newest == this) g_newest = m_previous;
}

void ExitCleanup::RunEach(ExitCleanupCost cost) {
  for (ExitCleanup* entry = g_newest; entry != nullptr; entry = entry->m_previous) {
    if (entry->m_cost != cost) continue;
    // The action is moved out and cleared before it runs. A later RunEach, such as RunExitCleanups
    // after RunQuickExitCleanups, therefore finds nothing to run again.
    auto action = std::move(entry->m_action);
    entry->m_action = nullptr;
    if (action) action();
  }
}

void RunExitCleanups() {
  // The instant and quick removals run before the slow ones, keeping the cost order.
  RunQuickExitCleanups();
  ExitCleanup::RunEach(ExitCleanupCost::Slow);
}

void RunQuickExitCleanups() {
  ExitCleanup::RunEach(ExitCleanupCost::Instant);
  ExitCleanup::RunEach(ExitCleanupCost::Quick);
}

void ExitProcess(int code) {
  RunExitCleanups();
  ::_exit(code);
}

}  // namespace platform
