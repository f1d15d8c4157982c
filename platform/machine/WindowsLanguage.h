#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/base/Environment.h"

namespace platform {

// The Windows language identifier of a POSIX locale name ("pl_PL.UTF-8" gives
// 0x0415), mapped as Wine maps it: language and country, else the language's
// default; "C" and "POSIX" are US English. Nullopt for a language not known.
std::optional<uint16_t> LangIdFromLocale(std::string_view locale);

// The user's language as Wine takes it from the environment: the first set of
// LC_ALL, LC_MESSAGES and LANG; US English (0x0409) when none names a known one.
uint16_t UserDefaultLangId(const Environment& environment);

}  // namespace platform
