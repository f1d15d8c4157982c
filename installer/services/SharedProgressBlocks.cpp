/*
 * Publishes installation progress through two named shared-memory blocks that another process
 * reads. SetTotals starts a run by writing the total, the base, a zero percent and the status
 * text; Report reads all of them back from the blocks on every call, so the state lives in shared
 * memory rather than in this object and is taken as possibly changed by the other side. Numbers
 * are stored as NUL-terminated decimal text in 256-byte fields, the status as UTF-8 in a 1024-byte
 * field after the percent byte. Only a committed report moves the base.
 */
#include "installer/services/SharedProgressBlocks.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "installer/services/TextHelpers.h"
#include "platform/base/Numbers.h"

namespace installer {

namespace {

using NumberField = std::array<char, SharedProgressBlocks::kNumberField>;
using TextField = std::array<char, SharedProgressBlocks::kTextField>;

// An int64 has at most 20 characters plus NUL, well inside the field; bytes after the NUL stay as
// the caller zeroed them.
void PutNumber(NumberField& field, int64_t value) {
  const std::string digits = std::to_string(value);
  std::memcpy(field.data(), digits.c_str(), digits.size() + 1);
}

// Reads up to the first NUL or the field's end; text that is no number reads as 0.
int64_t GetNumber(const NumberField& field) {
  const size_t length = strnlen(field.data(), field.size());
  return StrToInt64Def(platform::Utf8ToUtf16Lenient(std::string_view(field.data(), length)), 0);
}

// The text cut to at most 1023 bytes at a character boundary, NUL-filled.
void PutText(TextField& field, std::u16string_view text) {
  field.fill(0);
  std::string bytes = platform::Utf16ToUtf8(text);
  if (bytes.size() > field.size() - 1) {
    size_t cut = field.size() - 1;
    while (cut > 0 && (uint8_t(bytes[cut]) & 0xC0) == 0x80) --cut;
    bytes.resize(cut);
  }
  std::memcpy(field.data(), bytes.data(), bytes.size());
}

}  // namespace

SharedProgressBlocks::SharedProgressBlocks(const SharedMemoryOpener& opener)
    : m_updateProgress(kUpdateProgressSize, "CAD_UpdateProgress", opener),
      m_dbInstall(kDbInstallSize, "CAD_DbInstall", opener) {}

void SharedProgressBlocks::SetTotals(int64_t total, int64_t base, std::u16string_view text) {
  NumberField totalField {}, baseField {};
  PutNumber(totalField, total);
  PutNumber(baseField, base);
  m_dbInstall.Rewind();
  m_dbInstall.Write(totalField.data(), totalField.size());
  m_dbInstall.Write(baseField.data(), baseField.size());
  TextField textField {};
  PutText(textField, text);
  const uint8_t percent = 0;
  m_updateProgress.Rewind();
  m_updateProgress.Write(&percent, 1);
  m_updateProgress.Write(textField.data(), textField.size());
}

void SharedProgressBlocks::Report(int64_t current, std::u16string_view text, bool commit) {
  NumberField totalField {}, baseField {};
  m_dbInstall.Rewind();
  m_dbInstall.Read(totalField.data(), totalField.size());
  m_dbInstall.Read(baseField.data(), baseField.size());
  const int64_t total = GetNumber(totalField);
  const int64_t base = GetNumber(baseField);

  uint8_t percent = 0;
  TextField textField {};
  m_updateProgress.Rewind();
  m_updateProgress.Read(&percent, 1);
  m_updateProgress.Read(textField.data(), textField.size());
  // The text read back is forced to end in NUL even if the other process filled the field.
  textField.back() = 0;
  if (!text.empty()) PutText(textField, text);

  // Figures from another process may be anything: the percent stays within 0..100.
  const int64_t done = platform::SaturatingAdd(base, current);
  // A total of 0 is divided as 1; for base 300, current 200 and total 1000 the percent is 50.
  const double ratio = std::floor(double(done) / double(total != 0 ? total : 1) * 100.0);
  percent = uint8_t(std::clamp(ratio, 0.0, 100.0));
  m_updateProgress.Rewind();
  m_updateProgress.Write(&percent, 1);
  m_updateProgress.Write(textField.data(), textField.size());

  if (!commit) return;
  // Base becomes base plus current, and the total is written back as it was read.
  PutNumber(baseField, done);
  m_dbInstall.Rewind();
  m_dbInstall.Write(totalField.data(), totalField.size());
  m_dbInstall.Write(baseField.data(), baseField.size());
}

}  // namespace installer
