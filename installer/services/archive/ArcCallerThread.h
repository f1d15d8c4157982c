#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace installer::archive {

// The thread that calls into an archive, and work handed to it from the threads
// the library calls back on. The library may call back on any of its threads,
// while the archive's handlers drive the window, which only the calling thread
// may touch: so each library operation runs on a thread of its own while the
// calling thread runs the handlers it is handed.
class TArcCallerThread {
 public:
  TArcCallerThread() = default;
  TArcCallerThread(const TArcCallerThread&) = delete;
  TArcCallerThread& operator=(const TArcCallerThread&) = delete;

  bool IsCurrent() const { return std::this_thread::get_id() == m_owner.load(); }

  // Makes the current thread the caller, runs operation on a new thread and
  // runs what it is handed meanwhile, until the operation and the work handed
  // over have ended. Returns the operation's result; rethrows what it throws.
  // Throws std::logic_error when an operation is served already.
  template <class Result>
  Result Serve(const std::function<Result()>& operation) {
    Result result {};
    Serve(std::function<void()>([&] { result = operation(); }));
    return result;
  }
  void Serve(const std::function<void()>& operation);

  // Runs work on the caller's thread and waits for it; rethrows what it throws.
  // Throws std::logic_error when no operation is being served.
  void Call(const std::function<void()>& work);
  // Runs work on the caller's thread later, without waiting. Work posted while
  // nothing is served is dropped.
  void Post(std::function<void()> work);

 private:
  std::atomic<std::thread::id> m_owner { std::this_thread::get_id() };
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::deque<std::function<void()>> m_work;
  bool m_serving { false };
  bool m_operationDone { false };
};

}  // namespace installer::archive
