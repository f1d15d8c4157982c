// dbarc: lists or unpacks a 7z archive through the installer's archive bridge.
//   dbarc list ARCHIVE
//   dbarc extract ARCHIVE DEST
// The password is one line of standard input. Exit codes: 0 every entry written
// (or listed), 1 some entry refused or failed, 2 the archive could not be opened.

#include <cstdio>
#include <iostream>
#include <string>

#include "installer/services/archive/ArcErrors.h"
#include "installer/services/archive/ArcPaths.h"
#include "installer/services/archive/TArc7zDecompressArchive.h"

namespace {

using namespace installer::archive;

constexpr int kAllWritten = 0;
constexpr int kSomeEntryFailed = 1;
constexpr int kCannotOpen = 2;

platform::UnicodeString ReadPassword() {
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return platform::Utf8ToUtf16Lenient(line);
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

int Extract(TArc7zDecompressArchive& archive, const std::string& destination) {
  int result = kAllWritten;
  try {
    archive.ExtractEverything(destination, true);
  } catch (const EArcError& error) {
    result = kSomeEntryFailed;
    if (error.Category() != EArcErrorCategory::Entry) std::fprintf(stderr, "dbarc: %s\n", error.what());
  }
  for (int32_t i = 0; i < archive.EntryCount(); ++i) {
    const TArcSevenzipDecompressItem& entry = archive.EntryAt(i);
    const std::string name = PrintableName(entry.StoredPath());
    switch (entry.EntryOutcome()) {
      case kOutcomeOk: std::printf("written %s\n", name.c_str()); break;
      case kOutcomeRefused: std::printf("refused %s: %s\n", name.c_str(), entry.FailureReason().c_str()); break;
      default: std::printf("failed %s: %s\n", name.c_str(), entry.FailureReason().c_str()); break;
    }
  }
  return result;
}

int Usage() {
  std::fprintf(stderr, "usage: dbarc list ARCHIVE\n       dbarc extract ARCHIVE DEST\n"
                       "The password is read from standard input (one line).\n");
  return kCannotOpen;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const bool list = command == "list" && argc == 3;
  const bool extract = command == "extract" && argc == 4;
  if (!list && !extract) return Usage();
  const platform::UnicodeString password = ReadPassword();
  try {
    TArc7zDecompressArchive archive(argv[2]);
    archive.SetPasswordText(password);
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
