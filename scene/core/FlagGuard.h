#pragma once

#include <utility>

namespace scene {

// Sets a flag for one scope, errors included, and gives it back its value
// after: a guard against running again inside itself, or a mode for one walk.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag, bool value = true) : m_flag(flag), m_before(std::exchange(flag, value)) {}
  ~FlagGuard() { m_flag = m_before; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& m_flag;
  bool m_before;
};

}  // namespace scene
