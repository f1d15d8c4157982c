/*
 * Reads environment variables either from the live process or from a fixed map given at
 * construction, and treats an empty value as absent. HomeFolder and UserName fall back to the
 * password database only for the process form, so a map-backed Environment never looks at the
 * system.
 */
#include "platform/machine/Environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

Environment Environment::Process() {
  Environment environment;
  environment.m_fromProcess = true;
  return environment;
}

Environment Environment::FromValues(std::map<std::string, std::string> values) {
  Environment environment;
  environment.m_values.insert(values.begin(), values.end());
  return environment;
}

std::optional<std::string> Environment::Get(std::string_view name) const {
  if (m_fromProcess) {
    const char* value = std::getenv(std::string(name).c_str());
    // An empty variable counts as unset, the same as in the map form.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
  }
  const auto found = m_values.find(name);
  if (found == m_values.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

std::filesystem::path Environment::HomeFolder() const {
  // HOME wins when it is set and not empty. Otherwise the effective user's entry in the password
  // database is used, or an empty path when that entry is missing.
  if (auto home = Get("HOME")) return *home;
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
