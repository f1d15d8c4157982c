#pragma once

#include <filesystem>
#include <string>

namespace installer {

enum class DwxDowngradeOutcome {
  NotDwx,          // missing, not a regular file or without the "DWX" header: left alone
  Link,            // a symbolic link: never followed, left alone
  NotNewer,        // version 203 or older: read and left alone
  NothingToWrite,  // newer than 203 but without elements: left alone
  Rewritten,       // rewritten in place as version 203
  Damaged,         // refused by the reader: left exactly as it was
  Refused,         // version 203 cannot hold the model: left exactly as it was
  WriteFailed,     // the rewrite failed: left exactly as it was
};

struct DwxDowngradeResult {
  DwxDowngradeOutcome outcome { DwxDowngradeOutcome::NotDwx };
  // Whether the model was handed to the writer (the fix-up counts these).
  bool saveCalled { false };
  // Why the file was refused or could not be rewritten; empty otherwise.
  std::string reason;
};

// The fix-up's conversion of one .dwx file: a file newer than version 203 is
// rewritten in place as version 203, atomically. Any failure leaves the file
// exactly as it was and says why.
DwxDowngradeResult DowngradeDwxFile(const std::filesystem::path& path);

const char* DwxDowngradeOutcomeText(DwxDowngradeOutcome outcome);

}  // namespace installer
