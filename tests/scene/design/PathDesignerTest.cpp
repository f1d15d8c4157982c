// The path designer on a headless window system: the preview follows the
// memo, Paste replaces the path only with text (read once), and the window's result.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/window/Clipboard.h"
#include "scene/controls/TvgMemo.h"
#include "scene/core/TvgPathData.h"
#include "scene/design/DesignPart.h"
#include "scene/design/TvgPathDataDesigner.h"
#include "scene/shapes/TvgPath.h"
#include "scene/visual/TvgLayout.h"
#include "tests/scene/design/DesignFixture.h"

namespace scene {
namespace {

using platform::Utf16ToUtf8;

// The path text as the path parser reads it back.
std::string Parsed(const char* text) {
  TvgPathData path;
  path.SetPathString(text);
  return path.GetPathString();
}

class PathDesigner : public ::testing::Test {
 protected:
  void SetUp() override {
    Designer = TvgPathDataDesigner::Create();
    Designer->Show();
  }
  TvgMemo& Memo() { return Designer->GetPathData(); }
  std::string Preview() { return DesignPart<TvgPath>(*Designer, u"previewPath").GetPathData()->GetPathString(); }
  std::string Text() { return Utf16ToUtf8(Memo().GetText()); }

  testing::DesignFixture Design;
  std::unique_ptr<TvgPathDataDesigner> Designer;
};

TEST_F(PathDesigner, ThePreviewFollowsEveryChangeTheMemoReports) {
  const struct {
    const char* name;
    const char16_t* text;
    const char* path;
  } cases[] = {
    { "a closed triangle", u"M 0 0 L 40 0 L 20 30 Z", "M 0 0 L 40 0 L 20 30 Z" },
    { "curves over two lines", u"M 0,0 C 10,0 20,10 20,20\r\nQ 30,30 40,20", "M 0,0 C 10,0 20,10 20,20 Q 30,30 40,20" },
    { "text that is no path", u"hello", "hello" },
    { "nothing", u"", "" },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Memo().GetLines()->SetText(c.text);
    EXPECT_EQ(Preview(), Parsed(c.path));
  }
  // The clipboard's text comes in as a change too.
  Design.System.GetClipboard().SetText(u"M 5 5 L 15 5");
  Design.Click(*Designer, u"Button1");
  EXPECT_EQ(Preview(), Parsed("M 5 5 L 15 5"));
  // A hidden preview is left as it is.
  DesignPart<TvgLayout>(*Designer, u"previewLayout").SetVisible(false);
  Memo().GetLines()->SetText(u"M 0 0 L 1 1");
  EXPECT_EQ(Preview(), Parsed("M 5 5 L 15 5"));
}

TEST_F(PathDesigner, PasteReplacesThePathOnlyWithTextAndUndoesInOneStep) {
  const char16_t* original = u"M 0 0 L 40 0 L 20 30 Z";
  Memo().GetLines()->SetText(original);
  platform::MemoryClipboard& clipboard = Design.System.GetClipboard();
  // An empty clipboard wipes nothing, and its text is not even read.
  clipboard.SetText(u"");
  const int readsBefore = clipboard.Reads();
  Design.Click(*Designer, u"Button1");
  EXPECT_EQ(Memo().GetText(), original);
  EXPECT_EQ(clipboard.Reads(), readsBefore);
  // Text is read once, by the paste itself.
  clipboard.SetText(u"M 1 1 H 9 V 9");
  Design.Click(*Designer, u"Button1");
  EXPECT_EQ(Text(), "M 1 1 H 9 V 9");
  EXPECT_EQ(clipboard.Reads(), readsBefore + 1);
  ASSERT_TRUE(Memo().UnDo());
  EXPECT_EQ(Memo().GetText(), original);
}

TEST_F(PathDesigner, OkAndCancelEndTheWindowWithTheirResults) {
  const struct {
    const char16_t* button;
    int result;
  } cases[] = { { u"Button2", mrOk }, { u"Button3", mrCancel } };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.button));
    Memo().GetLines()->SetText(u"M 0 0 L 3 4");
    Design.WhenIdle([&] { Design.Click(*Designer, c.button); });
    EXPECT_EQ(Designer->ShowModal(), c.result);
    EXPECT_EQ(Text(), "M 0 0 L 3 4");
  }
}

}  // namespace
}  // namespace scene
