#pragma once

#include <filesystem>
#include <utility>

namespace platform {

// A path on the host, as bytes: where a Windows-form path leads once
// DriveMap::ToHost has resolved its drive and names, or a folder made on the
// host beside one. Work on the disk takes this form; it goes back to Windows
// form (DriveMap::ToWindows) only for text shown to the user or logged.
class HostPath {
 public:
  explicit HostPath(std::filesystem::path path) : m_path(std::move(path)) {}

  // The bytes, for the calls that work on the disk; no conversion is implicit,
  // so a path of either form never passes for the other unnoticed.
  const std::filesystem::path& Path() const { return m_path; }
  const char* CString() const { return m_path.c_str(); }
  HostPath Parent() const { return HostPath(m_path.parent_path()); }

  bool operator==(const HostPath& other) const = default;

 private:
  std::filesystem::path m_path;
};

}  // namespace platform
