#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/window/headless/HeadlessWindowSystem.h"

namespace scene {
class TApplication;
class TvgVisualObject;
}  // namespace scene

namespace dbinstall_drive {

// One line of a script: its number in the file, the command and the rest.
struct Command {
  int line { 0 };
  std::string verb;
  std::vector<std::string> words;  // the arguments split at blanks
  std::string rest;                // everything after the first argument, as written
  std::string argument;            // everything after the command, as written
};

// Reads a script: one command a line; blank lines and lines starting with #
// are skipped. Throws platform::Exception naming the line of an unknown command.
std::vector<Command> ParseScript(const std::filesystem::path& path);

// Plays a script against the real program on the headless window system: the
// program's loop hands it every moment it would wait for the user, and every
// pause of the installation's steps. Expectations wait for the program to be
// at rest; "await-point" holds the commands after it until the run has passed
// a named test point, so that one lands at the first pause after that point;
// "pass-point" passes a point of the script's own where it stands (with a
// question open, say), so that a test can stop the run there.
// A failed expectation ends the process with 90, the end of the script with
// the program still running with 91.
class ScriptDriver {
 public:
  static constexpr int kExpectationFailed = 90;
  static constexpr int kScriptEnded = 91;

  ScriptDriver(platform::HeadlessWindowSystem& system, std::filesystem::path scriptName, std::vector<Command> commands);
  void Attach(scene::TApplication& application);

 private:
  static constexpr uint32_t kDriverTurnMessage = 0x7F00;

  void Idle();
  void KeepLoopTurning();
  void Busy();
  // Whether an await-point command holds the script back.
  bool Holding() const;
  // Runs the next command; false when it was one that waits for rest and the program is busy.
  bool RunNext(bool atRest);
  // Whether the command gives the program something to do (input, time).
  static bool MakesWork(const Command& command);
  void Execute(const Command& command);
  [[noreturn]] void Fail(const Command& command, const std::string& message);

  void Click(const Command& command, const std::string& name);
  void Type(const Command& command);
  void Key(const Command& command);
  void Answer(const Command& command);
  void ChooseFolder(const Command& command);
  void ExpectPage(const Command& command);
  void ExpectText(const Command& command);
  // The visual object a command names by its first argument; fails the command when there is none.
  scene::TvgVisualObject& VisualNamed(const Command& command);
  void ExpectEnabled(const Command& command);
  void ExpectVisible(const Command& command);
  void ExpectFocused(const Command& command);
  void ExpectTitle(const Command& command);
  void Screenshot(const Command& command);
  void CheckFit(const Command& command);

  platform::HeadlessWindowSystem& m_system;
  std::filesystem::path m_scriptName;
  std::vector<Command> m_commands;
  size_t m_next { 0 };
  const Command* m_awaiting { nullptr };  // the last await-point command run
  std::set<std::string, std::less<>> m_passedPoints;
  static constexpr int64_t kDoubleClickGapMs = 500;  // the window layer's double-click time
  int64_t m_lastClickMs { -1000000 };
};

}  // namespace dbinstall_drive
