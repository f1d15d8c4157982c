/*
 * Snapshots environment variables into a map, either from the process's environ or from given
 * values. AtStartUp keeps the first process snapshot for every later reader. Only a process
 * snapshot falls back to the user's account entry for the home folder and user name, so snapshots
 * built from values see only what they were given.
 */
#include "platform/base/Environment.h"

#include <pwd.h>
#include <unistd.h>

extern char** environ;

namespace platform {

Environment Environment::Process() {
  Environment environment;
  environment.m_fromProcess = true;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    const size_t equals = variable.find('=');
    // Entries without '=' are skipped, and emplace keeps the first of duplicate names.
    if (equals != std::string_view::npos)
      environment.m_values.emplace(variable.substr(0, equals), variable.substr(equals + 1));
  }
  return environment;
}

const Environment& Environment::AtStartUp() {
  static const Environment environment = Process();
  return environment;
}

Environment Environment::FromValues(std::map<std::string, std::string> values) {
  Environment environment;
  environment.m_values.insert(values.begin(), values.end());
  return environment;
}

std::optional<std::string> Environment::Get(std::string_view name) const {
  const auto found = m_values.find(name);
  if (found == m_values.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

std::filesystem::path Environment::HomeFolder() const {
  if (auto home = Get("HOME")) return *home;
  // A snapshot from FromValues never reads the account database, so tests get an empty path here.
  if (!m_fromProcess) return {};
  const passwd* entry = ::getpwuid(::geteuid());
  return entry != nullptr && entry->pw_dir != nullptr ? std::filesystem::path(entry->pw_dir) : std::filesystem::path();
}

std::string Environment::UserName() const {
  if (auto user = Get("USER")) return *user;
  if (!m_fromProcess) return {};
  const passwd* entry = ::getpwuid(::geteuid());
  return entry != nullptr && entry->pw_name != nullptr ? std::string(entry->pw_name) : std::string();
}

}  // namespace platform
