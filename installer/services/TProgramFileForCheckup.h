#pragma once

#include "platform/base/UnicodeText.h"

namespace installer {

// A file that an installation must hold, with the lowest version it may have.
struct TProgramFileForCheckup {
  platform::UnicodeString fileName;
  int major { 0 };
  int minor { 0 };

  TProgramFileForCheckup(platform::UnicodeString name, int majorVersion, int minorVersion)
      : fileName(std::move(name)), major(majorVersion), minor(minorVersion) {}
  bool operator==(const TProgramFileForCheckup&) const = default;
};

}  // namespace installer
