// Wine registry text (system.reg / user.reg) from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/machine/MemoryRegistry.h"
#include "platform/machine/WineRegFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::MemoryRegistry registry;
  // The registry outlives the try block, so the listing below still runs after a format error,
  // over whatever the reader left in it.
  try {
    platform::ReadWineRegText(std::string_view(reinterpret_cast<const char*>(data), size),
                              platform::RegRoot::LocalMachine, registry);
  } catch (const platform::ERegistryFormatError&) {
  }
  // The result is discarded; the call only exercises lookup over what was read.
  registry.ValueNames(platform::RegRoot::LocalMachine, u"Software");
  return 0;
}
