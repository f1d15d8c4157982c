#include "tests/support/PrivateFonts.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace testing_support {

namespace {

const std::filesystem::path kDejaVu = "/usr/share/fonts/truetype/dejavu";
std::filesystem::path g_folder;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

}  // namespace

std::filesystem::path DejaVuFontFile(const char* fileName) { return kDejaVu / fileName; }

void UsePrivateFonts() {
  static bool done = false;
  if (done) return;
  done = true;
  // The font library is never torn down, so the folder can go at exit.
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("drawing-fonts-" + std::to_string(getpid()));
  g_folder = folder;
  std::atexit(RemoveFolder);
  std::filesystem::create_directories(folder / "fonts");
  for (const char* name : { "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                            "DejaVuSans-BoldOblique.ttf", "DejaVuSansMono.ttf", "DejaVuSerif-Bold.ttf" }) {
    std::error_code ignored;
    std::filesystem::create_symlink(kDejaVu / name, folder / "fonts" / name, ignored);
  }
  std::ofstream(folder / "fonts.conf")
      << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
      << "  <dir>" << (folder / "fonts").string() << "</dir>\n"
      << "  <cachedir>" << (folder / "cache").string() << "</cachedir>\n"
      << "  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>\n"
      << "  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>\n"
      << "</fontconfig>\n";
  setenv("FONTCONFIG_FILE", (folder / "fonts.conf").c_str(), 1);
}

}  // namespace testing_support

// fontconfig keeps what it allocates for fonts added at run time and for the
// lists Pango asks it for beyond the life of the pointers it hands out; the
// leak checker of the sanitized test build is told to look past that library.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
