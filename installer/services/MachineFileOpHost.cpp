/*
 * Serves file and shell queries from the parts given at construction. Each optional part
 * (resources, disk space, process list, native registry) that is absent yields an empty answer or
 * the base class's drive type, never an error. Windows paths from callers are first turned into
 * host paths through the drive map, which is dereferenced unchecked, so a drive map must always be
 * supplied. Also builds the opener for the progress channel's shared memory, which wraps each
 * opened block in a view and throws only when /dev/shm is full.
 */
#include "installer/services/MachineFileOpHost.h"

#include <cerrno>
#include <cstring>

#include "platform/base/Exceptions.h"
#include "platform/machine/PeVersion.h"
#include "platform/machine/ProgramRunner.h"
#include "platform/machine/SharedMemoryBlock.h"
#include "platform/machine/WindowsFacts.h"

namespace installer {

using platform::UnicodeString;
namespace fs = std::filesystem;

std::span<const uint8_t> MachineFileOpHost::Resource(std::u16string_view name) const {
  // A missing resources part and an unknown name both give an empty span, so callers cannot tell
  // the two apart.
  const auto found = m_parts.resources ? m_parts.resources->Find(name) : std::nullopt;
  return found ? *found : std::span<const uint8_t>();
}

int MachineFileOpHost::DriveType(char16_t letter) const {
  // Without the prefix's registry, FileOpHost's own answer is used; otherwise the drive map and
  // that registry decide together.
  if (!m_parts.nativeRegistry) return FileOpHost::DriveType(letter);
  return int(platform::DriveTypeOf(*m_parts.drives, *m_parts.nativeRegistry, letter));
}

std::optional<DriveSpace> MachineFileOpHost::QueryDriveSpace(const fs::path& hostFolder) const {
  // Nullopt both when no disk-space part is present and when the query itself fails.
  const auto space = m_parts.diskSpace ? m_parts.diskSpace->Query(hostFolder) : std::nullopt;
  if (!space) return std::nullopt;
  return DriveSpace { space->totalBytes, space->freeBytes };
}

bool MachineFileOpHost::FileExists(std::u16string_view path) const {
  const auto host = m_parts.drives->ToHost(path);
  std::error_code error;
  // The error_code overload keeps is_regular_file from throwing, so an unreadable path counts as
  // no file.
  return host && fs::is_regular_file(host->Path(), error);
}

std::optional<UnicodeString> MachineFileOpHost::FileVersion(std::u16string_view path) const {
  const auto host = m_parts.drives->ToHost(path);
  return host ? FileVersion(*host) : std::nullopt;
}

std::optional<UnicodeString> MachineFileOpHost::FileVersion(const platform::HostPath& path) const {
  std::error_code error;
  // Only regular files are parsed; a folder or a missing path gives nullopt before any read.
  if (!fs::is_regular_file(path.Path(), error)) return std::nullopt;
  const auto info = platform::ReadPeVersionInfoFile(path.Path());
  // Nullopt when the file has no readable PE version data or its first translation has no
  // FileVersion string.
  return info ? info->FirstTranslationString(u"FileVersion") : std::nullopt;
}

std::optional<int> MachineFileOpHost::RunAndWait(std::u16string_view program,
                                                 const std::vector<UnicodeString>& arguments,
                                                 const std::function<void()>& whileWaiting) {
  // A program whose Windows path no drive reaches is never started.
  const auto host = m_parts.drives->ToHost(program);
  if (!host) return std::nullopt;
  std::vector<std::string> argv;
  // Each argument is converted from UTF-16 to UTF-8 separately, so their count and order are kept.
  for (const UnicodeString& argument : arguments) argv.push_back(platform::Utf16ToUtf8(argument));
  const platform::RunResult result = platform::RunAndWait(host->Path(), argv, whileWaiting);
  // Any outcome other than a normal exit gives nullopt, so a returned value is always a real exit
  // code.
  if (result.outcome != platform::RunResult::Outcome::Exited) return std::nullopt;
  return result.exitCode;
}

std::vector<platform::ProcessInfo> MachineFileOpHost::Processes() const {
  // With no process list, an empty snapshot.
  return m_parts.processes ? m_parts.processes->Snapshot() : std::vector<platform::ProcessInfo>();
}

namespace {

// Owns its block for as long as the view lives; Bytes gives an empty span if the block is null.
class PosixSharedMemoryView final : public SharedMemoryView {
 public:
  explicit PosixSharedMemoryView(std::unique_ptr<platform::SharedMemoryBlock> block) : m_block(std::move(block)) {}
  std::span<uint8_t> Bytes() override { return m_block ? m_block->Bytes() : std::span<uint8_t>(); }

 private:
  std::unique_ptr<platform::SharedMemoryBlock> m_block;
};

}  // namespace

SharedMemoryOpener MachineSharedMemoryOpener() {
  return [](const std::string& name, size_t size) -> std::unique_ptr<SharedMemoryView> {
    platform::SharedMemoryBlock::Outcome outcome {};
    // Open reports why it failed through `outcome`, which is checked before the block itself.
    auto block = platform::SharedMemoryBlock::Open(name, size, outcome);
    // A full /dev/shm is a machine the installer cannot start on; any other
    // block that cannot be had only silences the progress reports.
    if (outcome == platform::SharedMemoryBlock::Outcome::NoRoom)
      throw platform::Exception("The shared memory (/dev/shm) has no room for the progress block " + name + ": " +
                                std::strerror(ENOSPC));
    if (!block) return nullptr;
    return std::make_unique<PosixSharedMemoryView>(std::move(block));
  };
}

}  // namespace installer
