#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/machine/Environment.h"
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
// without a Z: drive): "dbinstall-<uid>", made or taken as PrivateTempFolder
// does. It is removed when the object goes away or the process ends through
// ExitProcess, if nothing is left in it: a run still going keeps its files.
class PrefixPrivateFolder {
 public:
  static std::unique_ptr<PrefixPrivateFolder> Create(const std::filesystem::path& prefixTempFolder);
  ~PrefixPrivateFolder();
  PrefixPrivateFolder(const PrefixPrivateFolder&) = delete;
  PrefixPrivateFolder& operator=(const PrefixPrivateFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

 private:
  explicit PrefixPrivateFolder(std::filesystem::path path);
  void RemoveIfEmpty();

  std::filesystem::path m_path;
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
