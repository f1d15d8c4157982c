// The dbarc tool: its lines and exit codes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ArchiveFixtures.h"
#include "tests/support/PrivateMounts.h"

namespace {

using namespace archive_fixtures;

// The exit code and the captured standard output and standard error of one run of the tool.
struct TToolRun {
  int exitCode;
  std::string output;
  std::string errors;
};

// Runs the tool in work through sh, with the password line piped to its standard input, standard
// output and error sent to out.txt and err.txt, and the tool's status written to rc.txt, then
// reads those three files back. The file names are fixed, so each run overwrites the last run's
// files in the same folder. The status comes from rc.txt and not from RunTool, because sh reports
// the status of the pipeline's last command, which here is the tool.
TToolRun RunDbarc(const std::filesystem::path& work, const std::string& passwordLine,
                  const std::vector<std::string>& arguments) {
  // The password goes in on standard input, as a user would type it.
  // sh takes the tool as $0 and the password as $1, shifted away before "$@".
  std::vector<std::string> command {
    "sh", "-c", "pw=\"$1\"; shift; printf '%s\\n' \"$pw\" | \"$0\" \"$@\" > out.txt 2> err.txt; echo $? > rc.txt",
    DBARC_PATH, passwordLine
  };
  // Appended after the password so that, once sh shifts the password away, these become "$@".
  command.insert(command.end(), arguments.begin(), arguments.end());
  RunTool(command, work);
  // std::stoi stops at the newline that echo leaves, so "2\n" reads as 2.
  return { std::stoi(ReadFile(work / "rc.txt")), ReadFile(work / "out.txt"), ReadFile(work / "err.txt") };
}

// Each line of list names the kind, the size and the name, and extract prints one "written" line
// per entry, in the same order as list.
TEST(DbarcTool, ListsAndExtractsWithOneLinePerEntry) {
  TTemporaryFolder work;
  // -mhe=on is the 7-Zip switch that encrypts the headers, so even listing the names needs the
  // password.
  const auto archiveFile = MakeArchive(work.Path(), "a.7z", { { "a.txt", "abc" }, { "d/", "" } }, "pw", { "-mhe=on" });
  const TToolRun list = RunDbarc(work.Path(), "pw", { "list", archiveFile.string() });
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.output, "folder 0 d\nfile 3 a.txt\n");
  const TToolRun extract =
      RunDbarc(work.Path(), "pw", { "extract", archiveFile.string(), (work.Path() / "out").string() });
  EXPECT_EQ(extract.exitCode, 0);
  EXPECT_EQ(extract.output, "written d\nwritten a.txt\n");
  EXPECT_EQ(ReadFile(work.Path() / "out" / "a.txt"), "abc");
}

// On exFAT (a loop image, mounted through FUSE in a mount namespace of the
// test's own), "A.txt" and "a.txt" are one file: the entry written first is
// lost, and the tool says so.
TEST(DbarcTool, AnEntryLostToANameAlikeButForCaseIsNamedAndExitsOne) {
  // Attaching a loop device needs root, so the test skips for any other user.
  if (geteuid() != 0) GTEST_SKIP() << "loop devices need root";
  TTemporaryFolder work;
  const auto archiveFile =
      MakeArchive(work.Path(), "a.7z", { { "A.txt", "upper" }, { "a.txt", "lower" }, { "b.txt", "b" } }, "pw", {});
  // Mounts are made private first so that the exFAT mount stays inside the namespace that unshare
  // makes. Any failing setup step exits 77, which the test takes as a skip. The tool is $0, from
  // the DBARC_PATH argument after the script. The names and a.txt's content are read before the
  // unmount, because they are gone after it.
  const std::string script =
      "mount --make-rprivate / && mkdir dest && truncate -s 64M img && mkfs.exfat img >/dev/null 2>&1 && "
      "mount -o loop -t exfat-fuse img dest >/dev/null 2>&1 || exit 77\n"
      "printf 'pw\\n' | \"$0\" extract a.7z dest/out > out.txt 2> err.txt; echo $? > rc.txt\n"
      "ls dest/out > names.txt; cat dest/out/a.txt > content.txt; umount dest\n";
  // RunTool's result is compared with the 77 that the script uses to mean that its setup failed.
  if (RunTool({ "unshare", "-m", "sh", "-c", script, DBARC_PATH }, work.Path()) == 77)
    GTEST_SKIP() << "no exFAT file system can be mounted here (a loop device, exfatprogs and exfat-fuse)";
  EXPECT_EQ(ReadFile(work.Path() / "rc.txt"), "1\n");
  EXPECT_EQ(ReadFile(work.Path() / "out.txt"),
            "lost A.txt: the file system holds it and a.txt as one file, and a.txt came later\n"
            "written a.txt\nwritten b.txt\n");
  EXPECT_EQ(ReadFile(work.Path() / "content.txt"), "lower");
  // Only lengths are compared, because "A.txt\nb.txt\n" and "a.txt\nb.txt\n" are the same size, so
  // either case of the surviving name passes, while a second file would not.
  EXPECT_EQ(ReadFile(work.Path() / "names.txt").size(), std::string("a.txt\nb.txt\n").size()) << "one file of the two";
}

TEST(DbarcTool, RefusedEntriesExitOneAndUnopenableArchivesTwo) {
  TTemporaryFolder work;
  const auto archiveFile =
      MakeArchive(work.Path(), "a.7z", { { "a.txt", "abc" }, { "b.txt", "b" } }, "pw", { "-mhe=on" });
  // The stored name of b.txt now climbs out of the destination, so the tool must refuse it, still
  // write a.txt, and exit 1.
  RenameEntry(archiveFile, "pw", "b.txt", "../b.txt");
  const TToolRun hostile =
      RunDbarc(work.Path(), "pw", { "extract", archiveFile.string(), (work.Path() / "out").string() });
  EXPECT_EQ(hostile.exitCode, 1);
  EXPECT_EQ(hostile.output, "written a.txt\nrefused ../b.txt: '..' in path\n");
  // work/out/../b.txt would land at work/b.txt, so this checks that nothing was written above the
  // destination.
  EXPECT_FALSE(std::filesystem::exists(work.Path() / "b.txt"));

  // With encrypted headers a wrong password cannot even open the archive: the exit code is 2,
  // nothing is listed, and the error text must not echo the password.
  const TToolRun wrongPassword = RunDbarc(work.Path(), "not-it", { "list", archiveFile.string() });
  EXPECT_EQ(wrongPassword.exitCode, 2);
  EXPECT_EQ(wrongPassword.output, "");
  EXPECT_EQ(wrongPassword.errors.find("not-it"), std::string::npos);
  // A missing archive and an unknown command give the same exit code 2 as an archive that cannot
  // be opened.
  EXPECT_EQ(RunDbarc(work.Path(), "pw", { "list", (work.Path() / "missing.7z").string() }).exitCode, 2);
  EXPECT_EQ(RunDbarc(work.Path(), "pw", { "unpack", archiveFile.string() }).exitCode, 2);
}

// Opening a fifo for reading blocks until a writer comes. timeout ends such a hang with its own
// status, which is not 2, so a tool that waits fails the test rather than hanging it.
TEST(DbarcTool, AFifoOrAFolderAsTheArchiveIsRefusedWithoutWaiting) {
  TTemporaryFolder work;
  const std::filesystem::path fifo = work.Path() / "fifo.7z";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Both a fifo and a folder (work itself) are offered as the archive, to both commands.
  for (const std::filesystem::path& archive : { fifo, work.Path() }) {
    for (const std::string command : { "list", "extract" }) {
      std::vector<std::string> run {
        "sh",       "-c",    "printf 'pw\\n' | timeout 20 \"$0\" \"$@\" > out.txt 2> err.txt; echo $? > rc.txt",
        DBARC_PATH, command, archive.string()
      };
      // extract needs a destination. "out" is relative to work, where the run starts.
      if (command == "extract") run.push_back("out");
      // Stopped after 20 s, so that a tool that waits for a writer fails the test.
      RunTool(run, work.Path());
      EXPECT_EQ(ReadFile(work.Path() / "rc.txt"), "2\n") << command << " " << archive;
      EXPECT_NE(ReadFile(work.Path() / "err.txt").find("it is not a regular file"), std::string::npos)
          << command << " " << archive << ": " << ReadFile(work.Path() / "err.txt");
    }
  }
  // No run, list or extract, on the fifo or the folder, made the destination.
  EXPECT_FALSE(std::filesystem::exists(work.Path() / "out"));
}

// -mhe=off leaves the names readable without the password, so the wrong password only shows while
// extracting data. That is why the exit code is 1 and not 2.
TEST(DbarcTool, AWrongPasswordOnReadableNamesWritesNothing) {
  TTemporaryFolder work;
  const auto archiveFile =
      MakeArchive(work.Path(), "a.7z", { { "sub/deep/a.txt", "abc" }, { "b.txt", "b" } }, "pw", { "-mhe=off" });
  const auto fresh = work.Path() / "new" / "dest";
  const TToolRun wrong = RunDbarc(work.Path(), "not-it", { "extract", archiveFile.string(), fresh.string() });
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_NE(wrong.errors.find("the password may be wrong"), std::string::npos) << wrong.errors;
  // Not even the missing parent new is created, let alone new/dest.
  EXPECT_FALSE(std::filesystem::exists(work.Path() / "new")) << "no folder is made";

  const auto existing = work.Path() / "have";
  std::filesystem::create_directory(existing);
  // An existing destination is kept, and it is left empty after the failed run.
  EXPECT_EQ(RunDbarc(work.Path(), "not-it", { "extract", archiveFile.string(), existing.string() }).exitCode, 1);
  EXPECT_TRUE(std::filesystem::is_directory(existing)) << "a folder that was there stays";
  EXPECT_TRUE(std::filesystem::is_empty(existing));

  // The same fresh path extracts once the password is right, so the failed runs left nothing in
  // its way.
  const TToolRun right = RunDbarc(work.Path(), "pw", { "extract", archiveFile.string(), fresh.string() });
  EXPECT_EQ(right.exitCode, 0) << right.errors;
  EXPECT_EQ(ReadFile(fresh / "sub/deep/a.txt"), "abc");
}

// The limit counts the line without the newline that RunDbarc adds: 1,024 'p' characters plus a
// newline are taken as a password, and 1,025 are refused with exit code 2.
TEST(DbarcTool, APasswordLineOverOneKilobyteIsRefused) {
  TTemporaryFolder work;
  const auto archiveFile = MakeArchive(work.Path(), "a.7z", { { "a.txt", "abc" } }, "pw", { "-mhe=on" });
  const TToolRun longest = RunDbarc(work.Path(), std::string(1024, 'p'), { "list", archiveFile.string() });
  // Only the absence of the length message is checked. The exit code of a wrong but accepted
  // password is not tested here.
  EXPECT_EQ(longest.errors.find("longer than"), std::string::npos) << "1,024 bytes are a password";
  const TToolRun tooLong = RunDbarc(work.Path(), std::string(1025, 'p'), { "list", archiveFile.string() });
  EXPECT_EQ(tooLong.exitCode, 2);
  EXPECT_NE(tooLong.errors.find("the password is longer than 1024 bytes"), std::string::npos) << tooLong.errors;
}

TEST(DbarcTool, OutputThatCannotBeWrittenIsAFailure) {
  // The full disk needs a private mount namespace, so the test skips without one.
  if (!testing_support::CanMountPrivately()) GTEST_SKIP() << "no mount namespace for a full disk";
  TTemporaryFolder work;
  const auto archiveFile = MakeArchive(work.Path(), "a.7z", { { "a.txt", "abc" } }, "pw", { "-mhe=on" });
  // Standard output goes to a full disk of the test's own.
  const std::filesystem::path disk = work.Path() / "disk";
  std::filesystem::create_directory(disk);
  // The outer sh has the tool as $0, the archive as $1 and the disk as $2. The inner sh gets "sh"
  // as its $0, so it sees them as $1, $2 and $3. Only standard output goes to the full disk;
  // err.txt and rc.txt stay in work, and rc.txt holds the status of the whole command that
  // InPrivateMounts builds.
  RunTool({ "sh", "-c",
            testing_support::InPrivateMounts(testing_support::MountFullDisk(disk.string())) +
                " sh -c 'echo pw | \"$1\" list \"$2\" > \"$3\"/out.txt' sh \"$0\" \"$1\" \"$2\" 2> err.txt; echo $? > "
                "rc.txt",
            DBARC_PATH, archiveFile.string(), disk.string() },
          work.Path());
  EXPECT_EQ(ReadFile(work.Path() / "rc.txt"), "1\n");
  EXPECT_NE(ReadFile(work.Path() / "err.txt").find("dbarc: cannot write the output: No space left on device"),
            std::string::npos);
}

// A closed standard output is known before anything is made: the tool says
// so and leaves no folder and no file.
TEST(DbarcTool, AClosedStandardOutputIsRefusedBeforeAnythingIsMade) {
  // Both commands run with standard output closed by >&-. Each must exit 1 with exactly the one
  // error line that reports the bad descriptor.
  TTemporaryFolder work;
  const auto archiveFile = MakeArchive(work.Path(), "a.7z", { { "sub/a.txt", "abc" } }, "pw", { "-mhe=on" });
  const auto fresh = work.Path() / "new" / "dest";
  for (const std::string command : { "list", "extract" }) {
    std::vector<std::string> run {
      "sh",       "-c",    "printf 'pw\\n' | \"$0\" \"$@\" >&- 2> err.txt; echo $? > rc.txt",
      DBARC_PATH, command, archiveFile.string()
    };
    if (command == "extract") run.push_back(fresh.string());
    RunTool(run, work.Path());
    EXPECT_EQ(ReadFile(work.Path() / "rc.txt"), "1\n") << command;
    EXPECT_EQ(ReadFile(work.Path() / "err.txt"), "dbarc: cannot write the output: Bad file descriptor\n") << command;
  }
  // The check for the closed output came before extract made new/dest or its parent.
  EXPECT_FALSE(std::filesystem::exists(work.Path() / "new")) << "no folder is made";
}

// -v50k splits the archive into volumes, and the ASSERT checks that there are three of them.
TEST(DbarcTool, ASplitArchiveIsNamedByItsFirstVolume) {
  TTemporaryFolder work;
  const auto archiveFile = MakeArchive(work.Path(), "a.7z", { { "a.bin", NoiseBytes(120000, 9) }, { "b.txt", "b" } },
                                       "pw", { "-mhe=on", "-v50k" });
  ASSERT_EQ(VolumesOf(archiveFile).size(), 3u);
  // The first volume carries the ".001" suffix, and the tool is given that volume's path.
  const auto first = archiveFile.string() + ".001";
  const TToolRun extract = RunDbarc(work.Path(), "pw", { "extract", first, (work.Path() / "out").string() });
  EXPECT_EQ(extract.exitCode, 0);
  EXPECT_EQ(extract.output, "written a.bin\nwritten b.txt\n");
  // The extracted tree must match the tree kept under a.7z.src, entry for entry.
  EXPECT_TRUE(ReadTree(work.Path() / "out") == ReadTree(work.Path() / "a.7z.src"));
}

}  // namespace
