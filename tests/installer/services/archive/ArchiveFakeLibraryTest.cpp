// The bridge against a scripted stand-in for the library: references, results the
// real library rarely gives, and a library that lacks an export.

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <optional>

#include "ArchiveFixtures.h"
#include "FakeArchiveLibrary.h"
#include "installer/services/archive/ArcComObject.h"
#include "installer/services/archive/ArcErrors.h"
#include "installer/services/archive/TArc7zDecompressArchive.h"

namespace installer::archive {
namespace {

using namespace archive_fixtures;
using namespace fake_library;

// The module's own functions, reached through a handle of the test's own.
struct TFakeModule {
  // Opening a library that is already loaded gives the same instance. The script set through this
  // handle is therefore the one seen by the bridge's own load of the same path. dlsym gives null
  // for a missing symbol, which the tests check before use.
  explicit TFakeModule(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    setScript = reinterpret_cast<SetScriptFunction>(dlsym(handle, "FakeSetScript"));
    getStats = reinterpret_cast<GetStatsFunction>(dlsym(handle, "FakeGetStats"));
  }
  ~TFakeModule() { dlclose(handle); }
  void* handle;
  SetScriptFunction setScript;
  GetStatsFunction getStats;
};

// 0120777 in octal is the POSIX symbolic-link file type with all permission bits set.
constexpr uint32_t kPosixLink = 0120777;

struct FakeCase {
  const char* label;
  std::vector<FakeItem> items;
  HRESULT openResult;
  HRESULT extractResult;
  std::optional<EArcErrorCategory> category;  // none: success
  int32_t code;
  TFileSet written;
};

// kFile is the five-byte file that extracts as xxxxx. kFolder is a folder, and kEmpty is an empty
// file inside it.
const FakeItem kFile { u"f.txt", 5, 0x20, false, 0, nullptr, 0, true };
const FakeItem kFolder { u"d", 0, 0x10, true, 0, nullptr, 0, true };
const FakeItem kEmpty { u"d/empty", 0, 0x20, false, 0, nullptr, 0, true };

// Takes the item by value, so the shared constants stay unchanged.
FakeItem With(FakeItem item, const char16_t* path) {
  item.path = path;
  return item;
}

// Each case runs open, list and extract against its script. It then checks that the archive
// object's references reach zero, that its last release came after Close, and that no
// TArcComObject is left. It also checks that the password reached the library, whatever result the
// library gave.
TEST(ArchiveFakeLibrary, EveryReferenceIsReturnedWhateverTheLibraryAnswers) {
  FakeItem linkByProperty = With(kFile, u"l1");
  linkByProperty.link = u"/etc/passwd";
  FakeItem linkByPosixMode = With(kFile, u"l2");
  linkByPosixMode.posixMode = kPosixLink;
  FakeItem linkByAttributes = With(kFile, u"l3");
  // Puts the link mode into the high 16 bits of the attributes, with the 0x8000 bit set beside it.
  linkByAttributes.attributes = 0x8000 | (kPosixLink << 16);
  FakeItem linkByReparseBit = With(kFile, u"l4");
  // 0x400 is the Windows reparse-point attribute.
  linkByReparseBit.attributes = 0x400;
  FakeItem unreported = With(kFile, u"never.txt");
  unreported.reported = false;
  FakeItem crcError = With(kFile, u"crc.txt");
  crcError.result = 3;

  // When Extract fails, f.txt is expected to be on disk already. When opening fails, nothing is
  // written. An unreported item must end as kOutcomeUnknownError, not success.
  const FakeCase cases[] {
    { "clean run",
      { kFile, kFolder, kEmpty },
      S_OK,
      S_OK,
      {},
      0,
      { { "f.txt", "xxxxx" }, { "d/", "" }, { "d/empty", "" } } },
    { "extract answers S_FALSE",
      { kFile },
      S_OK,
      S_FALSE,
      EArcErrorCategory::LibraryResult,
      S_FALSE,
      { { "f.txt", "xxxxx" } } },
    { "extract answers E_ABORT",
      { kFile },
      S_OK,
      E_ABORT,
      EArcErrorCategory::LibraryResult,
      E_ABORT,
      { { "f.txt", "xxxxx" } } },
    { "open answers E_ABORT", { kFile }, E_ABORT, S_OK, EArcErrorCategory::LibraryResult, E_ABORT, {} },
    { "open answers S_FALSE", { kFile }, S_FALSE, S_OK, EArcErrorCategory::LibraryResult, S_FALSE, {} },
    { "an entry never reported",
      { unreported, kFile },
      S_OK,
      S_OK,
      EArcErrorCategory::Entry,
      kOutcomeUnknownError,
      { { "f.txt", "xxxxx" } } },
    { "CRC error",
      { crcError, kFile },
      S_OK,
      S_OK,
      EArcErrorCategory::Entry,
      kOutcomeCrcError,
      { { "f.txt", "xxxxx" } } },
    { "link by property",
      { linkByProperty, kFile },
      S_OK,
      S_OK,
      EArcErrorCategory::Entry,
      kOutcomeRefused,
      { { "f.txt", "xxxxx" } } },
    { "link by POSIX mode", { linkByPosixMode }, S_OK, S_OK, EArcErrorCategory::Entry, kOutcomeRefused, {} },
    { "link in the attributes", { linkByAttributes }, S_OK, S_OK, EArcErrorCategory::Entry, kOutcomeRefused, {} },
    { "link by reparse bit", { linkByReparseBit }, S_OK, S_OK, EArcErrorCategory::Entry, kOutcomeRefused, {} },
  };
  TFakeModule module(FAKE_LIBRARY_PATH);
  ASSERT_TRUE(module.setScript && module.getStats);
  TArchiveLibrary library({ FAKE_LIBRARY_PATH });
  TTemporaryFolder work;
  std::ofstream(work.Path() / "a.7z") << "7z-ish";
  const int64_t liveBefore = TArcComObject::LiveObjects();

  for (const FakeCase& test : cases) {
    // A new script is set before each archive is made, so each case opens against its own items
    // and results.
    const FakeScript script { test.items.data(), uint32_t(test.items.size()), test.openResult, test.extractResult };
    module.setScript(&script);
    std::filesystem::remove_all(work.Path() / "out");
    std::optional<EArcErrorCategory> category;
    int32_t code = 0;
    {
      TArc7zDecompressArchive archive(work.Path() / "a.7z", library);
      archive.SetPasswordText(u"secret");
      try {
        archive.ReadEntryList();
        archive.ExtractEverything(work.Path() / "out", true);
      } catch (const EArcError& error) {
        category = error.Category();
        code = error.Code();
      }
    }
    const FakeStats& stats = *module.getStats();
    EXPECT_EQ(category, test.category) << test.label;
    EXPECT_EQ(code, test.code) << test.label;
    EXPECT_EQ(ReadTree(work.Path() / "out"), test.written) << test.label;
    EXPECT_EQ(stats.archiveReferences, 0) << test.label;
    EXPECT_TRUE(stats.lastReleaseAfterClose) << test.label;
    EXPECT_EQ(TArcComObject::LiveObjects(), liveBefore) << test.label;
    EXPECT_EQ(std::u16string(stats.lastPassword), u"secret") << test.label;
  }
}

TEST(ArchiveFakeLibrary, AFailedOpeningIsTriedAgainNextTime) {
  TFakeModule module(FAKE_LIBRARY_PATH);
  TArchiveLibrary library({ FAKE_LIBRARY_PATH });
  TTemporaryFolder work;
  std::ofstream(work.Path() / "a.7z") << "7z-ish";
  const FakeScript script { &kFile, 1, E_ABORT, S_OK };
  module.setScript(&script);
  TArc7zDecompressArchive archive(work.Path() / "a.7z", library);
  // Both calls reach the library's open, so a failed opening is not remembered and leaves no
  // entries.
  EXPECT_THROW(archive.ReadEntryList(), EArcCompressionError);
  EXPECT_THROW(archive.ReadEntryList(), EArcCompressionError);
  EXPECT_EQ(module.getStats()->openCalls, 2);
  EXPECT_EQ(archive.EntryCount(), 0);
}

TEST(ArchiveFakeLibrary, AThreadCountAboveOneIsSetAsTheMTProperty) {
  TFakeModule module(FAKE_LIBRARY_PATH);
  TArchiveLibrary library({ FAKE_LIBRARY_PATH });
  TTemporaryFolder work;
  std::ofstream(work.Path() / "a.7z") << "7z-ish";
  const FakeScript script { &kFile, 1, S_OK, S_OK };
  for (int32_t threads : { 1, 3 }) {
    module.setScript(&script);
    TArc7zDecompressArchive archive(work.Path() / "a.7z", library);
    archive.SetThreadCount(threads);
    archive.ReadEntryList();
    const FakeStats& stats = *module.getStats();
    // A count of 1 sets no property. A count of 3 sets one property named MT, as a VT_UI4 with
    // value 3.
    EXPECT_EQ(stats.setPropertiesCalls, threads > 1 ? 1 : 0) << threads;
    if (threads == 1) continue;
    EXPECT_EQ(std::u16string(stats.propertyName), u"MT");
    EXPECT_EQ(stats.propertyType, VT_UI4);
    EXPECT_EQ(stats.propertyValue, 3u);
  }
}

TEST(ArchiveLibraryLoading, ALibraryLackingAnExportFailsEveryOpeningWithoutCallingIt) {
  TFakeModule module(FAKE_INCOMPLETE_LIBRARY_PATH);
  const FakeScript script { &kFile, 1, S_OK, S_OK };
  module.setScript(&script);
  TArchiveLibrary library({ FAKE_INCOMPLETE_LIBRARY_PATH });
  TTemporaryFolder work;
  std::ofstream(work.Path() / "a.7z") << "7z-ish";
  // Each attempt fails with a Library error while the library still reports itself loaded.
  // createCalls stays 0 throughout, so the bridge never calls into the incomplete library.
  for (int attempt = 0; attempt < 2; ++attempt) {
    TArc7zDecompressArchive archive(work.Path() / "a.7z", library);
    try {
      archive.ReadEntryList();
      ADD_FAILURE() << "opened through an incomplete library";
    } catch (const EArcError& error) {
      EXPECT_EQ(error.Category(), EArcErrorCategory::Library);
      EXPECT_STREQ(error.what(), "Sevenzip: Failed to load 7z.dll");
    }
    EXPECT_TRUE(library.IsArchiveLibraryLoaded());
  }
  EXPECT_EQ(module.getStats()->createCalls, 0);
}

TEST(ArchiveLibraryLoading, AMissingLibraryLoadsOnceItIsPlaced) {
  TTemporaryFolder work;
  const auto placed = work.Path() / "lib" / "7z.dll";
  TArchiveLibrary library({ "7z.so", placed });
  // The first name does not resolve and the second file does not exist yet, so this load fails. A
  // later call tries again and loads the copy once it is in place.
  EXPECT_FALSE(library.LoadArchiveLibrary());
  EXPECT_FALSE(library.IsArchiveLibraryLoaded());
  std::filesystem::create_directories(placed.parent_path());
  std::filesystem::copy_file(FAKE_LIBRARY_PATH, placed);
  EXPECT_TRUE(library.LoadArchiveLibrary());
  EXPECT_EQ(library.LoadedFile(), placed);
}

// A copy of a library file cut after its first `bytes`.
std::filesystem::path CutCopy(const TTemporaryFolder& work, const char* library, size_t bytes) {
  return work.WriteFile("cut.dll", ReadFile(library).substr(0, bytes));
}

// The system's library with `size` bytes at `offset` of its header set to `value`.
std::string PatchedLibrary(size_t offset, uint16_t value, size_t size) {
  // size is 1 or 2, and the value's bytes are copied as they lie in memory.
  std::string bytes = ReadFile(DBI_LIB7Z);
  std::memcpy(bytes.data() + offset, &value, size);
  return bytes;
}

TEST(ArchiveLibraryUsability, OneTestForEveryLibraryFile) {
  TTemporaryFolder work;
  // A FIFO with no writer would block an open for reading. The case expects it to be refused
  // without waiting.
  ASSERT_EQ(::mkfifo((work.Path() / "fifo.dll").c_str(), 0600), 0);
  // Grows the text to at least 4 × 64 = 256 bytes, so a refusal cannot come from the file being
  // too short to hold an ELF header.
  std::string text;
  while (text.size() < 4 * sizeof(Elf64_Ehdr)) text += "not a library\n";
  Elf64_Ehdr own {};
  std::memcpy(&own, ReadFile(DBI_LIB7Z).data(), sizeof own);
  // Picks a machine other than the one in the system library's header, so the patched copy always
  // names a foreign machine.
  const uint16_t otherMachine = own.e_machine == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
  struct Case {
    const char* name;
    std::filesystem::path file;
    bool usable;
  } cases[] = {
    { "the system's library", DBI_LIB7Z, true },
    { "a stand-in with every export", FAKE_LIBRARY_PATH, true },
    { "a stand-in lacking SetLargePageMode", FAKE_INCOMPLETE_LIBRARY_PATH, false },
    { "a stand-in offering CreateObject alone", FAKE_CREATE_ONLY_LIBRARY_PATH, false },
    { "a stand-in that needs SetLargePageMode from elsewhere", FAKE_IMPORTING_LIBRARY_PATH, false },
    { "text, long enough for a whole header", work.WriteFile("text.dll", text), false },
    { "the system's library with one letter of its magic changed",
      work.WriteFile("magic.dll", PatchedLibrary(EI_MAG3, 'G', 1)), false },
    { "the system's library built for another machine",
      work.WriteFile("machine.dll", PatchedLibrary(offsetof(Elf64_Ehdr, e_machine), otherMachine, 2)), false },
    { "the system's library made an executable",
      work.WriteFile("executable.dll", PatchedLibrary(offsetof(Elf64_Ehdr, e_type), ET_EXEC, 2)), false },
    { "an empty file", work.WriteFile("empty.dll", ""), false },
    { "a FIFO, refused without waiting", work.Path() / "fifo.dll", false },
    { "a missing file", work.Path() / "missing.dll", false },
  };
  for (const Case& c : cases) EXPECT_EQ(TArchiveLibrary::IsUsableFile(c.file), c.usable) << c.name;
}

// The cut copies would fault inside the loader if they were ever mapped: each
// runs in a child process, so that a fault fails the test instead of ending it.
TEST(ArchiveLibraryUsability, ACutCopyIsRefusedBeforeItIsMapped) {
  // 64 bytes is exactly sizeof(Elf64_Ehdr), so the header reads whole while what it points to is
  // gone. Each EXPECT_EXIT runs in a child. Exit code 0 means the cut copy was refused, and in the
  // second block it means the fake library was loaded after it.
  for (const size_t bytes : { size_t(1000000), size_t(64), size_t(2000) }) {
    TTemporaryFolder work;
    const std::filesystem::path cut = CutCopy(work, DBI_LIB7Z, bytes);
    EXPECT_EXIT(std::exit(TArchiveLibrary::IsUsableFile(cut) ? 1 : 0), ::testing::ExitedWithCode(0), "")
        << bytes << " bytes";
    // The bridge passes it over and loads the next candidate.
    EXPECT_EXIT(
        {
          TArchiveLibrary library({ cut, FAKE_LIBRARY_PATH });
          std::exit(library.LoadArchiveLibrary() && library.LoadedFile() == FAKE_LIBRARY_PATH ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << bytes << " bytes";
  }
}

}  // namespace
}  // namespace installer::archive
