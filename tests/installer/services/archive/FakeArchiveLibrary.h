#pragma once

// A stand-in for the 7-Zip library that follows a script, so tests can make it
// misbehave and count every reference it takes and gives.

#include <cstdint>

#include "installer/services/archive/ArcComAbi.h"

namespace fake_library {

using installer::archive::HRESULT;

struct FakeItem {
  const char16_t* path;
  uint64_t size;
  uint32_t attributes;
  bool isFolder;
  uint32_t posixMode;    // 0: not reported
  const char16_t* link;  // null: not reported
  int32_t result;        // what SetOperationResult reports
  bool reported;         // false: Extract never offers this item
};

struct FakeScript {
  const FakeItem* items;
  uint32_t count;
  HRESULT openResult;
  HRESULT extractResult;
};

struct FakeStats {
  int createCalls;
  int openCalls;
  int closeCalls;
  int archiveReferences;  // references to the fake's archive object
  bool lastReleaseAfterClose;
  int passwordRequests;
  char16_t lastPassword[64];
  int setPropertiesCalls;
  char16_t propertyName[8];  // of the last property set
  uint16_t propertyType;
  uint32_t propertyValue;
};

using SetScriptFunction = void (*)(const FakeScript*);
using GetStatsFunction = FakeStats* (*)();

}  // namespace fake_library
