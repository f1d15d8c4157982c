#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The environment variables the program reads, captured once at start-up so
// that every part sees the same values however often it asks, and tests can
// hand in their own instead of changing the process environment.
class Environment {
 public:
  // The process's variables as they are now; later changes are not seen.
  static Environment Process();
  // The process's variables as the program found them: captured at the first
  // call, which the program's start makes, and the same for every reader
  // after, whatever the process's environment becomes.
  static const Environment& AtStartUp();
  static Environment FromValues(std::map<std::string, std::string> values);

  // Unset and empty variables both read as absent.
  std::optional<std::string> Get(std::string_view name) const;
  // $HOME, else the home folder of the user's account entry.
  std::filesystem::path HomeFolder() const;
  // $USER, else the name of the user's account entry: the name Wine gives the
  // user's profile folder (C:\users\NAME).
  std::string UserName() const;

 private:
  bool m_fromProcess { false };
  std::map<std::string, std::string, std::less<>> m_values;
};

}  // namespace platform
