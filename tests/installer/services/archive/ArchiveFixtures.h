#pragma once

// Small helpers that make archives with the 7z tool and look at what an
// extraction left behind.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace archive_fixtures {

using TTemporaryFolder = testing_support::TempFolder;

// Runs a program with its standard input on /dev/null and its output discarded;
// returns its exit code.
int RunTool(const std::vector<std::string>& arguments, const std::filesystem::path& folder);

// Files by relative name; a name ending in "/" is an empty folder.
using TFileSet = std::map<std::string, std::string>;

void WriteFiles(const std::filesystem::path& folder, const TFileSet& files);

// Packs the files with the 7z tool. Flags come after the password, e.g.
// {"-mhe=on"} (encrypted names) or {"-mhe=off", "-ms=off"}.
std::filesystem::path MakeArchive(const std::filesystem::path& work, const std::string& name, const TFileSet& files,
                                  const std::string& password, const std::vector<std::string>& flags);

// Renames an entry inside an archive (names the tool would never store itself).
void RenameEntry(const std::filesystem::path& archive, const std::string& password, const std::string& from,
                 const std::string& to);

// Every file and folder below folder, relative, folders ending in "/", with the
// content of files; links show as "-> target".
TFileSet ReadTree(const std::filesystem::path& folder);
// Whether a temporary file of an unfinished entry is left anywhere below folder.
bool HasTemporaryFiles(const std::filesystem::path& folder);

std::string ReadFile(const std::filesystem::path& file);

// Bytes that do not pack: an archive of them is about as large as they are.
std::string NoiseBytes(size_t size, uint32_t seed);

// The volumes "NAME.001", "NAME.002", ... that "7z a -v..." made of archive NAME.
std::vector<std::filesystem::path> VolumesOf(const std::filesystem::path& archive);

}  // namespace archive_fixtures
