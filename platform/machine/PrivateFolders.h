#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/base/Environment.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/ExitCleanup.h"

namespace platform {

// The user's private temporary folder: "dbinstall" in $XDG_RUNTIME_DIR when
// that is a folder of the user, else "dbinstall-<uid>" in $TMPDIR (or /tmp).
// Made with mode 0700; an existing one is used only when it is a real folder
// (no link) of the user that no one else may enter. Nullopt when neither is.
std::optional<std::filesystem::path> PrivateTempFolder(const Environment& environment);

// Where the installer places the runtime libraries that Windows would keep in
// its system folder: $XDG_DATA_HOME (or ~/.local/share) + "/dbinstall/system",
// made with mode 0700 when missing.
std::optional<std::filesystem::path> PrivateLibraryFolder(const Environment& environment);

// The user's private folder inside a folder of the Wine prefix (its temporary
// folder), for a prefix whose drives reach neither private folder above (one
// without a Z: drive): "dbinstall-<uid>".
std::filesystem::path PrefixPrivateFolderPath(const std::filesystem::path& prefixTempFolder);

// A private folder of the user that the runs going on at once share (the
// private temporary folder, or the one in the prefix), made or taken as
// PrivateTempFolder does. Each run holds it (a shared lock on it) while the
// object lives. When the object goes away or the process ends through
// ExitProcess, the folder is removed if nothing is left in it and no other run
// holds it; a run that finds it removed meanwhile makes it anew.
class SharedPrivateFolder {
 public:
  static std::unique_ptr<SharedPrivateFolder> Open(const std::filesystem::path& path);
  ~SharedPrivateFolder();
  SharedPrivateFolder(const SharedPrivateFolder&) = delete;
  SharedPrivateFolder& operator=(const SharedPrivateFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

 private:
  SharedPrivateFolder(std::filesystem::path path, UniqueFd folder);
  void Release();

  std::filesystem::path m_path;
  UniqueFd m_folder;
  ExitCleanup m_exitCleanup;
};

// One folder per run, made with a unique name inside the private temporary
// folder, and removed with all it holds when the object goes away or the
// process ends through ExitProcess. Nothing else is ever removed by it.
class RunFolder {
 public:
  static std::unique_ptr<RunFolder> Create(const std::filesystem::path& privateTempFolder);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

 private:
  explicit RunFolder(std::filesystem::path path);
  void Remove();

  std::filesystem::path m_path;
  ExitCleanup m_exitCleanup;
};

}  // namespace platform
