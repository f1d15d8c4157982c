/*
 * Finds the Wine prefix folder from the environment and turns its dosdevices links into a drive
 * map. Drives checks Exists first, so a prefix that is not a folder yields only Z: mapped to "/".
 */
#include "platform/machine/WinePrefix.h"

#include <system_error>

namespace platform {

namespace fs = std::filesystem;

WinePrefix WinePrefix::Locate(const Environment& environment) {
  if (auto prefix = environment.Get("WINEPREFIX")) return WinePrefix(*prefix);
  return WinePrefix(environment.HomeFolder() / ".wine");
}

bool WinePrefix::Exists() const {
  std::error_code error;
  return !m_root.empty() && fs::is_directory(m_root, error);
}

std::map<char, fs::path> WinePrefix::Drives() const {
  if (!Exists()) return { { 'Z', fs::path("/") } };
  std::map<char, fs::path> drives;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const fs::path link = m_root / "dosdevices" / std::string { letter, ':' };
    std::error_code error;
    const fs::path target = fs::canonical(link, error);
    // canonical follows the whole link chain, so a dangling link sets error. The second error test
    // catches an is_directory failure, and either case skips the letter.
    if (error || !fs::is_directory(target, error) || error) continue;
    drives.emplace(char(letter - 'a' + 'A'), target);
  }
  return drives;
}

}  // namespace platform
