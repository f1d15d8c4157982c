// Installations killed at each change they make to the target's file system
// in turn: no name that was there before is missing, no file is half one
// version and half the other, and the next run completes the installation.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/machine/TestPausePoints.h"
#include "tests/installer/engine/EngineMachine.h"

using namespace installer::testing;
using archive_fixtures::TFileSet;
namespace fs = std::filesystem;

namespace {

bool IsHiddenEntry(const std::string& relative) {
  return relative.starts_with(".") || relative.find("/.") != std::string::npos;
}

// An installation scenario: the machine before the run.
struct KillScenario {
  const char* name;
  std::function<void(EngineMachine&)> prepare;
};

// Runs the machine's installation in a child process that the test seam kills
// in place of its Nth change; false when the run ended before its Nth change.
bool InstallKilledAtChange(EngineMachine& machine, int change) {
  machine.Engine();
  const pid_t child = fork();
  if (child == 0) {
    platform::ReadTestPoints(
        platform::Environment::FromValues({ { "DBINSTALL_TEST_KILL_AT_CHANGE", std::to_string(change) } }));
    machine.Install(u"C:\\Cad");
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << change;
  return WIFSIGNALED(status);
}

// What a killed run may leave: every name of `before` that the whole run keeps
// is there, and holds either its content of before or that of the whole run.
// Names the whole run removes again may hold what the run put there meanwhile.
void ExpectNothingLost(const TFileSet& before, const TFileSet& complete, const TFileSet& left,
                       const std::string& where) {
  for (const auto& [name, content] : before)
    if (complete.contains(name) && !left.contains(name)) ADD_FAILURE() << where << ": " << name << " is missing";
  for (const auto& [name, content] : left) {
    const auto whole = complete.find(name);
    if (IsHiddenEntry(name) || name.ends_with("/") || whole == complete.end()) continue;
    const auto old = before.find(name);
    if ((old == before.end() || old->second != content) && whole->second != content)
      ADD_FAILURE() << where << ": " << name << " holds neither its old nor its new content";
  }
}

TFileSet ChangedTileInstallation() {
  return { { "plytki_Fendrell/a.txt", "new a" },
           { "plytki_Fendrell/obj/fendrell_202.dwx", "new object file" },
           { "plytki_Fendrell/obj/fendrell_203.dwx", "another new object file" },
           { "plytki_Fendrell.fdb", "new fdb" },
           { "plytki_Fendrell.mdb", "new mdb" } };
}

}  // namespace

TEST(KilledAtEveryChange, NoNameIsMissingAndTheNextRunCompletes) {
  const std::string tiles = ArchiveOf(ChangedTileInstallation());
  const std::string dremmick =
      ArchiveOf({ { "Dremmick/Dremmick_2015/a.pdf", "a 2015" }, { "Dremmick/Dremmick_2015/x/e.pdf", "e 2015" } });
  const std::string legacyMaterials = ArchiveOf({ { "x/new.jpg", "new" }, { "y/other.jpg", "other" } });
  const std::string interior =
      ArchiveOf({ { "chair.dwx", "chair" }, { "obj/lamp.dwx", "lamp" }, { "obj/table.dwx", "table" } });
  const KillScenario scenarios[] = {
    { "a fresh installation",
      [&](EngineMachine& machine) {
        machine.AddInstallation(5, u"C:\\Cad")
            .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, tiles);
      } },
    { "over an installed database the user changed",
      [&](EngineMachine& machine) {
        machine.AddInstallation(5, u"C:\\Cad")
            .AddDatabase(1, { "Fendrell", "TILES", "plytki_Fendrell", 10, true }, tiles)
            .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell\\a.txt", "the user's a")
            .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell\\mine.txt", "the user's own")
            .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell\\obj\\fendrell_202.dwx", "the user's object file")
            .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell.fdb", "old fdb")
            .AddFile(u"C:\\Cad\\Plytki\\plytki_Fendrell.mdb", "old mdb");
      } },
    { "a dated-folder merge",
      [&](EngineMachine& machine) {
        machine.AddTileLibrary(u"C:\\Cad", u"2.0.9.0")
            .AddDatabase(1, { "Dremmick", "MATERIALS", "Dremmick", 10, false }, dremmick)
            .AddFile(u"C:\\Cad\\Materialy\\Dremmick\\Dremmick_2014\\a.pdf", "a 2014")
            .AddFile(u"C:\\Cad\\Materialy\\Dremmick\\Dremmick_2014\\sub\\b.pdf", "b 2014")
            .AddFile(u"C:\\Cad\\Materialy\\Dremmick\\Dremmick_2014\\c.txt", "c 2014");
      } },
    { "a database whose parent folder is made",
      [&](EngineMachine& machine) {
        machine.AddInstallation(5, u"C:\\Cad")
            .AddDatabase(1, { "Oakwell", "INTERIOR", "Oakwell", 10, false }, interior);
      } },
    { "a folder replaced whole",
      [&](EngineMachine& machine) {
        machine.AddInstallation(1, u"C:\\Cad", Layout::Old, { u"2.0.0.0", u"6.0.0.0", u"2.0.3.1" })
            .AddDatabase(1, { "", "MATERIALS", "", 5, false }, legacyMaterials)
            .AddFile(u"C:\\Cad\\Materialy\\DB01FULL\\mine.jpg", "the user's picture");
      } },
  };
  for (const KillScenario& scenario : scenarios) {
    TFileSet before, complete;
    {
      EngineMachine machine;
      scenario.prepare(machine);
      before = machine.Tree(u"C:\\Cad");
      ASSERT_TRUE(machine.Install(u"C:\\Cad").installed) << scenario.name;
      complete = machine.Tree(u"C:\\Cad");
      ASSERT_NE(complete, before) << scenario.name;
    }
    int changes = 0;
    for (int change = 1;; ++change) {
      const std::string where = std::string(scenario.name) + ", killed at change " + std::to_string(change);
      EngineMachine machine;
      scenario.prepare(machine);
      if (!InstallKilledAtChange(machine, change)) break;
      changes = change;
      ExpectNothingLost(before, complete, machine.Tree(u"C:\\Cad"), where);
      EXPECT_TRUE(machine.Install(u"C:\\Cad").installed) << where;
      EXPECT_EQ(machine.Tree(u"C:\\Cad"), complete) << where << ": the next run completes it, nothing hidden left";
      ASSERT_LT(change, 500) << scenario.name << ": the seam never let the run end";
    }
    EXPECT_GT(changes, 5) << scenario.name << ": every change of the run was tried";
    std::printf("%s: killed at each of %d changes\n", scenario.name, changes);
  }
}
