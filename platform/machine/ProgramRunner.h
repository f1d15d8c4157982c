#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct RunResult {
  enum class Outcome { Exited, NotFound, StartFailed, WaitFailed };
  Outcome outcome { Outcome::StartFailed };
  int exitCode { 0 };  // the exit status; 128 + the signal for a killed program
};

// Starts a program with an argument vector (posix_spawn, never a shell) and
// waits for it, calling pumpEvents every `poll` while it runs so the window
// stays alive.
RunResult RunAndWait(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::function<void()>& pumpEvents,
                     std::chrono::milliseconds poll = std::chrono::milliseconds(100));

// The first executable file of that name in the folders of $PATH.
std::optional<std::filesystem::path> FindInSearchPath(const std::string& name);

// Opens an http or https address with xdg-open when it is installed, without
// waiting for the browser. Other schemes, control characters and blanks are
// refused, so the address can only ever be an address.
bool OpenWebAddress(const std::string& address);

}  // namespace platform
