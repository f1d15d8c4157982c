#pragma once

#include <array>
#include <filesystem>
#include <vector>

#include "installer/services/archive/ArcComAbi.h"

namespace installer::archive {

// The 7-Zip library, loaded once by absolute path from the first candidate file
// that loads. It is never unloaded: its worker threads may outlive any one archive.
class TArchiveLibrary {
 public:
  explicit TArchiveLibrary(std::vector<std::filesystem::path> candidates);
  ~TArchiveLibrary() = default;
  TArchiveLibrary(const TArchiveLibrary&) = delete;
  TArchiveLibrary& operator=(const TArchiveLibrary&) = delete;

  // True when the library is loaded and exports everything the bridge may call.
  // A library that lacks an export stays loaded but unusable: every later call
  // answers false again, and nothing is called through a missing export.
  bool LoadArchiveLibrary();
  bool IsArchiveLibraryLoaded() const { return m_handle != nullptr; }
  // Makes file the first candidate, unless a library is already loaded.
  void PreferFile(const std::filesystem::path& file);
  const std::filesystem::path& LoadedFile() const { return m_loadedFile; }

  // The library's CreateObject; the library must have loaded completely.
  HRESULT CreateObject(const GUID& classId, const GUID& interfaceId, void** object) const;

  // The one test of whether a file can serve as the library, made without
  // loading it: a whole shared object of this machine, named by an absolute
  // path, that defines every export the bridge may call. Loading it costs a
  // few milliseconds and blocks every other thread's start meanwhile; what it
  // would add, the libraries it needs, is asked of the loader when the bridge
  // loads the file.
  static bool IsUsableFile(const std::filesystem::path& file);

 private:
  void LoadFirstCandidate();
  void ResolveExports();

  using CreateObjectFunction = HRESULT (*)(const GUID*, const GUID*, void**);

  std::vector<std::filesystem::path> m_candidates;
  std::filesystem::path m_loadedFile;
  void* m_handle { nullptr };
  std::array<void*, 7> m_exports {};
  bool m_complete { false };
};

// Where the library is looked for until a caller prefers another file: the
// system package's file. The file operations put the private library
// folder's "7z.dll" first with PreferFile before each archive is opened.
std::vector<std::filesystem::path> ArchiveLibraryCandidates();

// The process-wide library that archives use unless given another.
TArchiveLibrary& ArchiveLibrary();

}  // namespace installer::archive
