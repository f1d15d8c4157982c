#pragma once

#include <string>
#include <string_view>

#include "platform/machine/Registry.h"
#include "platform/machine/WineRegFile.h"

namespace platform {

// What /proc/cpuinfo says of the first processor.
struct CpuInfo {
  std::string modelName;
  std::string vendorId;
  int family { 0 };
  int model { 0 };
  int stepping { 0 };
  int mhz { 0 };  // rounded; 0 when not given
};

CpuInfo ParseCpuInfo(std::string_view procCpuInfoText);
CpuInfo ReadCpuInfo();  // /proc/cpuinfo of this machine

// Fills HKLM\HARDWARE\DESCRIPTION\System\CentralProcessor\0 as Wine does:
// ProcessorNameString, VendorIdentifier, ~MHz and an Identifier that starts with
// "x86" on a 32-bit prefix and with "Intel64" or "AMD64" on a 64-bit one.
void AddProcessorKey(IRegistry& native, const CpuInfo& cpu, PrefixArch arch);

}  // namespace platform
