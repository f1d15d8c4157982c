// pefixture OUT --file-version A.B.C.D | --no-version
// Writes a small valid PE executable with that version resource (or none).
#include <cstdio>
#include <fstream>
#include <string_view>

#include "tools/pefixture/PeFixtureWriter.h"

namespace {

int Usage() {
  std::fputs("usage: pefixture OUT --file-version A.B.C.D\n       pefixture OUT --no-version\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<pefixture::VersionResourceSpec> version;
  if (argc == 4 && std::string_view(argv[2]) == "--file-version") {
    version = pefixture::VersionSpecFor(platform::Utf8ToUtf16Lenient(argv[3]));
  } else if (!(argc == 3 && std::string_view(argv[2]) == "--no-version")) {
    return Usage();
  }
  const std::vector<uint8_t> image = pefixture::BuildPeImage(version);
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  file.close();
  if (!file) {
    std::fprintf(stderr, "pefixture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
