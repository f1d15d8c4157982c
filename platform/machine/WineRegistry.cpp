#include "platform/machine/WineRegistry.h"

#include <fstream>
#include <sstream>

#include "platform/machine/WinePrefix.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxRegistryFileSize = 256u << 20;

// Reads one file into one root; returns the file's #arch when it names one.
std::optional<PrefixArch> LoadHive(const fs::path& file, RegRoot root, IRegistry& into,
                                   std::vector<std::string>& diagnostics) {
  std::error_code error;
  const std::string name = file.filename().string();
  if (!fs::exists(file, error)) {
    // A link to nothing, or a loop of links, reads as no hive too, but unlike a missing file it is said.
    if (error) diagnostics.push_back(name + ": cannot be read (" + error.message() + ")");
    else if (fs::is_symlink(file, error)) diagnostics.push_back(name + ": cannot be read (a link to a missing file)");
    return std::nullopt;
  }
  const auto size = fs::file_size(file, error);
  if (error || size > kMaxRegistryFileSize) {
    diagnostics.push_back(name + ": cannot be read" + (error ? "" : " (too large)"));
    return std::nullopt;
  }
  std::ifstream stream(file, std::ios::binary);
  std::stringstream text;
  text << stream.rdbuf();
  if (!stream && !stream.eof()) {
    diagnostics.push_back(name + ": cannot be read");
    return std::nullopt;
  }
  try {
    // The header is checked before anything is read, so a refused file adds nothing.
    const WineRegFileResult result = ReadWineRegText(text.str(), root, into);
    for (const std::string& line : result.diagnostics) diagnostics.push_back(name + ": " + line);
    return result.arch;
  } catch (const ERegistryFormatError& refused) {
    diagnostics.push_back(name + ": " + refused.what());
    return std::nullopt;
  }
}

}  // namespace

std::unique_ptr<WineRegistry> WineRegistry::Load(const WinePrefix& prefix, const CpuInfo& cpu) {
  auto registry = std::make_unique<WineRegistry>(PrefixArch::Win64);
  MemoryRegistry& native = registry->m_native;
  auto arch = LoadHive(prefix.SystemRegistryFile(), RegRoot::LocalMachine, native, registry->m_diagnostics);
  LoadHive(prefix.UserRegistryFile(), RegRoot::CurrentUser, native, registry->m_diagnostics);
  if (!arch)
    arch = native.KeyExists(RegRoot::LocalMachine, u"Software\\Wow6432Node") ? PrefixArch::Win64 : PrefixArch::Win32;
  registry->m_arch = *arch;
  AddProcessorKey(native, cpu, *arch);
  return registry;
}

IRegistry& WineRegistry::ProgramView() {
  if (m_arch == PrefixArch::Win32) return m_native;
  if (!m_wow32) m_wow32 = std::make_unique<Wow32RegistryView>(m_native);
  return *m_wow32;
}

}  // namespace platform
