/*
 * Lets an archive operation run on a worker thread while the serving thread drains a shared queue
 * of work the worker hands back. Serve claims the caller and starts the runner. Call queues work
 * and blocks until it has run, Post queues it without waiting, and failures travel back as
 * exception pointers.
 */
#include "installer/services/archive/ArcCallerThread.h"

#include <stdexcept>

namespace installer::archive {

void TArcCallerThread::Serve(const std::function<void()>& operation) {
  {
    std::lock_guard lock(m_lock);
    if (m_serving) throw std::logic_error("an archive operation is running already");
    m_owner = std::this_thread::get_id();
    m_serving = true;
    m_operationDone = false;
  }
  std::exception_ptr failure;
  std::thread runner;
  try {
    runner = std::thread([&] {
      try {
        operation();
      } catch (...) {
        failure = std::current_exception();
      }
      std::lock_guard lock(m_lock);
      m_operationDone = true;
      m_changed.notify_all();
    });
  } catch (...) {
    // The runner never started, so the claim is released here; otherwise every later Serve would
    // throw.
    std::lock_guard lock(m_lock);
    m_serving = false;
    throw;
  }
  // Posted work that throws does not stop the operation; its failure is
  // rethrown once the operation has ended.
  std::exception_ptr postedFailure;
  std::unique_lock lock(m_lock);
  for (;;) {
    m_changed.wait(lock, [&] { return m_operationDone || !m_work.empty(); });
    // The loop ends only when the operation is done and the queue is empty, so work queued just
    // before done is still run.
    if (m_work.empty()) break;
    std::function<void()> work = std::move(m_work.front());
    m_work.pop_front();
    lock.unlock();
    try {
      work();
    } catch (...) {
      if (!postedFailure) postedFailure = std::current_exception();
    }
    lock.lock();
  }
  // Cleared before the join, so a late Post drops its work and a late Call throws instead of
  // waiting for a loop that has ended.
  m_serving = false;
  lock.unlock();
  runner.join();
  if (failure) std::rethrow_exception(failure);
  if (postedFailure) std::rethrow_exception(postedFailure);
}

void TArcCallerThread::Call(const std::function<void()>& work) {
  // On the caller's own thread the work runs directly, since waiting on the serving loop from
  // inside it would never return.
  if (IsCurrent()) return work();
  std::exception_ptr failure;
  bool done = false;
  std::unique_lock lock(m_lock);
  if (!m_serving) throw std::logic_error("no archive operation is running");
  m_work.push_back([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard doneLock(m_lock);
    done = true;
    m_changed.notify_all();
  });
  m_changed.notify_all();
  m_changed.wait(lock, [&] { return done; });
  lock.unlock();
  if (failure) std::rethrow_exception(failure);
}

void TArcCallerThread::Post(std::function<void()> work) {
  if (IsCurrent()) return work();
  std::lock_guard lock(m_lock);
  if (!m_serving) return;
  m_work.push_back(std::move(work));
  m_changed.notify_all();
}

}  // namespace installer::archive
