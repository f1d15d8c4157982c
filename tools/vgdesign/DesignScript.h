#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/headless/HeadlessWindowSystem.h"
#include "tools/vgdesign/DesignSession.h"

namespace vgdesign {

// One line of a design script.
struct ScriptLine {
  int number { 0 };
  std::string verb;
  std::vector<std::string> words;  // the arguments split at blanks
  std::string argument;            // everything after the command, as written
};

// Reads a script: one command a line; blank lines and lines starting with #
// are skipped. Throws std::runtime_error naming the line of an unknown command.
std::vector<ScriptLine> ParseDesignScript(const std::filesystem::path& path);

// Plays a script against a design session on the headless window system,
// advancing its virtual clock between commands:
//   press X Y [left|right|middle] [ctrl] [shift] [alt] [double]
//   move X Y [ctrl] [shift] [alt]
//   release X Y [left|right|middle] [ctrl] [shift] [alt]
//   key [@inspector] [Ctrl+][Shift+][Alt+]NAME...   (Delete, Escape, Return, Tab, a character, ...)
//   menu PATH                          (captions joined by "/")
//   select NAME
//   inspect PROPERTY VALUE             (VALUE "Edit..." opens the brush designer)
//   type PROPERTY TEXT                 (typed into the row's text box, not yet written)
//   expect NAME PROPERTY [VALUE]       (NAME "@design": Selected, Modified, Message, Window)
//   save FILE
//   screenshot FILE.png
// Coordinates are pixels of the scene, or of the open design window while
// there is one; the keys go there too (to the inspector's window after
// @inspector), and expect finds its components by name after the scene's
// objects. What type types is written as a person's typing is: by Return or
// leaving the row in the inspector, or by a save. A command that would open a modal window
// (the tab order, a file to load, a resource's name) is refused: the window
// is not shown and the script stops there. Returns 0, kExpectationFailed after a
// failed expectation or 1 after another error, with err naming the line.
class DesignScript {
 public:
  static constexpr int kExpectationFailed = 90;

  DesignScript(platform::HeadlessWindowSystem& system, DesignSession& session, std::filesystem::path name);
  ~DesignScript();
  DesignScript(const DesignScript&) = delete;
  DesignScript& operator=(const DesignScript&) = delete;
  int Run(const std::vector<ScriptLine>& lines, std::string& err);

 private:
  void Execute(const ScriptLine& line);
  void Pointer(const ScriptLine& line);
  void Key(const ScriptLine& line);
  void PressAndRelease(std::string name);
  void TypeIntoRow(const ScriptLine& line);
  void Expect(const ScriptLine& line);
  void Screenshot(const ScriptLine& line);
  void Settle();
  // Throws when the command asked for a modal window, naming it.
  void RefuseModal(const ScriptLine& line);
  platform::IntPoint ScreenPoint(const ScriptLine& line) const;
  // The window of the open design window's scene, else of the edited scene.
  platform::Window* TargetWindow() const;

  platform::HeadlessWindowSystem& m_system;
  DesignSession& m_session;
  std::filesystem::path m_name;
  std::string m_failure;
  // The caption of the modal window the last command asked for.
  std::optional<std::string> m_modalAsked;
};

}  // namespace vgdesign
