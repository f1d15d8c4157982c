// dbprobe [-- ARGS...]
// Builds the installer's configuration module on the Wine prefix of
// $WINEPREFIX (else ~/.wine) with ARGS as the program's arguments, and prints
// what it found as JSON on standard output.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "installer/services/MachineStartupEnvironment.h"
#include "installer/services/TGeneralMod.h"

namespace {

using platform::UnicodeString;

std::string Json(std::u16string_view text) {
  std::string out = "\"";
  for (unsigned char c : platform::Utf16ToUtf8(text)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

std::string PathsByLine(const std::map<installer::EProductLine, UnicodeString>& paths) {
  std::string out = "{";
  for (const auto& [line, folder] : paths) {
    if (out.size() > 1) out += ", ";
    out += "\"" + std::to_string(line) + "\": " + Json(folder);
  }
  return out + "}";
}

void PrintModule(const installer::TGeneralMod* module, const std::string& startupError) {
  std::printf("{\n  \"startupError\": %s,\n", startupError.empty() ? "null" : Json(platform::Utf8ToUtf16Lenient(startupError)).c_str());
  if (!module) {
    std::printf("  \"currentInstallPaths\": {},\n  \"elderInstallPaths\": {},\n  \"rootPath\": \"\",\n"
                "  \"programMode\": 0,\n  \"updatePath\": \"\",\n  \"updateProduct\": 0,\n  \"language\": \"\",\n"
                "  \"diagnosticLog\": []\n}\n");
    return;
  }
  std::printf("  \"currentInstallPaths\": %s,\n", PathsByLine(module->currentInstallPaths).c_str());
  std::printf("  \"elderInstallPaths\": %s,\n", PathsByLine(module->elderInstallPaths).c_str());
  std::printf("  \"rootPath\": %s,\n", Json(module->rootPath).c_str());
  std::printf("  \"programMode\": %d,\n", module->programMode);
  std::printf("  \"updatePath\": %s,\n", Json(module->updatePath).c_str());
  std::printf("  \"updateProduct\": %d,\n", module->updateProduct);
  std::printf("  \"language\": %s,\n", Json(module->CurrentLanguageCode()).c_str());
  std::printf("  \"diagnosticLog\": [");
  for (int i = 0; i < module->diagnosticLog.Count(); ++i)
    std::printf("%s\n    %s", i == 0 ? "" : ",", Json(module->diagnosticLog[i]).c_str());
  std::printf("%s]\n}\n", module->diagnosticLog.Empty() ? "" : "\n  ");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<UnicodeString> arguments;
  if (argc > 1) {
    if (std::string(argv[1]) != "--") {
      std::fprintf(stderr, "usage: dbprobe [-- ARGS...]\n");
      return 2;
    }
    for (int i = 2; i < argc; ++i) arguments.push_back(platform::Utf8ToUtf16Lenient(argv[i]));
  }
  const platform::Environment environment = platform::Environment::Process();
  const std::unique_ptr<platform::Machine> host = platform::Machine::Open(environment);
  for (const std::string& line : host->Registry().Diagnostics()) std::fprintf(stderr, "dbprobe: %s\n", line.c_str());
  installer::MachineStartupEnvironment machine(environment, *host, arguments);
  std::unique_ptr<installer::TGeneralMod> module;
  std::string startupError;
  try {
    module = std::make_unique<installer::TGeneralMod>(machine);
  } catch (const std::exception& error) {
    startupError = error.what();
  }
  PrintModule(module.get(), startupError);
  return 0;
}
