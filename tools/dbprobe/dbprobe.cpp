// dbprobe [--catalogue TYPE[:formatfdb]]... [-- ARGS...]
// Builds the installer's configuration module on the Wine prefix of
// $WINEPREFIX (else ~/.wine) with ARGS as the program's arguments, and prints
// what it found as JSON on standard output. Each --catalogue adds a database of
// that TYPE (the description's TYPE text, FORMATFDB set with ":formatfdb") to a
// catalogue that replaces the embedded one ("none" gives an empty one); the
// installation engine is then built on it and its candidate targets printed too.
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "installer/engine/InstallerRuntime.h"
#include "installer/services/TextHelpers.h"
#include "platform/base/ProgramOutput.h"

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

// A catalogue given on the command line, served in place of the embedded one;
// every other resource is the program's own.
class ProbeCatalogue final : public platform::IResources {
 public:
  explicit ProbeCatalogue(const platform::IResources& own) : m_own(own) {}

  bool Add(const std::string& spec) {
    if (spec == "none") return true;
    const size_t colon = spec.find(':');
    const std::string type = spec.substr(0, colon);
    const std::string flag = colon == std::string::npos ? "" : spec.substr(colon + 1);
    if (type.empty() || (colon != std::string::npos && flag != "formatfdb")) return false;
    const int n = int(m_items.size() / 2) + 1;
    char number[16];
    std::snprintf(number, sizeof number, "%02d", n);
    const std::string ini = "[info]\r\nBAZA=Probe" + std::string(number) +
                            "\r\nDATA=2018-11-27\r\n[INSTALL]\r\nTYPE=" + type + "\r\nTARGETNAME=probe" + number +
                            "\r\nTARGETSIZE=1\r\nFORMATFDB=" + (flag.empty() ? "0" : "1") + "\r\n";
    m_items[u"DB" + platform::FromAscii(number) + u"INI"] = std::vector<uint8_t>(ini.begin(), ini.end());
    m_items[u"DB" + platform::FromAscii(number) + u"FULL"] = std::vector<uint8_t> { '7', 'z' };
    return true;
  }

  std::optional<std::span<const uint8_t>> Find(std::u16string_view name) const override {
    const platform::UnicodeString upper = platform::AsciiUpperCase(name);
    const auto found = m_items.find(upper);
    if (found != m_items.end()) return std::span<const uint8_t>(found->second);
    if (upper.starts_with(u"DB")) return std::nullopt;
    return m_own.Find(name);
  }

 private:
  const platform::IResources& m_own;
  std::map<platform::UnicodeString, std::vector<uint8_t>> m_items;
};

// An engine that did not start has no candidates.
void PrintCandidates(installer::TDoDbInstallThings* engine) {
  std::printf(",\n  \"candidates\": [");
  const installer::TCadAppInstalledVec candidates =
      engine ? engine->GetCandidateTargets() : installer::TCadAppInstalledVec();
  for (size_t i = 0; i < candidates.size(); ++i) {
    UnicodeString version;
    const bool found = engine->GetProgramVersionText(candidates[i].folder, candidates[i].productLine, version);
    std::printf("%s\n    {\"productLine\": %d, \"folder\": %s, \"programVersionText\": %s}", i == 0 ? "" : ",",
                candidates[i].productLine, Json(candidates[i].folder).c_str(), found ? Json(version).c_str() : "null");
  }
  std::printf("%s]", candidates.empty() ? "" : "\n  ");
}

void PrintModule(const installer::TGeneralMod* module, const std::string& startupError) {
  std::printf("{\n  \"startupError\": %s,\n",
              startupError.empty() ? "null" : Json(platform::Utf8ToUtf16Lenient(startupError)).c_str());
  if (!module) {
    std::printf(
        "  \"currentInstallPaths\": {},\n  \"elderInstallPaths\": {},\n  \"rootPath\": \"\",\n"
        "  \"programMode\": 0,\n  \"updatePath\": \"\",\n  \"updateProduct\": 0,\n  \"language\": \"\",\n"
        "  \"diagnosticLog\": []");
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
  std::printf("%s]", module->diagnosticLog.Empty() ? "" : "\n  ");
}

int Run(int argc, char** argv) {
  const platform::Environment& environment = platform::Environment::AtStartUp();
  const std::unique_ptr<platform::Machine> host = platform::Machine::Open(environment);
  ProbeCatalogue catalogue(host->Resources());
  bool catalogueGiven = false;
  std::vector<UnicodeString> arguments;
  int i = 1;
  for (; i + 1 < argc && std::string(argv[i]) == "--catalogue"; i += 2) {
    catalogueGiven = true;
    if (!catalogue.Add(argv[i + 1])) break;
  }
  if (i < argc) {
    if (std::string(argv[i]) != "--") {
      std::fprintf(stderr, "usage: dbprobe [--catalogue TYPE[:formatfdb]]... [-- ARGS...]\n");
      return 2;
    }
    for (++i; i < argc; ++i) arguments.push_back(platform::Utf8ToUtf16Lenient(argv[i]));
  }
  for (const std::string& line : host->Registry().Diagnostics()) std::fprintf(stderr, "dbprobe: %s\n", line.c_str());
  std::unique_ptr<installer::InstallerRuntime> runtime;
  installer::TDoDbInstallThings* engine = nullptr;
  std::string startupError;
  // The engine is built before anything is printed: a failure to start it is
  // the probe's start-up error, and the JSON stays whole.
  try {
    runtime = std::make_unique<installer::InstallerRuntime>(
        environment, *host,
        installer::InstallerRuntime::Options { arguments, catalogueGiven ? &catalogue : nullptr, {}, false });
    if (catalogueGiven) engine = &runtime->Engine();
  } catch (const std::exception& error) {
    startupError = error.what();
  }
  PrintModule(runtime ? &runtime->Module() : nullptr, startupError);
  if (catalogueGiven) PrintCandidates(engine);
  std::printf("\n}\n");
  return platform::FinishStandardOutput("dbprobe", 0);
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunToolMain("dbprobe", 1, [&] { return Run(argc, argv); });
}
