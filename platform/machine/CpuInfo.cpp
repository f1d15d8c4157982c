/*
 * Reads the first processor's block of /proc/cpuinfo into a CpuInfo and writes it into the
 * registry's CentralProcessor\0 key. ReadCpuInfo reads the whole file and hands the text to
 * ParseCpuInfo. ParseCpuInfo scans "key : value" lines until the first blank line after a model
 * name or vendor. AddProcessorKey then builds the Identifier, name, vendor and ~MHz values from
 * those fields.
 */
#include "platform/machine/CpuInfo.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

// Strips spaces and tabs at both ends, and a trailing carriage return, so CRLF text parses like LF
// text.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

int ParseSmallInt(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reads only a leading number, so "6 x" gives 6. Text with no number, or a negative
  // number, gives 0.
  return error == std::errc() && value >= 0 ? value : 0;
}

int ParseMhz(std::string_view text) {
  // strtod needs a NUL-terminated string, which a string_view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // Text with no number, NaN, infinity or a value outside 0 to 1e6 gives 0. Anything else is
  // rounded to the nearest integer, so "2893.437" gives 2893.
  if (end == copy.c_str() || !std::isfinite(value) || value < 0 || value > 1e6) return 0;
  return int(std::lround(value));
}

}  // namespace

CpuInfo ParseCpuInfo(std::string_view text) {
  CpuInfo cpu;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Blank lines before any model name or vendor are skipped. The first blank line after one of
    // them ends the first processor's block.
    if (Trim(line).empty()) {
      if (!cpu.modelName.empty() || !cpu.vendorId.empty()) break;  // first processor only
      continue;
    }
    const size_t colon = line.find(':');
    // Lines with no colon are ignored. Keys must match exactly after trimming, so "model" and
    // "model name" stay apart.
    if (colon == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, colon));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (key == "model name") cpu.modelName = value;
    else if (key == "vendor_id") cpu.vendorId = value;
    else if (key == "cpu family") cpu.family = ParseSmallInt(value);
    else if (key == "model") cpu.model = ParseSmallInt(value);
    else if (key == "stepping") cpu.stepping = ParseSmallInt(value);
    else if (key == "cpu MHz") cpu.mhz = ParseMhz(value);
  }
  return cpu;
}

CpuInfo ReadCpuInfo() {
  // A file that cannot be opened yields empty text, and so a CpuInfo with empty strings and zero
  // numbers.
  std::ifstream file("/proc/cpuinfo");
  std::stringstream text;
  text << file.rdbuf();
  return ParseCpuInfo(text.str());
}

void AddProcessorKey(IRegistry& native, const CpuInfo& cpu, PrefixArch arch) {
  const std::u16string_view key = u"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
  // A 32-bit prefix always gives x86. On a 64-bit prefix, only the vendor "GenuineIntel" gives
  // Intel64 and every other vendor gives AMD64. For example, Intel on 64-bit with family 6, model
  // 158 and stepping 10 gives "Intel64 Family 6 Model 158 Stepping 10".
  const char* architecture = arch == PrefixArch::Win32 ? "x86" : (cpu.vendorId == "GenuineIntel" ? "Intel64" : "AMD64");
  const std::string identifier = std::string(architecture) + " Family " + std::to_string(cpu.family) + " Model " +
                                 std::to_string(cpu.model) + " Stepping " + std::to_string(cpu.stepping);
  native.CreateKey(RegRoot::LocalMachine, key);
  native.SetValue(RegRoot::LocalMachine, key, u"Identifier", RegValue::String(Utf8ToUtf16Lenient(identifier)));
  native.SetValue(RegRoot::LocalMachine, key, u"ProcessorNameString",
                  RegValue::String(Utf8ToUtf16Lenient(cpu.modelName)));
  native.SetValue(RegRoot::LocalMachine, key, u"VendorIdentifier", RegValue::String(Utf8ToUtf16Lenient(cpu.vendorId)));
  // When cpuinfo gave no usable speed, mhz is 0 and ~MHz is written as 0.
  native.SetValue(RegRoot::LocalMachine, key, u"~MHz", RegValue::Dword(uint32_t(cpu.mhz)));
}

}  // namespace platform
