// Drive scan and free space.
#include <unistd.h>

#include "installer/services/MyFileOp.h"
#include "installer/services/TextHelpers.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/WindowsPath.h"

namespace installer {

using platform::AnsiString;
using platform::UnicodeString;

namespace {

// Drives whose total size is not above this many bytes (ten billion) are skipped; the test is
// strict, so a drive of exactly this size is left out.
constexpr int64_t kSmallestUsableDrive = 10000000000;
// Compared with the host's drive type; only drives of this type are measured and tried for
// writing.
constexpr int kDriveFixed = 3;
// Used as the type of a letter that has no drive root, so such a letter is logged but never
// queried further.
constexpr int kDriveNoRootDir = 1;

// Creates a uniquely named check-up file in the drive root and removes only that
// file; a file or link planted under the name is never touched.
bool DriveRootIsWritable(const std::filesystem::path& root, std::filesystem::path& checkupFile) {
  // Success of this creation alone decides the result; the descriptor is closed before the
  // removal, and a failed removal still returns true.
  auto file = platform::CreateTemporaryBeside(root / "temp_file_for_write_permissions_checkup__safe_to_delete.txt");
  if (!file) return false;
  file->fd.Reset();
  checkupFile = file->path;
  platform::RemoveFile(checkupFile);
  return true;
}

}  // namespace

// Walks letters C to Z in order, writing one diagnostic line per letter whatever happens; a drive
// is kept only when it is fixed, larger than the size limit and takes a file in its root.
TLogicalDriveFoundVec MyFileOp::FindLogicalDrives() {
  TLogicalDriveFoundVec drives;
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    const UnicodeString name(1, char16_t(letter));
    UnicodeString line = u"Examining drive " + name + u":";
    const auto root = m_host.Drives().DriveRoot(char16_t(letter));
    // The host is asked for a type only when the letter has a root.
    const int type = root ? m_host.DriveType(char16_t(letter)) : kDriveNoRootDir;
    line += u" Type = " + IntToStr(type) + u";";
    if (type == kDriveFixed) {
      const auto space = m_host.QueryDriveSpace(*root);
      // A failed space query gives -1, which can never pass the size test below.
      const int64_t size = space ? space->totalBytes : -1;
      line += u" Size = " + IntToStr(size) + u";";
      if (size > kSmallestUsableDrive) {
        std::filesystem::path checkupFile;
        const bool writable = DriveRootIsWritable(*root, checkupFile);
        // Built even when the check fails; the log then shows the fixed base name instead.
        const UnicodeString shown = name + u":\\" + platform::Utf8ToUtf16Lenient(checkupFile.filename().string());
        line += u" Trying the checkup file: " +
                (writable ? shown : name + u":\\temp_file_for_write_permissions_checkup__safe_to_delete.txt") + u";";
        if (writable) {
          // The free space is looked up again by letter, so it can be -1 when that lookup fails
          // even though the size query worked.
          drives.push_back({ name, DiskFreeOfLetter(name), size });
          line += u" Yaaay, added up";
        }
      }
    }
    m_host.DiagnosticLog().Add(line);
  }
  return drives;
}

// Returns free bytes or -1, and puts the grouped figure in text; an empty path returns -1 and
// leaves text untouched.
int64_t MyFileOp::GetDriveFreeSpace(const AnsiString& path, AnsiString& text) {
  if (path.empty()) return -1;
  // Upper-casing makes "d:\x" and "D:\x" pick the same drive.
  const char first = char(std::toupper(static_cast<unsigned char>(path[0])));
  std::optional<std::filesystem::path> root;
  if (driveLetters.find(first) != AnsiString::npos) {
    root = m_host.Drives().DriveRoot(char16_t(first));
  } else {
    // Drive number 0 is the current drive: the one holding the working folder.
    std::error_code error;
    // When the working folder has no Windows form, root stays empty and the result is -1.
    const auto windowsForm = m_host.Drives().ToWindows(platform::HostPath(std::filesystem::current_path(error)));
    if (windowsForm) root = m_host.Drives().DriveRoot(windowsForm->Drive());
  }
  const auto space = root ? m_host.QueryDriveSpace(*root) : std::nullopt;
  const int64_t free = space ? space->freeBytes : -1;
  // On failure text becomes "-1".
  text = GroupDigits(free);
  return free;
}

// Same lookup as GetDriveFreeSpace, with the text thrown away.
int64_t DiskFreeOfDrive(MyFileOp& fileOp, const AnsiString& path) {
  AnsiString ignored;
  return fileOp.GetDriveFreeSpace(path, ignored);
}

int64_t MyFileOp::DiskFreeOfLetter(const UnicodeString& drive) {
  return DiskFreeOfDrive(*this, platform::Utf16ToUtf8(drive));
}

// Example: 1234567 gives "1 234 567"; -1234 gives "-1 234", since digits "-1234" start grouping at
// index 1 and a space goes before index 2, where three digits remain.
AnsiString MyFileOp::GroupDigits(int64_t value) {
  const std::string digits = std::to_string(value);
  const size_t start = value < 0 ? 1 : 0;
  std::string grouped = digits.substr(0, start);
  // Groups of three digits from the right; a minus sign is never one of them.
  for (size_t i = start; i < digits.size(); ++i) {
    if (i > start && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace installer
