/*
 * Runs the built tools (dbprobe, dbinstall-run, dwxtool and makecatalogue) as separate processes
 * against temporary Wine-style prefixes, and checks their output text, their exit codes and the
 * files they leave behind. RunTool takes the tool, a prefix, its arguments and a shell prefix,
 * usually folders.Variables() from a RunFolders whose data and temporary folders are inspected
 * afterwards; most runs finish by requiring the temporary folder to be empty. Exit code 0 marks
 * success, 1 a failure the tool reports, and 2 rejected arguments. Tests that need a full disk, a
 * hidden folder or a foreign file system build them with tmpfs mounts inside a private mount
 * namespace, and skip when none can be made.
 */
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "tests/installer/engine/EngineMachine.h"
#include "tests/installer/engine/RunFixtures.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/ToolRun.h"

using namespace installer::testing;
using testing_support::CanMountPrivately;
using testing_support::InPrivateMounts;
using testing_support::MountFullDisk;
using testing_support::Quoted;
using testing_support::RunTool;
using testing_support::ToolRun;
namespace fs = std::filesystem;

namespace {

// A 64-bit prefix with CAD Talvora too old in the old layout at C:\One and CAD
// Brisenko current in the new layout at C:\Br, and Z: at the root folder as
// Wine maps it.
testing_support::TestPrefix MakePrefixWithTwoInstallations() {
  // Z: maps the host root. C:\One holds its three files directly, while C:\Br holds them under
  // V3_I6x86, and the registry lists TV under One and BR under Br, each subkey giving its PATH.
  auto prefix = testing_support::MakePrefix().WithDrive('C').WithDriveAt('Z', "/").Win64();
  prefix.WithFile('C', "One/CadTalvora.exe", PeFile(u"2.0.3.0"))
      .WithFile('C', "One/Quistor.dll", PeFile(u"5.9.0.0"))
      .WithFile('C', "One/mireth.dll", PeFile(u"2.0.3.0"))
      .WithFile('C', "Br/V3_I6x86/CADBrisenko.exe", PeFile(u"7.1.0.0"))
      .WithFile('C', "Br/V3_I6x86/Quistor.dll", PeFile(u"7.0.0.0"))
      .WithFile('C', "Br/V3_I6x86/mireth.dll", PeFile(u"3.0.0.0"))
      .WithHklm(R"([Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS] 1700000000
"TV"="One"
"BR"="Br"

[Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS\\One] 1700000000
"PATH"="C:\\One"

[Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS\\Br] 1700000000
"PATH"="C:\\Br"
)");
  return prefix;
}

// The line must be followed by a newline, so it has to end a line of the output, though it may
// still be the tail of a longer line.
bool Holds(const std::string& output, const std::string& line) { return output.find(line + "\n") != std::string::npos; }

// The library with every byte of its code section turned into a breakpoint:
// its headers, its section table and its exports stay as they were.
std::string WithCodeDamaged(std::string library) {
  // Expects a 64-bit ELF file. The header and section table are copied out with memcpy rather than
  // read in place, since the string's bytes carry no alignment for these structs.
  Elf64_Ehdr header {};
  std::memcpy(&header, library.data(), sizeof header);
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), library.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
  // Section names are offsets into the string table whose section index the header gives as
  // e_shstrndx. Each section named .text is filled over its sh_size bytes, in place, in the copy
  // that is returned.
  const char* names = library.data() + sections[header.e_shstrndx].sh_offset;
  for (const Elf64_Shdr& section : sections)
    if (std::string_view(names + section.sh_name) == ".text")
      std::memset(library.data() + section.sh_offset, 0xCC, section.sh_size);
  return library;
}

}  // namespace

TEST(DbprobeCatalogue, CandidatesFollowTheCatalogueGiven) {
  const auto prefix = MakePrefixWithTwoInstallations();
  const RunFolders folders;
  const std::string one = R"({"productLine": 1, "folder": "C:\\One\\", "programVersionText": "2.0"})";
  const std::string br = R"({"productLine": 4, "folder": "C:\\Br\\", "programVersionText": "7.1"})";
  struct Case {
    const char* arguments;
    std::string candidates;
  } cases[] = {
    { "--catalogue TILES", "[\n    " + one + ",\n    " + br + "\n  ]" },
    { "--catalogue TILES:formatfdb", "[\n    " + br + "\n  ]" },
    { "--catalogue WALLS --catalogue TILES:formatfdb", "[\n    " + br + "\n  ]" },
    { "--catalogue CABINETS", "[\n    " + br + "\n  ]" },
    { "--catalogue none", "[]" },
    { "--catalogue TILES:formatfdb -- /path:C:\\\\One /product:TV",
      "[\n    {\"productLine\": 1, \"folder\": \"C:\\\\One\\\\\", \"programVersionText\": \"2.0\"},\n    " + br +
          "\n  ]" },
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool(DBI_DBPROBE, prefix, c.arguments, folders.Variables());
    ASSERT_EQ(run.exitCode, 0) << c.arguments;
    EXPECT_NE(run.output.find("\"startupError\": null"), std::string::npos) << run.output;
    // The candidates array must be the last member, indented as the tool prints it and followed by
    // the closing brace.
    EXPECT_NE(run.output.find("\"candidates\": " + c.candidates + "\n}\n"), std::string::npos) << c.arguments << "\n"
                                                                                               << run.output;
  }
  // Without --catalogue, no candidates member is written and the output ends with an array that
  // closes the object.
  const ToolRun plain = RunTool(DBI_DBPROBE, prefix, "", folders.Variables());
  EXPECT_EQ(plain.output.find("candidates"), std::string::npos) << "only with a catalogue";
  EXPECT_TRUE(plain.output.ends_with("]\n}\n")) << plain.output;
  // An unknown suffix, a missing value and a stray word each end the run with exit code 2.
  for (const char* bad : { "--catalogue TILES:fdb", "--catalogue", "--catalogue TILES stray" })
    EXPECT_EQ(RunTool(DBI_DBPROBE, prefix, bad, folders.Variables()).exitCode, 2) << bad;
  EXPECT_TRUE(folders.TempIsEmpty()) << "the descriptions written for the catalogue are removed";
}

// With no drive the engine cannot find a temporary folder. The tool still exits 0, reports that as
// startupError and closes the JSON with an empty candidate list.
TEST(DbprobeCatalogue, AnEngineThatCannotStartIsTheStartupErrorOfWholeJson) {
  const auto prefix = testing_support::MakePrefix();  // no drive at all
  const RunFolders folders;
  const ToolRun run = RunTool(DBI_DBPROBE, prefix, "--catalogue TILES", folders.Variables());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("\"startupError\": \"No folder for temporary files could be used: "), std::string::npos)
      << run.output;
  EXPECT_TRUE(run.output.ends_with(",\n  \"candidates\": []\n}\n")) << run.output;
  EXPECT_TRUE(folders.TempIsEmpty());
}

TEST(DbinstallRun, InstallsTheEmbeddedCatalogue) {
  const auto prefix = MakePrefixWithProInstallation();
  const RunFolders folders;
  const ToolRun run = RunTool(DBI_DBINSTALL_RUN, prefix, "", folders.Variables());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const char* line : { "target: C:\\Cad\\ (product line 5)", "Extracting the archive for database: Fendrell",
                            "The Fendrell database archive extracted", "Installing the database: Fendrell",
                            "The Fendrell database installed", "progress: 100%", "result: installed" })
    EXPECT_TRUE(Holds(run.output, line)) << line << "\n" << run.output;
  EXPECT_NE(run.output.find("installed: Fendrell into C:\\Cad\\Plytki\\ ("), std::string::npos) << run.output;

  archive_fixtures::TFileSet expected = archive_fixtures::ReadTree(DBI_DATABASE_TREE);
  expected.erase("plytki_Fendrell.mdb");  // the new-layout program keeps the .fdb of the pair
  const archive_fixtures::TFileSet installed = archive_fixtures::ReadTree(prefix.DriveFolder('C') / "Cad/Plytki");
  EXPECT_EQ(installed.size(), expected.size());
  for (const auto& [name, content] : expected) {
    ASSERT_TRUE(installed.contains(name)) << name;
    if (!name.ends_with(".dwx")) EXPECT_EQ(installed.at(name), content) << name;
  }
  // The run places its copy of the 7-Zip library in the data folder, where later tests plant bad
  // copies.
  EXPECT_TRUE(fs::is_regular_file(folders.data.Path() / "dbinstall/system/7z.dll"));
  EXPECT_TRUE(folders.TempIsEmpty()) << "the run's folder is removed";
  EXPECT_TRUE(fs::is_empty(folders.temp.Path())) << "and the private folder it was in";
}

// Each case writes a bad library where the run places its own: a truncated copy, a library
// exporting CreateObject only, and a copy whose code WithCodeDamaged overwrote. The run must still
// install and leave the genuine bytes in place.
TEST(DbinstallRun, ADamagedPrivateLibraryIsWrittenAnew) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
    { "the library cut after 1,000,000 bytes", archive_fixtures::ReadFile(DBI_LIB7Z).substr(0, 1000000) },
    { "a library offering CreateObject alone", archive_fixtures::ReadFile(FAKE_CREATE_ONLY_LIBRARY_PATH) },
    { "the library with its code damaged behind whole headers",
      WithCodeDamaged(archive_fixtures::ReadFile(DBI_LIB7Z)) },
  };
  for (const Case& c : cases) {
    // Requires the case's bytes to differ from the genuine library, so that a rewritten file can
    // be told from one left alone.
    ASSERT_NE(c.bytes, archive_fixtures::ReadFile(DBI_LIB7Z)) << c.name;
    const auto prefix = MakePrefixWithProInstallation();
    const RunFolders folders;
    const fs::path library = folders.data.WriteFile("dbinstall/system/7z.dll", c.bytes);
    const ToolRun run = RunTool(DBI_DBINSTALL_RUN, prefix, "", folders.Variables(), true);
    EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.output;
    EXPECT_TRUE(Holds(run.output, "result: installed")) << c.name;
    EXPECT_TRUE(archive_fixtures::ReadFile(library) == archive_fixtures::ReadFile(DBI_LIB7Z)) << c.name;
    EXPECT_TRUE(folders.TempIsEmpty()) << c.name;
  }
}

// The run gets a /dev/shm of its own that is full from the start. In the sh -c script the trailing
// sh becomes $0, so the words after it are "$@" and run as the tool; the script then echoes the
// exit status and what /dev/shm still holds.
TEST(DbinstallRun, AFullSharedMemoryEndsTheRunWithAMessageAndLeavesNoBlock) {
  if (!CanMountPrivately()) GTEST_SKIP() << "no mount namespace for a full /dev/shm";
  const auto prefix = MakePrefixWithProInstallation();
  const RunFolders folders;
  // The run's /dev/shm is a full disk of its own; what is left there afterwards is listed.
  const std::string command = folders.Variables() + " " + InPrivateMounts(MountFullDisk("/dev/shm")) +
                              " sh -c '\"$@\"; echo \"exit $?\"; ls -A /dev/shm' sh";
  const ToolRun run = RunTool(DBI_DBINSTALL_RUN, prefix, "", command, true);
  EXPECT_NE(run.output.find("dbinstall-run: The shared memory (/dev/shm) has no room for the progress block "),
            std::string::npos)
      << run.output;
  // After exit 1 only filler, the entry the full disk started with, may remain, so the run left no
  // progress block behind.
  EXPECT_TRUE(run.output.ends_with("\nexit 1\nfiller\n")) << "no block is left\n" << run.output;
  EXPECT_FALSE(fs::exists(prefix.DriveFolder('C') / "Cad/Plytki"));
  EXPECT_TRUE(folders.TempIsEmpty());
}

// A library folder that takes no new file (full), holding no library or a
// damaged one: the damaged copy is never loaded; the system's library serves
// where it is usable, else the run ends with the libraries' notice.
TEST(DbinstallRun, ALibraryFolderThatCannotBeWrittenFallsBackToTheSystemsLibrary) {
  // The four cases cross two conditions: whether a damaged library is already in the library
  // folder, and whether the system's library can be found.
  if (!CanMountPrivately()) GTEST_SKIP() << "no mount namespace for a full disk";
  const std::string damaged = WithCodeDamaged(archive_fixtures::ReadFile(DBI_LIB7Z));
  struct Case {
    const char* name;
    bool damagedPresent;
    bool systemLibrary;
  } cases[] = {
    { "no library, the system's serves", false, true },
    { "no library and no system library", false, false },
    { "a damaged library, the system's serves", true, true },
    { "a damaged library and no system library", true, false },
  };
  for (const Case& c : cases) {
    const auto prefix = MakePrefixWithProInstallation();
    const RunFolders folders;
    const fs::path system = folders.data.Path() / "dbinstall/system";
    fs::create_directories(system);
    const fs::path copy = folders.data.WriteFile("damaged-7z.dll", damaged);
    // The library folder becomes a 4 MB tmpfs, optionally holding the damaged copy, and yes then
    // fills it until its write fails. The || true keeps that expected failure from ending the
    // setup chain.
    std::string setup = "mount -t tmpfs -o size=4m none " + Quoted(system.string());
    if (c.damagedPresent) setup += " && cp " + Quoted(copy.string()) + " " + Quoted((system / "7z.dll").string());
    setup += " && { yes >" + Quoted((system / "filler").string()) + " 2>/dev/null || true; }";
    // The system's package hidden behind an empty folder.
    if (!c.systemLibrary) setup += " && mount -t tmpfs none " + Quoted(fs::path(DBI_LIB7Z).parent_path().string());
    // The library folder is compared after the run, inside its mounts.
    const std::string command = "DAMAGED_COPY=" + Quoted(copy.string()) +
                                " PLACED_LIBRARY=" + Quoted((system / "7z.dll").string()) + " " + folders.Variables() +
                                " " + InPrivateMounts(setup) +
                                " sh -c '\"$@\"; echo \"exit $?\"; cmp -s \"$DAMAGED_COPY\" \"$PLACED_LIBRARY\" && "
                                "echo unchanged' sh";
    const ToolRun run = RunTool(DBI_DBINSTALL_RUN, prefix, "", command, true);
    // With a system library the run installs. Without one it must stop with the libraries' notice,
    // say nothing about databases, and install nothing.
    if (c.systemLibrary) {
      EXPECT_TRUE(Holds(run.output, "result: installed")) << c.name << "\n" << run.output;
      EXPECT_TRUE(Holds(run.output, "exit 0")) << c.name << "\n" << run.output;
      const fs::path tiles = prefix.DriveFolder('C') / "Cad/Plytki";
      EXPECT_TRUE(fs::exists(tiles) && !fs::is_empty(tiles)) << c.name;
    } else {
      EXPECT_TRUE(Holds(run.output,
                        "dbinstall-run: The installer could not place its libraries in its library "
                        "folder; it cannot continue."))
          << c.name << "\n"
          << run.output;
      EXPECT_TRUE(Holds(run.output, "exit 1")) << c.name << "\n" << run.output;
      EXPECT_EQ(run.output.find("does not contain any databases"), std::string::npos) << run.output;
      EXPECT_FALSE(fs::exists(prefix.DriveFolder('C') / "Cad/Plytki")) << c.name;
    }
    // The test requires the placed damaged copy to stay as it was, since the full folder takes no
    // new file. When none was placed, cmp finds no file and nothing is echoed.
    EXPECT_EQ(Holds(run.output, "unchanged"), c.damagedPresent) << c.name << ": the damaged copy stays as it was";
    EXPECT_TRUE(folders.TempIsEmpty()) << c.name;
  }
}

// With one candidate found, --target 1 lies beyond the list, so targets count from 0. A missing,
// non-numeric or negative value, or a stray word, gives exit 2.
TEST(DbinstallRun, ReportsFailures) {
  const auto prefix = MakePrefixWithProInstallation();
  const RunFolders folders;
  const ToolRun beyond = RunTool(DBI_DBINSTALL_RUN, prefix, "--target 1", folders.Variables(), true);
  EXPECT_EQ(beyond.exitCode, 1);
  EXPECT_NE(beyond.output.find("no candidate target 1 (1 found)"), std::string::npos) << beyond.output;
  for (const char* bad : { "--target", "--target x", "--target -1", "stray" })
    EXPECT_EQ(RunTool(DBI_DBINSTALL_RUN, prefix, bad, folders.Variables()).exitCode, 2) << bad;
  // A prefix with no installation at all gives exit 1.
  const auto empty = testing_support::MakePrefix().WithDrive('C').WithDriveAt('Z', "/");
  EXPECT_EQ(RunTool(DBI_DBINSTALL_RUN, empty, "", folders.Variables()).exitCode, 1) << "no installation";
  EXPECT_FALSE(fs::exists(prefix.DriveFolder('C') / "Cad/Plytki"));
}

// A small file system for the tile folder, mounted (in a user namespace) with
// `mountOptions`; without them a file-size limit that the archive copy already exceeds.
void ExpectFullDiskFails(const std::string& mountOptions) {
  // A non-empty mountOptions gives a tmpfs with those options over the tile folder. An empty one
  // runs the tool under ulimit -f 16 instead.
  const bool smallDisk = !mountOptions.empty();
  const auto prefix = MakePrefixWithProInstallation();
  const RunFolders folders;
  const fs::path tiles = prefix.DriveFolder('C') / "Cad/Plytki";
  fs::create_directories(tiles);
  // The 7-Zip library is in place already: only the databases meet the full disk.
  fs::create_directories(folders.data.Path() / "dbinstall/system");
  fs::copy_file(DBI_LIB7Z, folders.data.Path() / "dbinstall/system/7z.dll");
  const std::string command =
      smallDisk ? folders.Variables() + " " +
                      InPrivateMounts("mount -t tmpfs -o " + mountOptions + " none " + Quoted(tiles.string()))
                : "ulimit -f 16; " + folders.Variables();
  const ToolRun run = RunTool(DBI_DBINSTALL_RUN, prefix, "", command, true);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(Holds(run.output, "result: failed")) << run.output;
  // The log says why: the disk is full, or the file too large.
  const std::string line = smallDisk ? "The database (Fendrell) was not installed: its archive could not be unpacked: "
                                     : "The Fendrell database archive could not be extracted: ";
  const size_t at = run.output.find(line);
  ASSERT_NE(at, std::string::npos) << run.output;
  // The reason is the rest of that output line, from just after the matched text up to the next
  // newline.
  const std::string reason = run.output.substr(at + line.size(), run.output.find('\n', at) - at - line.size());
  EXPECT_NE(reason.find(smallDisk ? "No space left on device" : "File too large"), std::string::npos)
      << mountOptions << ": " << reason;
  // The user is told the system's reason, never a damaged archive.
  EXPECT_EQ(run.output.find("damaged"), std::string::npos) << run.output;
  // The user is told which file and why, also past the file-size limit (the
  // program ignores SIGXFSZ itself, so that the write fails with EFBIG).
  if (!smallDisk)
    EXPECT_NE(run.output.find("\nreason: The archive of the Fendrell database could not be copied"), std::string::npos)
        << run.output;
  if (!smallDisk) EXPECT_TRUE(Holds(run.output, "File too large).")) << run.output;
  // After a failed extraction no installation step begins, as in the wizard.
  if (!smallDisk) EXPECT_EQ(run.output.find("Installing the database: "), std::string::npos) << run.output;
  // On the small disk, the closing reason names the target folder and says the disk is full.
  if (smallDisk)
    EXPECT_TRUE(Holds(run.output,
                      "reason: The Fendrell database could not be unpacked into C:\\Cad\\Plytki. The disk is full."))
        << mountOptions << "\n"
        << run.output;
  EXPECT_TRUE(fs::is_empty(tiles)) << "nothing half-installed";
  EXPECT_TRUE(folders.TempIsEmpty());
}

// A disk without room fails a write in the middle of an entry; one without
// free inodes fails to create an entry's file, which the library reports apart.
TEST(DbinstallRun, AFullDiskIsAFailure) {
  // The two mounted cases run only where a private mount is possible: size=64k runs out of room
  // mid-entry, and nr_inodes=4 runs out of inodes. The file-size case always runs.
  if (CanMountPrivately())
    for (const char* options : { "size=64k", "nr_inodes=4" }) ExpectFullDiskFails(options);
  ExpectFullDiskFails("");
}

// A database installed over one whose folder holds another file system: the
// move into it fails after other files have moved, and those moves are undone.
TEST(DbinstallRun, AMoveThatFailsHalfwayLeavesTheInstalledDatabaseAsItWas) {
  // A first run installs the database. Every file is then rewritten with the user's text, so a
  // file the second run put back from the archive would differ from the snapshot taken before it.
  if (!CanMountPrivately()) GTEST_SKIP() << "no mount namespace for a file system inside the target";
  const auto prefix = MakePrefixWithProInstallation();
  const RunFolders folders;
  ASSERT_EQ(RunTool(DBI_DBINSTALL_RUN, prefix, "", folders.Variables()).exitCode, 0);
  const fs::path tiles = prefix.DriveFolder('C') / "Cad/Plytki";
  // Every installed file changed by the user, so that a file the run replaced shows.
  for (const auto& entry : fs::recursive_directory_iterator(tiles))
    if (entry.is_regular_file())
      std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << "changed " << entry.path().filename();
  const archive_fixtures::TFileSet before = archive_fixtures::ReadTree(tiles);
  const fs::path textures = tiles / "plytki_Fendrell/tex";
  ASSERT_TRUE(fs::is_directory(textures));

  // The tmpfs over tex makes a move into it cross file systems, which the system refuses with
  // EXDEV after earlier files have already moved.
  const ToolRun run =
      RunTool(DBI_DBINSTALL_RUN, prefix, "",
              folders.Variables() + " " + InPrivateMounts("mount -t tmpfs none " + Quoted(textures.string())), true);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  // The folder of another file system is the system's cause.
  EXPECT_TRUE(Holds(run.output,
                    "reason: The files of the Fendrell database could not be moved into C:\\Cad\\Plytki. An "
                    "unexpected error occurred (Invalid cross-device link)."))
      << run.output;
  EXPECT_EQ(archive_fixtures::ReadTree(tiles), before) << "every file as it was, and nothing beside them";
  EXPECT_TRUE(folders.TempIsEmpty());
}

namespace {

// The programs copied into a folder of their own with a Setup.ini beside them,
// for a prefix whose drives may not reach that folder.
struct ProgramFolder {
  // The constructor copies dbprobe and dbinstall-run into a temporary folder beside a Setup.ini
  // naming line BR; Program returns the path of one of them.
  testing_support::TempFolder folder;
  ProgramFolder() {
    for (const fs::path program : { DBI_DBPROBE, DBI_DBINSTALL_RUN })
      fs::copy_file(program, folder.Path() / program.filename());
    folder.WriteFile("Setup.ini", "[INFOPROD]\r\nLINE=BR\r\n");
  }
  std::string Program(const char* name) const { return (folder.Path() / name).string(); }
};

// The user's temporary folder of the prefix, as Wine writes it into user.reg,
// and the folder itself unless asked not to.
void WithUserTemp(testing_support::TestPrefix& prefix, bool makeFolder = true) {
  // The folder is made only when asked, but TEMP is always set as a value that expands
  // %USERPROFILE%. A run without the folder must therefore make it or report it.
  if (makeFolder) prefix.WithFolder('C', "users/tester/AppData/Local/Temp");
  prefix.WithHkcu(R"([Environment] 1700000000
"TEMP"=str(2):"%USERPROFILE%\\AppData\\Local\\Temp"
)");
}

// Returns the text from the first occurrence of from up to, but not including, the next occurrence
// of to. The result is empty when from is absent, and runs to the end of the text when to is
// absent, since npos minus start still reaches past the end.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t start = text.find(from);
  if (start == std::string::npos) return {};
  return text.substr(start, text.find(to, start) - start);
}

}  // namespace

// The same probe runs twice, the second time after the dosdevices link for z: is removed, and must
// list the same candidates. Both runs must also read the Setup.ini beside the program.
TEST(PrefixWithoutZ, ProbesLikeThePrefixWithIt) {
  auto prefix = MakePrefixWithTwoInstallations();
  WithUserTemp(prefix);
  const RunFolders folders;
  const ProgramFolder programs;
  const std::string variables = folders.Variables() + " USER=tester";
  const ToolRun withZ = RunTool(programs.Program("dbprobe"), prefix, "--catalogue TILES:formatfdb", variables);
  fs::remove(prefix.Root() / "dosdevices/z:");
  const ToolRun withoutZ = RunTool(programs.Program("dbprobe"), prefix, "--catalogue TILES:formatfdb", variables);
  ASSERT_EQ(withZ.exitCode, 0);
  ASSERT_EQ(withoutZ.exitCode, 0);
  const std::string candidates = Between(withZ.output, "\"candidates\"", "]");
  EXPECT_NE(candidates.find(R"("folder": "C:\\Br\\")"), std::string::npos) << withZ.output;
  EXPECT_EQ(Between(withoutZ.output, "\"candidates\"", "]"), candidates) << withoutZ.output;
  for (const ToolRun* run : { &withZ, &withoutZ })
    EXPECT_NE(run->output.find("\"Product name: CAD Brisenko\""), std::string::npos) << "Setup.ini is read\n"
                                                                                     << run->output;
  // The log shows the program's folder in Windows form where a drive reaches it, else as the host path.
  const auto windowsForm = platform::DriveMap({ { 'Z', "/" } }).ToWindows(platform::HostPath(programs.folder.Path()));
  ASSERT_TRUE(windowsForm);
  std::string windowsJson;
  for (char c : platform::Utf16ToUtf8(windowsForm->Text()))
    windowsJson += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_NE(withZ.output.find("\"Installation files path: " + windowsJson + "\\\\\""), std::string::npos)
      << withZ.output;
  // Without Z, the host path appears as it is, with a slash appended.
  EXPECT_NE(withoutZ.output.find("\"Installation files path: " + programs.folder.Path().string() + "/\""),
            std::string::npos)
      << withoutZ.output;
  EXPECT_TRUE(fs::is_empty(prefix.DriveFolder('C') / "users/tester/AppData/Local/Temp"))
      << "the private folder is removed";
  EXPECT_FALSE(fs::exists(folders.data.Path() / "dbinstall")) << "probing places no library";
}

TEST(PrefixWithoutZ, InstallsLikeThePrefixWithIt) {
  const ProgramFolder programs;
  // Indexed by the bool withZ, so index 1 holds the run with Z and index 0 the run without it.
  archive_fixtures::TFileSet installed[2];
  for (const bool withZ : { true, false }) {
    auto prefix = MakePrefixWithProInstallation();
    WithUserTemp(prefix);
    if (!withZ) fs::remove(prefix.Root() / "dosdevices/z:");
    const RunFolders folders;
    const ToolRun run = RunTool(programs.Program("dbinstall-run"), prefix, "", folders.Variables() + " USER=tester");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Holds(run.output, "result: installed")) << run.output;
    installed[withZ] = archive_fixtures::ReadTree(prefix.DriveFolder('C') / "Cad/Plytki");
    EXPECT_TRUE(fs::is_empty(prefix.DriveFolder('C') / "users/tester/AppData/Local/Temp")) << "withZ " << withZ;
  }
  EXPECT_FALSE(installed[true].empty());
  EXPECT_TRUE(installed[false] == installed[true]) << "the same files with the same content";
}

// The temporary folder is named in the registry but not made. The tool must make it, or, when a
// file stands where users/tester/AppData should be a folder, fail and name the Windows path it
// wanted.
TEST(PrefixWithoutZ, AMissingTemporaryFolderIsMadeOrNamed) {
  const ProgramFolder programs;
  struct Case {
    const char* name;
    const char* inTheWay;  // a file where a folder of the path should be, or nothing
    int exitCode;
    const char* output;
  } cases[] = {
    { "made as Wine makes it", nullptr, 0, "result: installed" },
    { "a file in its way", "users/tester/AppData", 1,
      "No folder for temporary files could be used: C:\\users\\tester\\AppData\\Local\\Temp (" },
  };
  for (const Case& c : cases) {
    auto prefix = MakePrefixWithProInstallation();
    WithUserTemp(prefix, false);
    if (c.inTheWay) prefix.WithFile('C', c.inTheWay, "a file");
    fs::remove(prefix.Root() / "dosdevices/z:");
    const RunFolders folders;
    const ToolRun run =
        RunTool(programs.Program("dbinstall-run"), prefix, "", folders.Variables() + " USER=tester", true);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find(c.output), std::string::npos) << c.name << "\n" << run.output;
    EXPECT_EQ(run.output.find("does not contain any databases"), std::string::npos) << c.name << "\n" << run.output;
    const fs::path temp = prefix.DriveFolder('C') / "users/tester/AppData/Local/Temp";
    // The temporary folder exists and is empty after the run exactly when nothing stood in its
    // way.
    EXPECT_EQ(fs::is_directory(temp) && fs::is_empty(temp), !c.inTheWay) << c.name;
  }
}

// Each tool's standard output goes to a full disk. In the sh -c script $0 is the disk's path, and
// 2>&1 comes before >"$0"/output, so standard error still reaches the test's pipe while standard
// output goes to the file.
TEST(ToolOutput, OutputThatCannotBeWrittenIsAFailure) {
  if (!CanMountPrivately()) GTEST_SKIP() << "no mount namespace for a full disk";
  const auto prefix = MakePrefixWithProInstallation();
  const RunFolders folders;
  const std::string text = folders.temp.WriteFile("t.txt", "text").string();
  // Standard output goes to a file on a small disk of the test's own, filled
  // up first; standard error to the test.
  const testing_support::TempFolder disk;
  const std::string fullDisk = Quoted(disk.Path().string());
  const std::string toFullDisk = folders.Variables() + " " + InPrivateMounts(MountFullDisk(disk.Path().string())) +
                                 " sh -c '\"$@\" 2>&1 >\"$0\"/output' " + fullDisk;
  const struct {
    const char* name;
    std::string tool;
    std::string arguments;
  } cases[] = {
    { "dbprobe", DBI_DBPROBE, "--catalogue TILES" },
    { "dbinstall-run", DBI_DBINSTALL_RUN, "" },
    { "dwxtool", DWXTOOL_PATH, "probe '" + text + "'" },
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.tool, prefix, c.arguments, toFullDisk);
    EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find(std::string(c.name) + ": cannot write the output: No space left on device"),
              std::string::npos)
        << c.name << "\n"
        << run.output;
  }
}

// HOME and TMPDIR point to fresh folders and the XDG variables are set empty. The home folder must
// stay empty, and the temporary one may hold folders but no files.
TEST(DbprobeCatalogue, ProbingWritesNothing) {
  const auto prefix = MakePrefixWithTwoInstallations();
  const testing_support::TempFolder home, temp;
  const ToolRun run = RunTool(
      DBI_DBPROBE, prefix, "--catalogue TILES",
      "HOME='" + home.Path().string() + "' XDG_DATA_HOME= XDG_RUNTIME_DIR= TMPDIR='" + temp.Path().string() + "'");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find(R"("folder": "C:\\Br\\")"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::is_empty(home.Path())) << "no library folder is made";
  for (const auto& entry : fs::recursive_directory_iterator(temp.Path()))
    EXPECT_TRUE(entry.is_directory()) << entry.path() << " is left";
}

// makecatalogue writes a tree and a description, and running it again over a tree it made
// succeeds. After the failing cases, the user's files keep their text and no description exists
// for a tree that was refused.
TEST(Makecatalogue, RefusesWhatIsNoTreeOfItsAndFailsWhenItsWritesFail) {
  const testing_support::TempFolder work;
  const auto prefix = testing_support::MakePrefix();
  auto make = [&](const std::string& arguments, const std::string& shellPrefix = "") {
    return RunTool(DBI_MAKECATALOGUE, prefix, arguments, shellPrefix, true);
  };
  const fs::path tree = work.Path() / "tree", description = work.Path() / "DB01INI.ini";
  const std::string made = "'" + tree.string() + "' '" + description.string() + "'";
  ASSERT_EQ(make(made).exitCode, 0);
  ASSERT_EQ(make(made).exitCode, 0) << "a tree it made is made again";
  EXPECT_TRUE(fs::is_regular_file(tree / "plytki_Fendrell.fdb"));

  const fs::path file = work.WriteFile("notes.txt", "the user's notes");
  const fs::path folder = work.WriteFile("mine/letter.txt", "the user's letter").parent_path();
  // The description goes to a full disk of the test's own, where one can be mounted.
  const fs::path disk = work.Path() / "disk";
  fs::create_directory(disk);
  const bool canMount = CanMountPrivately();
  // Cases that need a private mount are skipped where none can be made. In the file-size case,
  // trap '' XFSZ ignores the signal under ulimit -f 4, so the write fails and the tool reports it
  // rather than being killed.
  struct Case {
    const char* name;
    std::string arguments;
    std::string shellPrefix;
    std::string message;
    bool needsPrivateMount { false };
  } cases[] = {
    { "a file named as the tree", "'" + file.string() + "' '" + (work.Path() / "x").string() + "'", "",
      file.string() + " exists and is not a folder" },
    { "a folder of other files", "'" + folder.string() + "' '" + (work.Path() / "x").string() + "'", "",
      folder.string() + " holds letter.txt" },
    { "a full disk under the description", "'" + tree.string() + "' '" + (disk / "DB01INI.ini").string() + "'",
      InPrivateMounts(MountFullDisk(disk.string())), "No space left on device", true },
    { "a file size limit under the tree",
      "'" + (work.Path() / "tree2").string() + "' '" + (work.Path() / "x").string() + "'",
      "trap '' XFSZ; ulimit -f 4; ", "makecatalogue: " },
  };
  for (const Case& c : cases) {
    if (c.needsPrivateMount && !canMount) continue;
    const ToolRun run = make(c.arguments, c.shellPrefix);
    EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << "\n" << run.output;
  }
  EXPECT_EQ(archive_fixtures::ReadFile(file), "the user's notes");
  EXPECT_EQ(archive_fixtures::ReadFile(folder / "letter.txt"), "the user's letter");
  EXPECT_FALSE(fs::exists(work.Path() / "x")) << "no description for a tree that was not made";
}
