#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/window/PngFile.h"

namespace {

// The picture the README shows: the gallery scene drawn by the real program.
TEST(GalleryTest, RendersTheGalleryIntoTheBuildFolder) {
  const std::string out = GALLERY_PNG;
  std::remove(out.c_str());
  // Leak checks stay on for the program, except for fontconfig's own caches.
  const std::string command = std::string("LSAN_OPTIONS=suppressions='") + LEAK_SUPPRESSIONS +
                              "':print_suppressions=0 '" + VGRENDER_PATH + "' '" + GALLERY_SCENE + "' '" + out +
                              "' --size 1378x786 --at 1000";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const platform::BgraImage picture = platform::ReadPngFile(out);
  EXPECT_EQ(picture.width, 1378);
  EXPECT_EQ(picture.height, 786);
  // Not blank: the scene's ground covers only part of it, and the controls,
  // text and effects bring many colours.
  std::set<uint32_t> colours;
  size_t ground = 0;
  const size_t count = picture.pixels.size() / 4;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = picture.pixels.data() + i * 4;
    const uint32_t colour = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    colours.insert(colour);
    if (colour == 0xFFEEF1F5u) ++ground;
  }
  EXPECT_GT(colours.size(), 500u);
  EXPECT_GT(ground, count / 10);
  EXPECT_LT(ground, count * 3 / 4);
}

}  // namespace
