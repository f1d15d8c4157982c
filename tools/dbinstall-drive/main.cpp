// dbinstall-drive SCRIPT [--language CODE] [--resource NAME=FILE]... [--cad-executable NAME] [-- ARGS...]
// Runs the installer on the headless window system with a virtual clock and
// plays SCRIPT against it (see ScriptDriver.h). --language shows the texts of
// another section (lang0 ... lang14); --resource serves FILE as the program's
// resource NAME (an empty FILE: the program has no such resource);
// --cad-executable names the program whose process keeps Next disabled, so a
// test's stand-in never disturbs other runs on the machine. Exits with
// the program's exit code, 90 when an expectation fails, 91 when the script
// ends first.
#include <cstdio>
#include <exception>
#include <string>

#include "installer/services/TextTable.h"
#include "installer/wizard/DbInstallMain.h"
#include "platform/base/ProgramOutput.h"
#include "platform/machine/ExitCleanup.h"
#include "platform/machine/HoldStopSignalsFromStart.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/forms/TApplication.h"
#include "tools/dbinstall-drive/OverlayResources.h"
#include "tools/dbinstall-drive/ScriptDriver.h"

namespace {

bool HasTextSection(const platform::IResources& resources, std::u16string_view code) {
  platform::TStringList texts;
  return installer::LoadTextSection(resources.Find(u"TxtTransl").value_or(std::span<const uint8_t>()), code, texts);
}

int Main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: dbinstall-drive SCRIPT [--language CODE] [--resource NAME=FILE]... "
                 "[--cad-executable NAME] [-- ARGS...]\n");
    return 2;
  }
  installer::DbInstallSession session;
  const platform::LinkedResources linked;
  dbinstall_drive::OverlayResources resources(linked);
  // Options of the driver, each with its value, up to "--"; what follows goes to the installer.
  int i = 2;
  for (; i < argc && std::string(argv[i]) != "--"; i += 2) {
    const std::string option = argv[i];
    if (option != "--language" && option != "--cad-executable" && option != "--resource") {
      std::fprintf(stderr, "dbinstall-drive: unknown option %s (the installer's arguments follow --)\n", argv[i]);
      return 2;
    }
    if (i + 1 >= argc || std::string(argv[i + 1]).starts_with("--")) {
      std::fprintf(stderr, "dbinstall-drive: %s needs a value\n", argv[i]);
      return 2;
    }
    if (option == "--language") {
      session.language = platform::Utf8ToUtf16Lenient(argv[i + 1]);
    } else if (option == "--cad-executable") {
      session.cadExecutable = platform::Utf8ToUtf16Lenient(argv[i + 1]);
    } else if (const std::string refusal = resources.Add(argv[i + 1]); !refusal.empty()) {
      std::fprintf(stderr, "dbinstall-drive: %s\n", refusal.c_str());
      return 2;
    }
  }
  if (!session.language.empty() && !HasTextSection(resources, session.language)) {
    std::fprintf(stderr, "dbinstall-drive: --language %s: the text table has no such section\n",
                 platform::Utf16ToUtf8(session.language).c_str());
    return 2;
  }
  session.resources = &resources;
  if (i < argc && std::string(argv[i]) == "--") ++i;
  for (; i < argc; ++i) session.arguments.push_back(platform::Utf8ToUtf16Lenient(argv[i]));
  std::vector<dbinstall_drive::Command> commands;
  try {
    commands = dbinstall_drive::ParseScript(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "dbinstall-drive: %s\n", error.what());
    return 2;
  }
  platform::HeadlessWindowSystem system;
  dbinstall_drive::ScriptDriver driver(system, argv[1], std::move(commands));
  session.windows = &system;
  session.onApplication = [&driver](scene::TApplication& application) { driver.Attach(application); };
  session.fonts = installer::BeginStartUp();
  installer::DbInstallMain(session);
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunToolMain("dbinstall-drive", 2, [&] { return Main(argc, argv); });
}
