#include "installer/services/archive/ArchiveLibrary.h"

#include <dlfcn.h>

#include "installer/services/archive/SharedObjectFile.h"

namespace installer::archive {

namespace {

// Every export the library must offer before it counts as usable, in the order
// the function addresses are kept.
constexpr std::array<const char*, 7> kExportNames {
  "CreateObject",       "GetHandlerProperty2", "GetHandlerProperty", "GetMethodProperty",
  "GetNumberOfFormats", "GetNumberOfMethods",  "SetLargePageMode",
};

constexpr const char* kSystemLibraryFile = "/usr/lib/p7zip/7z.so";

}  // namespace

TArchiveLibrary::TArchiveLibrary(std::vector<std::filesystem::path> candidates) : m_candidates(std::move(candidates)) {}

bool TArchiveLibrary::LoadArchiveLibrary() {
  if (!m_handle) {
    LoadFirstCandidate();
    if (m_handle) ResolveExports();
  }
  return m_complete;
}

void TArchiveLibrary::PreferFile(const std::filesystem::path& file) {
  if (m_handle || (!m_candidates.empty() && m_candidates.front() == file)) return;
  std::erase(m_candidates, file);
  m_candidates.insert(m_candidates.begin(), file);
}

bool TArchiveLibrary::IsUsableFile(const std::filesystem::path& file) {
  return file.is_absolute() && DefinesEverySymbol(file, kExportNames);
}

void TArchiveLibrary::LoadFirstCandidate() {
  for (const std::filesystem::path& file : m_candidates) {
    // Only absolute names: a bare name would search the loader's paths. A
    // damaged file is never mapped: a cut copy faults when its pages are touched.
    if (!file.is_absolute() || !IsWholeSharedObject(file)) continue;
    // Local binding keeps the library's Win32-like exports away from our code.
    if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      m_handle = handle;
      m_loadedFile = file;
      return;
    }
  }
}

void TArchiveLibrary::ResolveExports() {
  m_complete = true;
  for (size_t i = 0; i < kExportNames.size(); ++i) {
    m_exports[i] = dlsym(m_handle, kExportNames[i]);
    if (!m_exports[i]) m_complete = false;
  }
}

HRESULT TArchiveLibrary::CreateObject(const GUID& classId, const GUID& interfaceId, void** object) const {
  *object = nullptr;
  if (!m_complete) return E_UNEXPECTED;
  return reinterpret_cast<CreateObjectFunction>(m_exports[0])(&classId, &interfaceId, object);
}

std::vector<std::filesystem::path> ArchiveLibraryCandidates() { return { kSystemLibraryFile }; }

TArchiveLibrary& ArchiveLibrary() {
  static TArchiveLibrary library(ArchiveLibraryCandidates());
  return library;
}

}  // namespace installer::archive
