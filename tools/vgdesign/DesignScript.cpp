/*
 * Reads a design script into ScriptLine records and plays them against a DesignSession on the
 * headless window system. ParseDesignScript keeps only lines whose first word is a known verb.
 * DesignScript::Run executes them in order and turns an exception into a message naming the script
 * line and a return code. Execute dispatches on the verb, then settles the virtual clock and
 * message queue and checks whether the command asked for a modal window, which the constructor's
 * modal-query handler refuses and records. Pointer and key commands go through the
 * HeadlessWindowSystem; expect reads a property as text and compares it with SameValue.
 */
#include "tools/vgdesign/DesignScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "platform/base/UnicodeText.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/core/NumberText.h"
#include "tools/vgdesign/PropertyText.h"

namespace vgdesign {
namespace {

using platform::TMouseButton;
using platform::TShiftState;
using platform::Utf8ToUtf16;

// Longer than the window layer's double-click time: separate presses stay single.
constexpr int64_t kPressGapMs = 600;
// Time given to the program after each command (animations, queued paints).
constexpr int64_t kSettleMs = 20;

// A failed expectation, told apart from other errors.
struct ExpectationFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Splits only at runs of spaces and tabs, so leading, trailing and repeated blanks give no empty
// words: "  press  1 2 " yields press, 1, 2.
std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Everything after the first n words of text, as written.
std::string After(const std::string& text, size_t n) {
  // Skips n words the way SplitWords finds them, then the blanks after them, so the rest keeps its
  // inner spacing: After("inspect Fill  a b", 2) gives "a b".
  size_t i = 0;
  for (size_t word = 0; word < n; ++word) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
  }
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return text.substr(i);
}

void Need(const ScriptLine& line, size_t least) {
  // Counts arguments only, the verb excluded, so a command with X and Y calls Need(line, 2).
  if (line.words.size() < least)
    throw std::invalid_argument(line.verb + " needs " + std::to_string(least) + " arguments");
}

int Coordinate(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a decimal int: "12px" or an empty text is refused, as is a value
  // outside int's range; a leading minus is accepted.
  if (error != std::errc() || end != text.data() + text.size())
    throw std::invalid_argument("not a coordinate: " + text);
  return value;
}

uint16_t KeyCode(const std::string& name) {
  static const std::map<std::string, uint16_t> named {
    { "Delete", platform::vk::Delete }, { "Escape", platform::vk::Escape }, { "Return", platform::vk::Return },
    { "Enter", platform::vk::Return },  { "Tab", platform::vk::Tab },       { "Left", platform::vk::Left },
    { "Right", platform::vk::Right },   { "Up", platform::vk::Up },         { "Down", platform::vk::Down },
    { "Home", platform::vk::Home },     { "End", platform::vk::End },
  };
  // Named keys come first; a single letter or digit maps to its uppercase ASCII code, so "a" and
  // "A" both give 'A'.
  if (const auto found = named.find(name); found != named.end()) return found->second;
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return uint16_t(std::toupper(static_cast<unsigned char>(name[0])));
  // Other printable characters have no key of their own here; they only type.
  if (name.size() == 1 && std::isgraph(static_cast<unsigned char>(name[0]))) return 0;
  throw std::invalid_argument("unknown key " + name);
}

// Numbers compare by value, so "40" matches "40.000"; other texts exactly.
bool SameValue(const std::string& actual, const std::string& expected) {
  // Exact text matches first; otherwise both sides are parsed with vgStrToFloat and compared
  // within 0.001, and a text that does not parse makes the comparison false, so "True" never
  // matches "true".
  if (actual == expected) return true;
  try {
    return std::fabs(scene::vgStrToFloat(actual) - scene::vgStrToFloat(expected)) < 1e-3f;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::vector<ScriptLine> ParseDesignScript(const std::filesystem::path& path) {
  // The final else of Execute runs Screenshot, so each verb listed here needs its own branch
  // there.
  static const char* const kVerbs[] = { "press",   "move", "release", "key",  "menu",      "select",
                                        "inspect", "type", "expect",  "save", "screenshot" };
  // A FIFO, a device or a folder is refused unread, never waited on.
  platform::TMemoryStream bytes;
  try {
    // A load failure becomes a runtime_error naming the path, like the other parse errors.
    bytes.LoadFromFile(path);
  } catch (const platform::Exception& error) {
    throw std::runtime_error(path.string() + ": cannot be read: " + error.what());
  }
  std::istringstream file(std::string(bytes.Bytes().begin(), bytes.Bytes().end()));
  std::vector<ScriptLine> lines;
  std::string text;
  // number counts every physical line, skipped blank and comment lines included, so it is the line
  // an editor shows.
  for (int number = 1; std::getline(file, text); ++number) {
    // A CR left by CRLF endings is dropped before splitting, so it never ends up in the last word.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::vector<std::string> words = SplitWords(text);
    // A comment is a line whose first word starts with #, after any leading blanks.
    if (words.empty() || words[0][0] == '#') continue;
    if (std::find(std::begin(kVerbs), std::end(kVerbs), words[0]) == std::end(kVerbs))
      throw std::runtime_error(path.string() + ":" + std::to_string(number) + ": unknown command " + words[0]);
    lines.push_back({ number, words[0], { words.begin() + 1, words.end() }, After(text, 1) });
  }
  return lines;
}

DesignScript::DesignScript(platform::HeadlessWindowSystem& system, DesignSession& session, std::filesystem::path name)
    : m_system(system), m_session(session), m_name(std::move(name)) {
  // No one would answer a modal window: its loop would wait for ever.
  m_session.Application().SetOnModalQuery([this](scene::TForm& form) {
    // Returning false refuses the modal window; the caption kept here is turned into an error by
    // RefuseModal after the command settles.
    m_modalAsked = platform::Utf16ToUtf8(form.GetCaption());
    return false;
  });
}

// The handler captures this, so it is cleared before the script goes.
DesignScript::~DesignScript() { m_session.Application().SetOnModalQuery({}); }

int DesignScript::Run(const std::vector<ScriptLine>& lines, std::string& err) {
  // One settle before the first line lets the windows shown at start process their queued
  // messages.
  Settle();
  for (const ScriptLine& line : lines) {
    const std::string where = m_name.string() + ":" + std::to_string(line.number) + ": ";
    // The first failure stops the script: an ExpectationFailed gives kExpectationFailed with its
    // own message, any other std::exception gives 1 with the verb before the message.
    try {
      Execute(line);
    } catch (const ExpectationFailed& failure) {
      err = where + failure.what() + "\n";
      return kExpectationFailed;
    } catch (const std::exception& error) {
      err = where + line.verb + ": " + error.what() + "\n";
      return 1;
    }
  }
  return 0;
}

void DesignScript::Execute(const ScriptLine& line) {
  if (line.verb == "press" || line.verb == "move" || line.verb == "release") {
    Pointer(line);
  } else if (line.verb == "key") {
    Key(line);
  } else if (line.verb == "menu") {
    if (line.argument.empty()) throw std::invalid_argument("menu needs a path");
    // argument, not words, so a menu path may contain blanks inside its captions.
    m_session.ChooseMenu(line.argument);
  } else if (line.verb == "select") {
    Need(line, 1);
    // FindObject looks among scene objects and then the open design window's components, but only
    // visual objects can be selected.
    auto* object = dynamic_cast<scene::TvgVisualObject*>(m_session.FindObject(Utf8ToUtf16(line.words[0])));
    if (!object) throw std::invalid_argument("no scene object named " + line.words[0]);
    m_session.Select(*object);
  } else if (line.verb == "inspect") {
    Need(line, 2);
    // The value is everything after the property as written: "inspect Text Hello  world" passes
    // "Hello  world".
    m_session.Inspect(line.words[0], After(line.argument, 1));
  } else if (line.verb == "type") {
    TypeIntoRow(line);
  } else if (line.verb == "expect") {
    Expect(line);
  } else if (line.verb == "save") {
    Need(line, 1);
    // The whole argument is the path, so a file name with blanks stays one path.
    m_session.Save(line.argument);
  } else {
    Screenshot(line);
  }
  // Settle comes first so a modal window the command queued is asked for before RefuseModal
  // checks; a command that throws reaches neither.
  Settle();
  RefuseModal(line);
}

void DesignScript::RefuseModal(const ScriptLine& line) {
  if (!m_modalAsked) return;
  // exchange clears the record so the next command starts with none.
  const std::string caption = *std::exchange(m_modalAsked, std::nullopt);
  const std::string what = line.verb == "menu" ? line.argument + " opens" : "it opens";
  throw std::invalid_argument(what + " the modal window \"" + caption + "\", which scripts do not drive");
}

platform::IntPoint DesignScript::ScreenPoint(const ScriptLine& line) const {
  Need(line, 2);
  const platform::IntPoint client { Coordinate(line.words[0]), Coordinate(line.words[1]) };
  platform::Window* window = TargetWindow();
  // X and Y are client pixels of the target window; with no window they pass on unchanged as
  // screen coordinates.
  return window ? window->ClientToScreen(client) : client;
}

platform::Window* DesignScript::TargetWindow() const {
  const scene::TForm* design = m_session.DesignWindow();
  // While a design window is open its scene is the target, otherwise the edited scene; a design
  // window without a scene gives null.
  const scene::TvgScene* scene = design ? design->GetScene() : &m_session.Scene();
  return scene ? scene->GetWindow() : nullptr;
}

void DesignScript::Pointer(const ScriptLine& line) {
  const platform::IntPoint at = ScreenPoint(line);
  TShiftState shift;
  TMouseButton button = platform::mbLeft;
  bool isDouble = false;
  // Extra words start after X and Y; move takes no button and only press takes double, so those
  // words throw as unknown.
  for (size_t i = 2; i < line.words.size(); ++i) {
    const std::string& word = line.words[i];
    if (word == "ctrl") shift.Include(platform::ssCtrl);
    else if (word == "shift") shift.Include(platform::ssShift);
    else if (word == "alt") shift.Include(platform::ssAlt);
    else if (word == "double" && line.verb == "press") isDouble = true;
    else if (word == "left" && line.verb != "move") button = platform::mbLeft;
    else if (word == "right" && line.verb != "move") button = platform::mbRight;
    else if (word == "middle" && line.verb != "move") button = platform::mbMiddle;
    else throw std::invalid_argument("unknown word " + word);
  }
  if (line.verb == "press") {
    // A single press first advances the clock by kPressGapMs (600 ms), so two presses in a row are
    // not taken as a double click; double skips the gap.
    if (!isDouble) m_system.Advance(kPressGapMs);
    m_system.MoveMouse(at, shift);
    m_system.PressMouse(button, at, shift);
  } else if (line.verb == "move") {
    m_system.MoveMouse(at, shift);
  } else {
    // release uses the button named in its own words, left by default, whatever was pressed.
    m_system.ReleaseMouse(button, at, shift);
  }
}

void DesignScript::Key(const ScriptLine& line) {
  Need(line, 1);
  const bool inspector = line.words[0] == "@inspector";
  if (inspector && line.words.size() < 2) throw std::invalid_argument("key @inspector needs a key");
  // The keys reach the inspector's window when asked, else the open design
  // window, else the scene's window.
  scene::TvgScene* pane = m_session.Pane().Form().GetScene();
  platform::Window* window = inspector ? (pane ? pane->GetWindow() : nullptr) : TargetWindow();
  if (window && !window->IsFocused()) window->SetFocus();
  // @inspector only picks the window; each later word is one press and release, so "key Ctrl+A
  // Delete" sends two keys.
  for (size_t i = inspector ? 1 : 0; i < line.words.size(); ++i) PressAndRelease(line.words[i]);
}

// As a person does: a click on the row (a text row's text all selected),
// then one key a character, and no Return.
void DesignScript::TypeIntoRow(const ScriptLine& line) {
  Need(line, 2);
  scene::TvgVisualObject* selected = m_session.Scene().GetSelected();
  if (!selected) throw std::invalid_argument("nothing is selected");
  // The pane is pointed at the current selection before the row is chosen.
  m_session.Pane().Inspect(selected);
  m_session.Pane().SelectTypingRow(line.words[0]);
  scene::TvgScene* pane = m_session.Pane().Form().GetScene();
  if (platform::Window* window = pane ? pane->GetWindow() : nullptr; window && !window->IsFocused()) window->SetFocus();
  for (const char16_t c : Utf8ToUtf16(After(line.argument, 1))) {
    // Only ASCII letters and digits get a key code, uppercased as KeyCode does; every other UTF-16
    // unit, each half of a surrogate pair included, is sent alone with code 0 and its text.
    const uint16_t code = c < 0x80 && std::isalnum(int(c)) ? uint16_t(std::toupper(int(c))) : 0;
    m_system.PressKey(code, {}, std::u16string(1, c));
    m_system.ReleaseKey(code, {});
  }
}

void DesignScript::PressAndRelease(std::string name) {
  TShiftState shift;
  for (const auto& [prefix, item] :
       { std::pair { "Ctrl+", platform::ssCtrl }, std::pair { "Shift+", platform::ssShift },
         std::pair { "Alt+", platform::ssAlt } }) {
    // Prefixes are tested once each in the order Ctrl+, Shift+, Alt+, so "Ctrl+Shift+S" works but
    // "Shift+Ctrl+S" leaves "Ctrl+S" as the name, which KeyCode refuses.
    if (name.rfind(prefix, 0) == 0) {
      shift.Include(item);
      name.erase(0, std::string(prefix).size());
    }
  }
  const uint16_t code = KeyCode(name);
  // A character types itself unless Ctrl or Alt makes it a command.
  const bool types = name.size() == 1 && !shift.Contains(platform::ssCtrl) && !shift.Contains(platform::ssAlt);
  // "Ctrl+;" has code 0 and types nothing, so it throws; "Ctrl+s" sends 'S' with Ctrl and no text;
  // "Shift+;" sends code 0 with ";" as text; "Tab" sends its code and no text.
  if (code == 0 && !types) throw std::invalid_argument("no key types " + name + " with Ctrl or Alt");
  m_system.PressKey(code, shift, types ? Utf8ToUtf16(name) : std::u16string());
  m_system.ReleaseKey(code, shift);
}

void DesignScript::Expect(const ScriptLine& line) {
  // Without a value the property is expected to be empty.
  Need(line, 2);
  const std::string& name = line.words[0];
  const std::string& property = line.words[1];
  // Everything after name and property, so a value of several words compares whole.
  const std::string expected = After(line.argument, 2);
  std::string actual;
  if (name == "@design") {
    TDesignEnvironment& designer = m_session.Designer();
    if (property == "Selected") {
      scene::TvgVisualObject* selected = m_session.Scene().GetSelected();
      actual = selected ? platform::Utf16ToUtf8(selected->GetName()) : "";
    } else if (property == "Modified") {
      // True and False must match as text, since they do not parse as numbers.
      actual = designer.GetModified() ? "True" : "False";
    } else if (property == "Message") {
      actual = platform::Utf16ToUtf8(m_session.GetLastMessage());
    } else if (property == "Window") {
      const scene::TForm* window = m_session.DesignWindow();
      actual = window ? platform::Utf16ToUtf8(window->GetCaption()) : "";
    } else {
      throw std::invalid_argument("@design has no " + property);
    }
  } else {
    scene::TPersistent* object = m_session.FindObject(Utf8ToUtf16(name));
    // A missing object, or a property ReadPropertyText refuses with invalid_argument, is a failed
    // expectation; an unknown @design property is a script error.
    if (!object) throw ExpectationFailed("expected an object named " + name + ", there is none");
    try {
      actual = ReadPropertyText(*object, property);
    } catch (const std::invalid_argument& error) {
      throw ExpectationFailed("expected " + name + " " + property + " = " + expected + ": " + error.what());
    }
  }
  if (!SameValue(actual, expected))
    throw ExpectationFailed("expected " + name + " " + property + " = " + expected + ", it is " + actual);
}

void DesignScript::Screenshot(const ScriptLine& line) {
  Need(line, 1);
  const scene::TForm* design = m_session.DesignWindow();
  scene::TvgScene* scene = design ? design->GetScene() : &m_session.Scene();
  // SaveFrameToPng belongs to HeadlessWindow, so a window of another kind, or none, throws.
  auto* window = scene ? dynamic_cast<platform::HeadlessWindow*>(scene->GetWindow()) : nullptr;
  if (!window) throw std::invalid_argument("the scene has no window");
  // Drawn first, so the PNG shows the state after the last command.
  scene->Draw();
  window->SaveFrameToPng(line.argument);
}

void DesignScript::Settle() {
  // Advances the virtual clock by kSettleMs (20 ms), then handles the queued messages, so what
  // became due in that span is processed before the next command.
  m_system.Advance(kSettleMs);
  m_system.ProcessMessages();
}

}  // namespace vgdesign
