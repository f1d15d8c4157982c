#pragma once

#include "installer/services/MMFile.h"
#include "platform/base/UnicodeText.h"

namespace installer {

// The two blocks through which another process follows the installation:
// "CAD_DbInstall" holds the total and committed base as decimal text (256 bytes
// each), "CAD_UpdateProgress" a percent byte and a 1024-byte status text.
class SharedProgressBlocks {
 public:
  explicit SharedProgressBlocks(const SharedMemoryOpener& opener);
  SharedProgressBlocks(const SharedProgressBlocks&) = delete;
  SharedProgressBlocks& operator=(const SharedProgressBlocks&) = delete;

  // Starts a run: writes total and base, percent 0 and the text.
  void SetTotals(int64_t total, int64_t base, std::u16string_view text);
  // Publishes base + current against the total; an empty text keeps the old
  // one; with commit the base moves on by current.
  void Report(int64_t current, std::u16string_view text, bool commit);

  MMFile& UpdateProgress() { return m_updateProgress; }
  MMFile& DbInstall() { return m_dbInstall; }

  static constexpr int kUpdateProgressSize = 4096;
  static constexpr int kDbInstallSize = 1024;
  static constexpr size_t kNumberField = 256;
  static constexpr size_t kTextField = 1024;

 private:
  MMFile m_updateProgress;
  MMFile m_dbInstall;
};

}  // namespace installer
