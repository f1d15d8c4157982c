// dbarc: lists or unpacks a 7z archive through the installer's archive bridge.
//   dbarc list ARCHIVE
//   dbarc extract ARCHIVE DEST
// The password is one line of standard input, at most 1 KB. Exit codes: 0 every
// entry written (or listed), 1 some entry refused, failed or lost (or the output
// could not be written), 2 the archive could not be opened or the password was
// too long.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "installer/services/archive/ArcErrors.h"
#include "installer/services/archive/ArcPaths.h"
#include "installer/services/archive/TArc7zDecompressArchive.h"
#include "platform/base/Collation.h"
#include "platform/base/ProgramOutput.h"

namespace {

using namespace installer::archive;

constexpr int kAllWritten = 0;
constexpr int kSomeEntryFailed = 1;
constexpr int kCannotOpen = 2;

// The library's key derivation takes longer the longer the password: a line
// beyond any real password is refused before it is handed over.
constexpr size_t kMaxPasswordBytes = 1024;

std::optional<platform::UnicodeString> ReadPassword() {
  std::string line;
  for (int c; (c = std::cin.get()) != EOF && c != '\n';) {
    if (line.size() == kMaxPasswordBytes + 1) return std::nullopt;  // room for a closing '\r'
    line += char(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxPasswordBytes) return std::nullopt;
  return platform::Utf8ToUtf16Lenient(line);
}

namespace fs = std::filesystem;

// The names of the folders an entry lies in (the entry itself for a folder).
std::vector<std::string> FolderNamesOf(const TArcSevenzipDecompressItem& entry) {
  const std::string name = platform::Utf16ToUtf8(entry.StoredPath());
  std::vector<std::string> names;
  for (size_t start = 0;;) {
    const size_t slash = name.find('/', start);
    names.push_back(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (!entry.IsFolder()) names.pop_back();
  return names;
}

// The folders an extraction may make that do not exist yet, parents first: the
// destination with its missing parents, and the folders of the entries' names.
std::vector<fs::path> MissingFolders(const TArc7zDecompressArchive& archive, const fs::path& destination) {
  std::vector<fs::path> missing;
  auto note = [&missing](const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(folder, error))) missing.push_back(folder);
  };
  const fs::path root = fs::absolute(destination).lexically_normal();
  std::vector<fs::path> chain;
  for (fs::path folder = root; folder.has_relative_path(); folder = folder.parent_path())
    chain.insert(chain.begin(), folder);
  for (const fs::path& folder : chain) note(folder);
  for (int32_t i = 0; i < archive.EntryCount(); ++i) {
    fs::path folder = root;
    for (const std::string& name : FolderNamesOf(archive.EntryAt(i))) {
      if (name.empty() || name == "." || name == "..") break;
      folder /= name;
      note(folder);
    }
  }
  return missing;
}

bool AnyFileWritten(const TArc7zDecompressArchive& archive) {
  for (int32_t i = 0; i < archive.EntryCount(); ++i)
    if (!archive.EntryAt(i).IsFolder() && archive.EntryAt(i).EntryOutcome() == kOutcomeOk) return true;
  return false;
}

bool AnyEncryptedDataFailed(const TArc7zDecompressArchive& archive) {
  for (int32_t i = 0; i < archive.EntryCount(); ++i) {
    const TArcSevenzipDecompressItem& entry = archive.EntryAt(i);
    const int outcome = entry.EntryOutcome();
    if (entry.IsEncrypted() && (outcome == kOutcomeDataError || outcome == kOutcomeCrcError)) return true;
  }
  return false;
}

const char* KindOf(const TArcSevenzipDecompressItem& entry) {
  if (entry.IsLink()) return "link";
  return entry.IsFolder() ? "folder" : "file";
}

int List(TArc7zDecompressArchive& archive) {
  for (int32_t i = 0; i < archive.EntryCount(); ++i) {
    const TArcSevenzipDecompressItem& entry = archive.EntryAt(i);
    std::printf("%s %lld %s\n", KindOf(entry), static_cast<long long>(entry.UnpackedSize()),
                PrintableName(entry.StoredPath()).c_str());
  }
  return kAllWritten;
}

// The names a folder lists.
std::set<std::string> NamesListedIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    names.insert(entry.path().filename().string());
  return names;
}

// The written files that a later entry's file took the place of, each with the
// name of that entry: a file system that holds names alike but for case as one
// (vfat, exFAT) lists one name where "A.txt" and then "a.txt" were written.
std::map<int32_t, std::string> LostEntries(const TArc7zDecompressArchive& archive) {
  std::map<std::pair<fs::path, platform::UnicodeString>, std::vector<int32_t>> alike;
  for (int32_t i = 0; i < archive.EntryCount(); ++i) {
    const TArcSevenzipDecompressItem& entry = archive.EntryAt(i);
    if (entry.IsFolder() || entry.EntryOutcome() != kOutcomeOk) continue;
    const fs::path& path = entry.TargetPath();
    alike[{ path.parent_path(), platform::FoldCase(platform::Utf8ToUtf16Lenient(path.filename().string())) }].push_back(
        i);
  }
  std::map<int32_t, std::string> lost;
  for (const auto& [place, entries] : alike) {
    if (entries.size() < 2) continue;
    const std::set<std::string> listed = NamesListedIn(place.first);
    const size_t kept = std::count_if(entries.begin(), entries.end(), [&](int32_t i) {
      return listed.contains(archive.EntryAt(i).TargetPath().filename().string());
    });
    if (kept == entries.size()) continue;
    const std::string last = PrintableName(archive.EntryAt(entries.back()).StoredPath());
    for (size_t i = 0; i + 1 < entries.size(); ++i) lost[entries[i]] = last;
  }
  return lost;
}

// When no file could be unpacked (a wrong password on an archive whose names are
// readable), the folders the extraction made are taken away again: a run that
// wrote nothing leaves nothing.
int Extract(TArc7zDecompressArchive& archive, const std::string& destination) {
  int result = kAllWritten;
  const std::vector<fs::path> missing = MissingFolders(archive, destination);
  try {
    archive.ExtractEverything(destination, true);
  } catch (const EArcError& error) {
    result = kSomeEntryFailed;
    if (error.Category() != EArcErrorCategory::Entry) std::fprintf(stderr, "dbarc: %s\n", error.what());
  }
  if (result != kAllWritten && !AnyFileWritten(archive)) {
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) ::rmdir(folder->c_str());
    if (AnyEncryptedDataFailed(archive))
      std::fprintf(stderr, "dbarc: nothing could be unpacked: the password may be wrong, or the archive damaged\n");
  }
  const std::map<int32_t, std::string> lost = LostEntries(archive);
  if (!lost.empty()) result = kSomeEntryFailed;
  for (int32_t i = 0; i < archive.EntryCount(); ++i) {
    const TArcSevenzipDecompressItem& entry = archive.EntryAt(i);
    const std::string name = PrintableName(entry.StoredPath());
    if (const auto replaced = lost.find(i); replaced != lost.end()) {
      std::printf("lost %s: the file system holds it and %s as one file, and %s came later\n", name.c_str(),
                  replaced->second.c_str(), replaced->second.c_str());
      continue;
    }
    switch (entry.EntryOutcome()) {
      case kOutcomeOk: std::printf("written %s\n", name.c_str()); break;
      case kOutcomeRefused: std::printf("refused %s: %s\n", name.c_str(), entry.FailureReason().c_str()); break;
      default: std::printf("failed %s: %s\n", name.c_str(), entry.FailureReason().c_str()); break;
    }
  }
  return result;
}

int Usage() {
  std::fprintf(stderr,
               "usage: dbarc list ARCHIVE\n       dbarc extract ARCHIVE DEST\n"
               "The password is read from standard input (one line).\n");
  return kCannotOpen;
}

int Run(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const bool list = command == "list" && argc == 3;
  const bool extract = command == "extract" && argc == 4;
  if (!list && !extract) return Usage();
  // With no standard output, what was written could not be told: nothing is
  // made, and no file of the archive takes the closed descriptor's number.
  if (::fcntl(STDOUT_FILENO, F_GETFD) == -1) return platform::ReportOutputFailure("dbarc", errno);
  const std::optional<platform::UnicodeString> password = ReadPassword();
  if (!password) {
    std::fprintf(stderr, "dbarc: the password is longer than %zu bytes\n", kMaxPasswordBytes);
    return kCannotOpen;
  }
  try {
    TArc7zDecompressArchive archive(argv[2]);
    archive.SetPasswordText(*password);
    try {
      archive.ReadEntryList();
    } catch (const EArcError& error) {
      const bool unknown = error.Category() == EArcErrorCategory::LibraryResult && error.Code() == S_FALSE;
      std::fprintf(stderr, "dbarc: cannot open %s: %s%s\n", argv[2], error.what(),
                   unknown ? " (not an archive, damaged, or a wrong password)" : "");
      return kCannotOpen;
    }
    return list ? List(archive) : Extract(archive, argv[3]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "dbarc: %s: %s\n", argv[2], error.what());
    return kCannotOpen;
  }
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunToolMain("dbarc", kCannotOpen,
                               [&] { return platform::FinishStandardOutput("dbarc", Run(argc, argv)); });
}
