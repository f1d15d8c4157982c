#pragma once

#include <filesystem>

namespace installer {

// What the file operations ask of a host path before they act on it; a link
// at the last name is reported as a link, never as what it leads to.
namespace host_files {

enum class EntryKind { Missing, File, Folder, Link, Other };
EntryKind KindOf(const std::filesystem::path& path);

// How deep the walks of the installer go below the folder they start in.
constexpr int kMaxTreeDepth = 256;

}  // namespace host_files
}  // namespace installer
