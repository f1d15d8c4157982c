// Command line and program mode of the configuration module.
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"

namespace installer {

using platform::UnicodeString;

// Every option is reset before the scan, so a repeated call starts again from mode 4 with no path,
// product, language code or -s switch.
bool TGeneralMod::ParseCommandLine() {
  programMode = 4;
  updatePath.clear();
  updateProduct = 0;
  langCodeOption.clear();
  sSwitch = false;
  const std::vector<UnicodeString> arguments = m_environment.Arguments();
  for (size_t i = 0; i < arguments.size(); ++i) {
    const UnicodeString argument = Trim(arguments[i]);
    m_environment.DebugOutput(platform::Utf16ToUtf8(argument));
    // Options are matched on an ASCII-lowercased copy, while values are cut from the original
    // argument, so "/PATH:D:\Data" keeps its case and gives "D:\Data\".
    const UnicodeString low = platform::AsciiLowerCase(argument);
    diagnosticLog.Add(u"Parameter " + IntToStr(int64_t(i) + 1) + u": " + argument);
    // Cutting by the option's length works because each option prefix is ASCII and has the same
    // length in both copies.
    auto valueAfter = [&](std::u16string_view option) {
      return Trim(std::u16string_view(argument).substr(option.size()));
    };
    // Matching is by prefix and the first matching branch wins, so "/updatenow" also selects mode
    // 5; a later argument overwrites an earlier one of the same kind.
    if (low.starts_with(u"/update") || low.starts_with(u"/silent")) {
      programMode = 5;
    } else if (low.starts_with(u"/path:")) {
      const UnicodeString value = valueAfter(u"/path:");
      if (!value.empty()) updatePath = IncludeTrailingPathDelimiter(value);
    } else if (low.starts_with(u"/product:")) {
      const EProductLine line = ProductLineFromCode(valueAfter(u"/product:"));
      // An unknown product code maps to 0 and leaves the earlier product in place.
      if (line != 0) updateProduct = line;
    } else if (low.starts_with(u"/langcode:")) {
      const UnicodeString value = valueAfter(u"/langcode:");
      if (!value.empty()) langCodeOption = value;
    } else if (low.starts_with(u"-s")) {
      sSwitch = true;
    }
  }
  return true;
}

}  // namespace installer
