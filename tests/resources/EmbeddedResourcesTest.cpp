/*
 * Checks that the program's linked resources hold the translation text, the first database's ini
 * and archive, and the archive library, and that the file-op layer builds its embedded-database
 * catalogue from them. The second test builds a MachineFileOpHost over a test host, then runs the
 * system 7z tool on the extracted archive.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "installer/services/MachineFileOpHost.h"
#include "platform/base/Resources.h"
#include "resources/ResourceNames.h"
#include "tests/installer/support/TestFileOpHost.h"

using namespace installer;
namespace fs = std::filesystem;

TEST(EmbeddedResources, TheProgramCarriesItsFourResources) {
  const platform::LinkedResources resources;
  const auto text = resources.Find(u"txttransl");
  const auto ini = resources.Find(resource_names::kFirstDatabaseIni);
  const auto archive = resources.Find(resource_names::kFirstDatabaseArchive);
  const auto library = resources.Find(resource_names::kArchiveLibrary);
  // Asserting here stops the test before the data() reads below touch an empty optional.
  ASSERT_TRUE(text && ini && archive && library);
  EXPECT_TRUE(std::string_view(reinterpret_cast<const char*>(text->data()), 3) == "\xEF\xBB\xBF");
  EXPECT_TRUE(std::string_view(reinterpret_cast<const char*>(archive->data()), 6) == "7z\xBC\xAF\x27\x1C");
  EXPECT_TRUE(std::string_view(reinterpret_cast<const char*>(library->data()), 4) ==
              "\x7F"
              "ELF");
}

TEST(EmbeddedResources, TheCatalogueReadsTheEmbeddedDescription) {
  const platform::LinkedResources resources;
  installer::testing::TestFileOpHost testHost(testing_support::MakePrefix().WithDrive('C'));
  MachineFileOpHost::Parts parts;
  parts.drives = &testHost.Drives();
  parts.resources = &resources;
  parts.diagnosticLog = &testHost.diagnosticLog;
  parts.tempFolder = testHost.TempFolder();
  MachineFileOpHost host(parts);
  MyFileOp fileOp(true, host, nullptr, std::make_unique<ShellOps>(host));
  // The catalogue is grouped by type, so at(0).at(0) is the first database of the first group.
  const auto catalogue = fileOp.GetEmbeddedDatabasesByType();
  ASSERT_EQ(catalogue.size(), 1u);
  const TDatabaseEmbedded& tiles = catalogue.at(0).at(0);
  EXPECT_EQ(tiles.baza, u"Fendrell");
  EXPECT_EQ(tiles.targetName, u"plytki_Fendrell");
  EXPECT_EQ(tiles.mdate, TDatabaseDate(2018, 11, 27));
  EXPECT_TRUE(tiles.formatFdb);

  // A real 7z tool lists the archive with the password, and its sizes add up to TARGETSIZE.
  const auto archive = resources.Find(resource_names::kFirstDatabaseArchive);
  // 7z needs a real file, so the archive bytes are written under the test prefix root.
  const fs::path archivePath = testHost.Prefix().Root() / "DB01FULL.7z";
  std::ofstream(archivePath, std::ios::binary)
      .write(reinterpret_cast<const char*>(archive->data()), std::streamsize(archive->size()));
  std::ifstream passwordFile(DBI_ARCHIVE_PASSWORD_FILE);
  const std::string password { std::istreambuf_iterator<char>(passwordFile), {} };
  // The -slt listing prints one "Size = n" line per entry, and stdin from /dev/null keeps 7z from
  // waiting on a prompt.
  const std::string command = "7z l -slt '-p" + password + "' '" + archivePath.string() + "' </dev/null 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  int64_t unpacked = 0;
  int files = 0;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) {
    long long size = 0;
    // Only lines that start with "Size = " match, so "Packed Size = 100" is skipped while "Size =
    // 2048" adds 2048.
    if (sscanf(line, "Size = %lld", &size) == 1) {
      unpacked += size;
      ++files;
    }
  }
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_GE(files, 18);
  EXPECT_EQ(unpacked, tiles.targetSize);
  const std::string wrong = "7z l -p'not the password' '" + archivePath.string() + "' </dev/null >/dev/null 2>&1";
  // With the entry names encrypted, even listing must fail without the right password.
  EXPECT_NE(std::system(wrong.c_str()), 0) << "names are encrypted";
}
