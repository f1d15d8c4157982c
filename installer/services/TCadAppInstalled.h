#pragma once

#include <vector>

#include "installer/services/ProductLines.h"
#include "platform/base/UnicodeText.h"

namespace installer {

// A candidate or chosen target: a product line and its installation folder.
struct TCadAppInstalled {
  EProductLine productLine { 0 };
  platform::UnicodeString folder;

  bool operator==(const TCadAppInstalled&) const = default;
};

using TCadAppInstalledVec = std::vector<TCadAppInstalled>;

}  // namespace installer
