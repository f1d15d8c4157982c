#include "tools/dbinstall-drive/ScriptDriver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "installer/services/TGeneralMod.h"
#include "installer/wizard/MainDbInstallForm.h"
#include "installer/wizard/MessageForm.h"
#include "installer/wizard/ToolkitFolderChooser.h"
#include "platform/base/Streams.h"
#include "platform/machine/ExitCleanup.h"
#include "platform/machine/TestPausePoints.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "scene/core/ClassRegistry.h"
#include "scene/forms/TApplication.h"
#include "scene/forms/TForm.h"
#include "scene/shapes/TvgText.h"
#include "scene/visual/TvgScene.h"

namespace dbinstall_drive {

namespace {

using platform::UnicodeString;

// Each command with the number of arguments it needs.
const std::map<std::string, size_t> kVerbs {
  { "click", 1 },         { "type", 1 },           { "wait", 1 },         { "answer", 1 },
  { "choose-folder", 1 }, { "expect-page", 1 },    { "expect-text", 1 },  { "expect-enabled", 2 },
  { "screenshot", 1 },    { "expect-visible", 2 }, { "check-fit", 0 },    { "cad-executable", 1 },
  { "key", 1 },           { "expect-focused", 1 }, { "expect-title", 0 }, { "await-point", 1 },
  { "pass-point", 1 }
};

// The longest wait of one command: the virtual clock runs every timer of the
// program through it, so a longer one would keep the script busy for long.
constexpr int64_t kMaxWaitMs = 60000;

// A whole decimal number within [low, high].
std::optional<int64_t> NumberIn(const std::string& text, int64_t low, int64_t high) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

// A key of the keyboard by its name, with the character it types.
struct NamedKey {
  const char* name;
  uint16_t key;
  platform::TShiftState shift;
  const char16_t* text;
};

const NamedKey kKeys[] = {
  { "Enter", platform::vk::Return, {}, u"\r" },
  { "Tab", platform::vk::Tab, {}, u"\t" },
  { "Shift+Tab", platform::vk::Tab, { platform::ssShift }, u"\t" },
  { "Space", platform::vk::Space, {}, u" " },
  { "Escape", platform::vk::Escape, {}, u"\x1b" },
};

// The key of that name; nullptr when there is none.
const NamedKey* KeyNamed(const std::string& name) {
  for (const NamedKey& named : kKeys)
    if (name == named.name) return &named;
  return nullptr;
}

// What is wrong with a command's arguments; empty when nothing is.
std::string ArgumentProblem(const Command& command) {
  if (command.words.size() < kVerbs.at(command.verb)) return "too few arguments";
  if (command.verb == "wait" && !NumberIn(command.words[0], 0, kMaxWaitMs))
    return "the wait is a whole number of milliseconds from 0 to " + std::to_string(kMaxWaitMs);
  if (command.verb == "expect-page" && !NumberIn(command.words[0], 0, 5)) return "the page is a state from 0 to 5";
  if ((command.verb == "expect-enabled" || command.verb == "expect-visible") && command.words[1] != "0" &&
      command.words[1] != "1")
    return "the expected state is 0 or 1";
  const std::set<std::string> answers { "yes", "no", "ok", "cancel" };
  if (command.verb == "answer" && !answers.contains(command.words[0])) return "the answer is yes, no, ok or cancel";
  if (command.verb == "key" && !KeyNamed(command.words[0]))
    return "the keys are Enter, Tab, Shift+Tab, Space and Escape";
  if (command.verb == "await-point" && std::find(platform::kTestPoints.begin(), platform::kTestPoints.end(),
                                                 command.words[0]) == platform::kTestPoints.end()) {
    std::string names;
    for (const std::string_view point : platform::kTestPoints)
      names += (names.empty() ? "" : ", ") + std::string(point);
    return "no such point; the points are " + names;
  }
  return {};
}

// The text of a script file; a FIFO, a device or a folder is refused unread.
std::string ReadScriptText(const std::filesystem::path& path) {
  platform::TMemoryStream bytes;
  try {
    bytes.LoadFromFile(path);
  } catch (const platform::Exception& error) {
    throw platform::Exception("cannot read the script: " + std::string(error.what()));
  }
  return std::string(bytes.Bytes().begin(), bytes.Bytes().end());
}

// The forms a user sees, the modal one first: a name is looked up there first.
std::vector<scene::TForm*> FormsTopFirst() {
  std::vector<scene::TForm*> forms;
  scene::TApplication* application = scene::Application();
  if (!application) return forms;
  if (scene::TForm* modal = application->ModalForm()) forms.push_back(modal);
  for (scene::TForm* form : application->Forms())
    if (form != application->ModalForm() && form->GetVisible()) forms.push_back(form);
  return forms;
}

struct Found {
  scene::TForm* form { nullptr };
  scene::TComponent* component { nullptr };
};

Found FindNamed(const std::string& name) {
  const UnicodeString wanted = platform::Utf8ToUtf16Lenient(name);
  for (scene::TForm* form : FormsTopFirst())
    if (scene::TComponent* component = form->FindComponent(wanted)) return { form, component };
  return {};
}

UnicodeString TextOf(scene::TComponent& component) {
  const scene::TPropInfo* text = scene::GetPropInfo(component, u"Text");
  return text ? text->GetString(component) : UnicodeString();
}

void MeasureTexts(scene::TvgObject& object, scene::TvgCanvas& canvas, std::vector<std::string>& overflows) {
  auto* visual = dynamic_cast<scene::TvgVisualObject*>(&object);
  if (visual && !visual->GetVisible()) return;
  if (auto* text = dynamic_cast<scene::TvgText*>(&object); text && !text->GetText().empty() && !text->GetStretch()) {
    // A text that ends in "…" where it is cut fits its width by being cut.
    const bool cutToWidth = text->GetEllipsis() && !text->GetWordWrap();
    const scene::TvgRect box = text->GetLocalRect();
    scene::TvgRect measured = box;
    canvas.GetFont()->Assign(text->GetFont());
    canvas.MeasureText(measured, box, text->GetText(), text->GetWordWrap(), scene::vgTextAlignNear,
                       scene::vgTextAlignNear);
    const float width = measured.Right - measured.Left;
    const float height = measured.Bottom - measured.Top;
    const float boxWidth = box.Right - box.Left;
    const float boxHeight = box.Bottom - box.Top;
    if ((width > boxWidth + 1 && !cutToWidth) || height > boxHeight + 1) {
      std::ostringstream line;
      line << "'" << platform::Utf16ToUtf8(text->GetText()) << "' (" << platform::Utf16ToUtf8(text->GetName())
           << ") needs " << std::lround(width) << "x" << std::lround(height) << ", its box is " << std::lround(boxWidth)
           << "x" << std::lround(boxHeight);
      overflows.push_back(line.str());
    }
  }
  for (int i = 0; i < object.GetChildrenCount(); ++i) MeasureTexts(*object.GetChild(i), canvas, overflows);
}

}  // namespace

std::vector<Command> ParseScript(const std::filesystem::path& path) {
  std::string script = ReadScriptText(path);
  // A byte-order mark, as some editors write one, is no part of the first command.
  if (script.starts_with("\xEF\xBB\xBF")) script.erase(0, 3);
  std::istringstream file(script);
  std::vector<Command> commands;
  std::string text;
  for (int number = 1; std::getline(file, text); ++number) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos || text[start] == '#') continue;
    Command command;
    command.line = number;
    std::istringstream words(text.substr(start));
    words >> command.verb;
    for (std::string word; words >> word;) command.words.push_back(word);
    if (!kVerbs.contains(command.verb))
      throw platform::Exception(path.string() + ":" + std::to_string(number) + ": unknown command " + command.verb);
    // The text of type and expect-text is the rest of the line after the object's name.
    const size_t verbEnd = text.find_first_of(" \t", start);
    const size_t nameStart = verbEnd == std::string::npos ? std::string::npos : text.find_first_not_of(" \t", verbEnd);
    const size_t nameEnd = nameStart == std::string::npos ? std::string::npos : text.find_first_of(" \t", nameStart);
    if (nameEnd != std::string::npos && nameEnd + 1 <= text.size()) command.rest = text.substr(nameEnd + 1);
    if (nameStart != std::string::npos) command.argument = text.substr(nameStart);
    if (const std::string problem = ArgumentProblem(command); !problem.empty())
      throw platform::Exception(path.string() + ":" + std::to_string(number) + ": " + command.verb + ": " + problem);
    commands.push_back(std::move(command));
  }
  return commands;
}

ScriptDriver::ScriptDriver(platform::HeadlessWindowSystem& system, std::filesystem::path scriptName,
                           std::vector<Command> commands)
    : m_system(system), m_scriptName(std::move(scriptName)), m_commands(std::move(commands)) {}

void ScriptDriver::Attach(scene::TApplication& application) {
  m_system.SetOnIdle([this] { Idle(); });
  application.SetOnBusy([this] { Busy(); });
  platform::ObserveTestPoints([this](std::string_view point) { m_passedPoints.emplace(point); });
}

bool ScriptDriver::Holding() const { return m_awaiting && !m_passedPoints.contains(m_awaiting->words[0]); }

bool ScriptDriver::MakesWork(const Command& command) {
  // A pass-point may stop the run for a test that acts on it meanwhile: the
  // loop turns afterwards, so that the program sees what the test did.
  return command.verb == "click" || command.verb == "type" || command.verb == "key" || command.verb == "wait" ||
         command.verb == "answer" || command.verb == "choose-folder" || command.verb == "pass-point";
}

void ScriptDriver::Idle() {
  // At rest: run commands until one gives the program something to do.
  while (m_next < m_commands.size()) {
    // Held commands would wait for a point that a program at rest never reaches.
    if (Holding()) Fail(*m_awaiting, "the program came to rest before it passed the point");
    const Command& command = m_commands[m_next];
    RunNext(true);
    if (MakesWork(command)) {
      KeepLoopTurning();
      return;
    }
  }
  std::fprintf(stderr, "dbinstall-drive: %s: the script ended while the program still runs\n",
               m_scriptName.string().c_str());
  platform::ExitProcess(kScriptEnded);
}

// Input is handled the moment it is injected, so the loop may find nothing
// left to do and stop; a message that nobody reads brings it back to the script.
void ScriptDriver::KeepLoopTurning() {
  for (scene::TForm* form : FormsTopFirst())
    if (platform::Window* window = form->GetScene() ? form->GetScene()->GetWindow() : nullptr) {
      m_system.Post(window->Id(), kDriverTurnMessage);
      return;
    }
}

void ScriptDriver::Busy() {
  // The installation pauses between its pieces of work: input and screenshots
  // may come now, expectations wait for rest. Other short steps are not
  // moments a person could act in.
  const installer::TFormMainDbInstall* wizard = installer::FormMainDbInstall;
  if (!installer::FormMessage || !wizard || !wizard->EngineWorking()) return;
  if (m_next < m_commands.size() && !Holding()) RunNext(false);
}

bool ScriptDriver::RunNext(bool atRest) {
  const Command& command = m_commands[m_next];
  if (!atRest && command.verb.starts_with("expect")) return false;
  ++m_next;
  // What fails in a command (a screenshot that cannot be written) is the line's failure.
  try {
    Execute(command);
  } catch (const std::exception& error) {
    Fail(command, error.what());
  }
  return true;
}

void ScriptDriver::Fail(const Command& command, const std::string& message) {
  std::fprintf(stderr, "dbinstall-drive: %s:%d: %s: %s\n", m_scriptName.string().c_str(), command.line,
               command.verb.c_str(), message.c_str());
  platform::ExitProcess(kExpectationFailed);
}

// The arguments were checked when the script was read.
void ScriptDriver::Execute(const Command& command) {
  if (command.verb == "click") {
    Click(command, command.words[0]);
  } else if (command.verb == "type") {
    Type(command);
  } else if (command.verb == "key") {
    Key(command);
  } else if (command.verb == "wait") {
    m_system.Advance(*NumberIn(command.words[0], 0, kMaxWaitMs));
  } else if (command.verb == "answer") {
    Answer(command);
  } else if (command.verb == "choose-folder") {
    ChooseFolder(command);
  } else if (command.verb == "expect-page") {
    ExpectPage(command);
  } else if (command.verb == "expect-text") {
    ExpectText(command);
  } else if (command.verb == "expect-enabled") {
    ExpectEnabled(command);
  } else if (command.verb == "expect-visible") {
    ExpectVisible(command);
  } else if (command.verb == "expect-focused") {
    ExpectFocused(command);
  } else if (command.verb == "expect-title") {
    ExpectTitle(command);
  } else if (command.verb == "cad-executable") {
    // From now on the running-program guard looks for this program.
    if (installer::GeneralMod) installer::GeneralMod->cadExeName = platform::Utf8ToUtf16Lenient(command.argument);
  } else if (command.verb == "await-point") {
    m_awaiting = &command;
  } else if (command.verb == "pass-point") {
    platform::PauseAtTestPoint(command.words[0]);
  } else if (command.verb == "screenshot") {
    Screenshot(command);
  } else {
    CheckFit(command);
  }
}

void ScriptDriver::Click(const Command& command, const std::string& name) {
  const Found found = FindNamed(name);
  auto* visual = dynamic_cast<scene::TvgVisualObject*>(found.component);
  if (!visual) Fail(command, "no visible object named " + name);
  scene::TvgScene* scene = found.form->GetScene();
  const scene::TvgRect rect = visual->GetAbsoluteRect();
  const platform::IntPoint point { scene->GetLeft() + int(std::lround((rect.Left + rect.Right) / 2)),
                                   scene->GetTop() + int(std::lround((rect.Top + rect.Bottom) / 2)) };
  // Two clicks of a script are two clicks of a person, never one double click.
  const int64_t sinceLastClick = m_system.NowMs() - m_lastClickMs;
  if (sinceLastClick <= kDoubleClickGapMs) m_system.Advance(kDoubleClickGapMs + 1 - sinceLastClick);
  m_lastClickMs = m_system.NowMs();
  m_system.MoveMouse(point);
  m_system.PressMouse(platform::mbLeft, point);
  m_system.ReleaseMouse(platform::mbLeft, point);
}

void ScriptDriver::Type(const Command& command) {
  // As a person types: a click gives the box the focus, Ctrl+A and Delete
  // empty it, then the keyboard sends the text.
  Click(command, command.words[0]);
  auto* visual = dynamic_cast<scene::TvgVisualObject*>(FindNamed(command.words[0]).component);
  if (!visual || !visual->GetIsFocused()) Fail(command, command.words[0] + " takes no typing");
  const char16_t selectAll = u'\x01';
  m_system.PressKey(platform::vk::LetterA, { platform::ssCtrl }, std::u16string_view(&selectAll, 1));
  m_system.ReleaseKey(platform::vk::LetterA, { platform::ssCtrl });
  m_system.PressKey(platform::vk::Delete);
  m_system.ReleaseKey(platform::vk::Delete);
  const std::u16string text = platform::Utf8ToUtf16Lenient(command.rest);
  if (!text.empty()) m_system.PressKey(0, {}, text);
}

void ScriptDriver::Key(const Command& command) {
  const NamedKey& named = *KeyNamed(command.words[0]);
  m_system.PressKey(named.key, named.shift, named.text);
  m_system.ReleaseKey(named.key, named.shift);
}

void ScriptDriver::Answer(const Command& command) {
  const std::string& answer = command.words[0];
  scene::TApplication* application = scene::Application();
  scene::TForm* modal = application ? application->ModalForm() : nullptr;
  if (!modal) Fail(command, "no question is open");
  auto visible = [&](const char16_t* name) {
    auto* object = dynamic_cast<scene::TvgVisualObject*>(modal->FindComponent(name));
    return object && object->GetVisible();
  };
  std::string button;
  if (modal->FindComponent(u"OkButton")) button = "OkButton";  // the system's notice
  else if (answer == "yes") button = "ButtonYes";
  else if (answer == "no" || answer == "cancel") button = "ButtonNo";
  else button = visible(u"ButtonOk") ? "ButtonOk" : "ButtonYes";
  Click(command, button);
}

void ScriptDriver::ChooseFolder(const Command& command) {
  installer::ToolkitFolderChooser* chooser = installer::ToolkitFolderChooser::Open();
  if (!chooser) Fail(command, "the folder chooser is not open");
  chooser->Answer(platform::Utf8ToUtf16Lenient(command.argument));
}

void ScriptDriver::ExpectPage(const Command& command) {
  const int wanted = int(*NumberIn(command.words[0], 0, 5));
  const int state = installer::FormMainDbInstall ? installer::FormMainDbInstall->State() : -1;
  if (state != wanted) Fail(command, "the wizard is in state " + std::to_string(state));
}

void ScriptDriver::ExpectText(const Command& command) {
  const Found found = FindNamed(command.words[0]);
  if (!found.component) Fail(command, "no object named " + command.words[0]);
  const std::string text = platform::Utf16ToUtf8(TextOf(*found.component));
  if (text != command.rest) Fail(command, "the text is '" + text + "'");
}

scene::TvgVisualObject& ScriptDriver::VisualNamed(const Command& command) {
  auto* visual = dynamic_cast<scene::TvgVisualObject*>(FindNamed(command.words[0]).component);
  if (!visual) Fail(command, "no visible object named " + command.words[0]);
  return *visual;
}

void ScriptDriver::ExpectEnabled(const Command& command) {
  const bool wanted = command.words[1] == "1";
  if (VisualNamed(command).GetEnabled() != wanted)
    Fail(command, std::string("the object is ") + (wanted ? "disabled" : "enabled"));
}

void ScriptDriver::ExpectVisible(const Command& command) {
  const bool wanted = command.words[1] == "1";
  if (VisualNamed(command).GetVisible() != wanted)
    Fail(command, std::string("the object is ") + (wanted ? "hidden" : "shown"));
}

void ScriptDriver::ExpectFocused(const Command& command) {
  const std::vector<scene::TForm*> forms = FormsTopFirst();
  scene::TvgScene* scene = forms.empty() ? nullptr : forms.front()->GetScene();
  scene::TvgVisualObject* focused = scene ? scene->GetFocused() : nullptr;
  const std::string name = focused ? platform::Utf16ToUtf8(focused->GetName()) : std::string();
  if (name != command.words[0]) Fail(command, "the focus is on '" + name + "'");
}

void ScriptDriver::ExpectTitle(const Command& command) {
  const std::vector<scene::TForm*> forms = FormsTopFirst();
  platform::Window* window =
      forms.empty() || !forms.front()->GetScene() ? nullptr : forms.front()->GetScene()->GetWindow();
  auto* headless = dynamic_cast<platform::HeadlessWindow*>(window);
  if (!headless) Fail(command, "no window is shown");
  const std::string title = platform::Utf16ToUtf8(headless->Title());
  if (title != command.argument) Fail(command, "the title is '" + title + "'");
}

void ScriptDriver::Screenshot(const Command& command) {
  const std::vector<scene::TForm*> forms = FormsTopFirst();
  if (forms.empty()) Fail(command, "no window is shown");
  scene::TvgScene* scene = forms.front()->GetScene();
  auto* window = dynamic_cast<platform::HeadlessWindow*>(scene->GetWindow());
  if (!window) Fail(command, "the window has no frame");
  // Only into a folder that is there: a script makes no folders anywhere.
  const std::filesystem::path file = command.words[0];
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) Fail(command, "there is no folder " + folder.string());
  scene->Draw();
  window->SaveFrameToPng(command.words[0]);
}

void ScriptDriver::CheckFit(const Command& command) {
  std::vector<std::string> overflows;
  for (scene::TForm* form : FormsTopFirst()) {
    scene::TvgScene* scene = form->GetScene();
    if (!scene || !scene->GetCanvas()) continue;
    for (int i = 0; i < scene->GetCount(); ++i)
      MeasureTexts(*scene->GetChildrenObject(i), *scene->GetCanvas(), overflows);
  }
  if (overflows.empty()) return;
  std::string message = "texts overflow their boxes:";
  for (const std::string& overflow : overflows) message += "\n  " + overflow;
  Fail(command, message);
}

}  // namespace dbinstall_drive
