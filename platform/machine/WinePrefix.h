#pragma once

#include <filesystem>
#include <map>

#include "platform/base/Environment.h"

namespace platform {

// The folder that stands for the Windows machine, laid out the way Wine lays a
// machine out: drives as dosdevices links, the registry in system.reg and user.reg.
class WinePrefix {
 public:
  // $WINEPREFIX, else ~/.wine.
  static WinePrefix Locate(const Environment& environment);
  explicit WinePrefix(std::filesystem::path root) : m_root(std::move(root)) {}

  const std::filesystem::path& Root() const { return m_root; }
  bool Exists() const;
  std::filesystem::path SystemRegistryFile() const { return m_root / "system.reg"; }
  std::filesystem::path UserRegistryFile() const { return m_root / "user.reg"; }

  // Upper-case drive letter -> the folder its dosdevices link leads to, resolved.
  // Dangling links and links to non-folders are no drives. With no prefix on
  // the machine, Z: alone stands for "/", as Wine maps it.
  std::map<char, std::filesystem::path> Drives() const;

 private:
  std::filesystem::path m_root;
};

}  // namespace platform
