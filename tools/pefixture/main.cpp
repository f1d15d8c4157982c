// pefixture OUT --file-version A.B.C.D | --no-version
// Writes a small valid PE executable with that version resource (or none).
// A.B.C.D are four numbers from 0 to 65535. OUT is replaced only once the new
// file is whole. Exit codes: 0 written, 1 the file could not be written, 2 bad
// command line.
#include <charconv>
#include <cstdio>
#include <string_view>

#include "platform/base/AtomicFile.h"
#include "platform/base/ProgramOutput.h"
#include "tools/pefixture/PeFixtureWriter.h"

namespace {

int Usage() {
  std::fputs("usage: pefixture OUT --file-version A.B.C.D\n       pefixture OUT --no-version\n", stderr);
  return 2;
}

// Four dot-separated decimal numbers, each of at most 65535: the fixed version
// fields hold 16 bits each, and the text must say what they hold.
bool IsFourPartVersion(std::string_view text) {
  for (int part = 0; part < 4; ++part) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() || value > 0xFFFF) return false;
    text.remove_prefix(size_t(end - text.data()));
    if (part < 3) {
      if (!text.starts_with('.')) return false;
      text.remove_prefix(1);
    }
  }
  return text.empty();
}

}  // namespace

namespace {

int Main(int argc, char** argv) {
  std::optional<pefixture::VersionResourceSpec> version;
  if (argc == 4 && std::string_view(argv[2]) == "--file-version") {
    if (!IsFourPartVersion(argv[3])) {
      std::fprintf(stderr, "pefixture: %s is not a version of four numbers from 0 to 65535\n", argv[3]);
      return Usage();
    }
    version = pefixture::VersionSpecFor(platform::Utf8ToUtf16Lenient(argv[3]));
  } else if (!(argc == 3 && std::string_view(argv[2]) == "--no-version")) {
    return Usage();
  }
  const std::vector<uint8_t> image = pefixture::BuildPeImage(version);
  // A failure is reported by RunToolMain, naming the file and the reason.
  platform::WriteOutputFile(argv[1], image);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunToolMain("pefixture", 1, [&] { return Main(argc, argv); });
}
