// dwxtool: looks at and converts .dwx object-definition files.
//   dwxtool probe F                  prints the version byte, or not-dwx
//   dwxtool save VERSION IN OUT      loads IN and saves it as VERSION (0 to 255)
//   dwxtool downgrade F              converts F in place as the fix-up does
// Exit codes: 0 done, 1 the file or the model was refused (a missing file, a
// version it cannot read, output that cannot be written), 2 bad command line.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "installer/dwx/DwxDowngrade.h"
#include "installer/dwx/DwxError.h"
#include "installer/dwx/KlasaDwx.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/ProgramOutput.h"
#include "platform/base/SafeFiles.h"

namespace {

using namespace installer;

int Usage() {
  std::fputs("usage: dwxtool probe F | save VERSION IN OUT | downgrade F\n", stderr);
  return 2;
}

// A file that cannot be opened is said to be so, not taken for a file of another
// kind; a FIFO or a device is refused before anything waits on it.
bool CanOpen(const char* path) {
  std::string why;
  if (platform::OpenRegularFile(path, why).Valid()) return true;
  std::fprintf(stderr, "dwxtool: cannot open %s: %s\n", path, why.c_str());
  return false;
}

// A file that can be read and is no .dwx file is "not-dwx"; one that cannot be
// read (missing, a folder, a device) is a failure, not a file of another kind.
int Probe(const char* path) {
  if (!CanOpen(path)) return 1;
  KlasaDwx model;
  const int version = model.ProbeVersion(path);
  if (version < 0) std::puts("not-dwx");
  else std::printf("%d\n", version);
  return 0;
}

// The readers know versions 201 to 204; a file of another version has no model to convert.
bool IsReadableVersion(int version) { return version >= 201 && version <= 204; }

int UnsupportedVersion(const char* path, int version) {
  std::fprintf(stderr, "dwxtool: %s: version %d is not supported (201 to 204 are)\n", path, version);
  return 1;
}

bool ParseVersion(std::string_view text, uint8_t& version) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 255) return false;
  version = uint8_t(value);
  return true;
}

int Save(const char* versionText, const char* in, const char* out) {
  uint8_t version = 0;
  if (!ParseVersion(versionText, version)) return Usage();
  if (!CanOpen(in)) return 1;
  KlasaDwx model;
  try {
    const int loaded = model.Load(in);
    if (loaded == 0) {
      std::fprintf(stderr, "dwxtool: %s: not a .dwx file\n", in);
      return 1;
    }
    if (!IsReadableVersion(loaded)) return UnsupportedVersion(in, loaded);
    if (!model.Save(version, out, platform::WriteOutputFile)) std::printf("nothing written: %s has no elements\n", in);
  } catch (const EDwxError& refusal) {
    std::fprintf(stderr, "dwxtool: %s\n", refusal.what());
    return 1;
  }
  return 0;
}

int Downgrade(const char* path) {
  if (!CanOpen(path)) return 1;
  // Versions above 204 are left by the fix-up as files it cannot read.
  const int version = KlasaDwx().ProbeVersion(path);
  if (version >= 0 && !IsReadableVersion(version)) {
    std::printf("not rewritten: version %d is not supported\n", version);
    return UnsupportedVersion(path, version);
  }
  const DwxDowngradeResult result = DowngradeDwxFile(path);
  if (result.outcome == DwxDowngradeOutcome::Rewritten) {
    std::puts("rewritten");
    return 0;
  }
  const std::string why = DwxDowngradeOutcomeText(result.outcome);
  std::printf("not rewritten: %s\n", why.c_str());
  if (result.reason.empty()) return 0;
  std::fprintf(stderr, "dwxtool: %s\n", result.reason.c_str());
  return 1;
}

int Run(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "probe" && argc == 3) return Probe(argv[2]);
  if (command == "save" && argc == 5) return Save(argv[2], argv[3], argv[4]);
  if (command == "downgrade" && argc == 3) return Downgrade(argv[2]);
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunToolMain("dwxtool", 1,
                               [&] { return platform::FinishStandardOutput("dwxtool", Run(argc, argv)); });
}
