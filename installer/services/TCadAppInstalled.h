#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "installer/services/ProductLines.h"
#include "platform/base/UnicodeText.h"
#include "platform/machine/WinPath.h"
#include "platform/machine/WindowsPath.h"

namespace installer {

// A candidate or chosen target: a product line and its installation folder.
// The folder's text is parsed here, once, where it becomes a target; every
// step on the disk starts from `path`.
struct TCadAppInstalled {
  TCadAppInstalled() = default;
  TCadAppInstalled(EProductLine line, platform::UnicodeString folderText)
      : productLine(line), folder(std::move(folderText)), path(platform::WinPath::Parse(folder)) {}
  // For a folder taken apart where it entered (the registry's): `parsed` is what
  // the text parses to, with or without its trailing delimiter.
  TCadAppInstalled(EProductLine line, platform::UnicodeString folderText, std::optional<platform::WinPath> parsed)
      : productLine(line), folder(std::move(folderText)), path(std::move(parsed)) {}

  // Whether a Windows program could open the folder (platform::IsValidWindowsPath of its text).
  bool HasValidFolder() const { return folder.size() >= 3 && path && platform::AreWindowsFileNames(path->Names()); }

  EProductLine productLine { 0 };
  // With a trailing delimiter, as the texts show it.
  platform::UnicodeString folder;
  // The folder taken apart; nullopt for text that is no absolute Windows path.
  std::optional<platform::WinPath> path;

  bool operator==(const TCadAppInstalled&) const = default;
};

using TCadAppInstalledVec = std::vector<TCadAppInstalled>;

}  // namespace installer
