/*
 * Checks that a scene's design settings (snapping to lines, snapping to the grid and showing the
 * grid) go through the binary component stream and come back. Written turns a scene into bytes
 * with TWriter. TextOf turns those bytes into text so a test can search for property lines.
 * TReader reads the bytes into a fresh scene, whose owner decides whether grid showing is kept.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Streams.h"
#include "scene/core/ObjectText.h"
#include "scene/core/TReader.h"
#include "scene/core/TWriter.h"
#include "tests/scene/support/SceneFixtures.h"

namespace scene::testing {
namespace {

// The writer has its own block, so it is destroyed and finished with the stream before the bytes
// are copied out.
std::vector<uint8_t> Written(TvgScene& scene) {
  platform::TMemoryStream binary;
  {
    TWriter writer(binary);
    writer.WriteRootComponent(&scene);
  }
  return binary.Bytes();
}

// The conversion reads the binary stream to its end; rewinding it afterwards lets the same stream
// be read again.
std::string TextOf(platform::TMemoryStream& binary) {
  platform::TMemoryStream text;
  ObjectBinaryToText(binary, text);
  binary.SetPosition(0);
  return std::string(text.Bytes().begin(), text.Bytes().end());
}

TEST(SceneStream, TheDesignSettingsAreAlwaysWrittenAndReadBack) {
  SceneFixture s;
  EXPECT_TRUE(s.Scene->Design().GetSnapToLines());
  EXPECT_FALSE(s.Scene->Design().GetSnapToGrid());
  EXPECT_FALSE(s.Scene->Design().GetSnapGridShow());
  // Every setting still holds its default here, so finding all three lines shows that defaults are
  // written, not skipped.
  platform::TMemoryStream defaults(Written(*s.Scene));
  const std::string defaultText = TextOf(defaults);
  EXPECT_NE(defaultText.find("DesignSnapGridShow = False"), std::string::npos) << defaultText;
  EXPECT_NE(defaultText.find("DesignSnapToGrid = False"), std::string::npos) << defaultText;
  EXPECT_NE(defaultText.find("DesignSnapToLines = True"), std::string::npos) << defaultText;

  s.Scene->SetSnapGridShow(true);
  s.Scene->Design().SetSnapToGrid(true);
  s.Scene->Design().SetSnapToLines(false);
  platform::TMemoryStream changed(Written(*s.Scene));

  // Outside design mode the grid stays hidden whatever the stream says.
  TvgScene running(nullptr);
  TReader(changed).ReadRootComponent(&running);
  EXPECT_FALSE(running.Design().GetSnapGridShow());
  EXPECT_TRUE(running.Design().GetSnapToGrid());
  EXPECT_FALSE(running.Design().GetSnapToLines());

  // The scene below gets a designing component as its owner, and it is expected to keep the grid
  // shown from the stream.
  TComponent designer(nullptr);
  designer.SetDesigning(true);
  auto* designed = new TvgScene(&designer);
  changed.SetPosition(0);
  TReader(changed).ReadRootComponent(designed);
  EXPECT_TRUE(designed->Design().GetSnapGridShow());
  EXPECT_TRUE(designed->Design().GetSnapToGrid());
}

TEST(SceneStream, SnappingToLinesTurnsSnappingToTheGridOffWhenLoaded) {
  SceneFixture s;
  s.Scene->Design().SetSnapToGrid(true);
  s.Scene->Design().SetSnapToLines(true);
  platform::TMemoryStream both(Written(*s.Scene));
  TvgScene read(nullptr);
  TReader(both).ReadRootComponent(&read);
  EXPECT_FALSE(read.Design().GetSnapToGrid());
  EXPECT_TRUE(read.Design().GetSnapToLines());
}

TEST(SceneStream, ShowingTheGridRepaintsTheWholeWindow) {
  SceneFixture s(200, 150);
  s.Pump();
  s.Window().ResetPutCounters();
  s.Scene->SetSnapGridShow(true);
  s.Pump();
  EXPECT_EQ(s.Window().PutArea(), 200 * 150);
  s.Window().ResetPutCounters();
  s.Scene->SetSnapGridShow(true);  // no change: nothing to repaint
  s.Pump();
  EXPECT_EQ(s.Window().PutArea(), 0);
}

}  // namespace
}  // namespace scene::testing
