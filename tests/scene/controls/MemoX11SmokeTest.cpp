// The memo's copy and paste through the CLIPBOARD selection of the X server
// of DISPLAY (the test command starts Xvfb).

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/TimerService.h"
#include "platform/window/Clipboard.h"
#include "platform/window/x11/X11WindowSystem.h"
#include "scene/controls/TvgMemo.h"

namespace scene {
namespace {

TEST(MemoX11Smoke, TextCopiedFromOneMemoIsPastedIntoAnotherThroughTheServer) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  platform::X11WindowSystem system;
  const platform::ScopedWindowSystem timers(system);
  const UnicodeString text = u"Za\u017C\u00F3\u0142\u0107\r\n\U0001F600 ok\r\nend";
  TvgMemo source(nullptr);
  source.SetText(text);
  source.SelectAll();
  source.CopyToClipboard();
  EXPECT_EQ(platform::Clipboard::Current()->GetText(), u"Za\u017C\u00F3\u0142\u0107\n\U0001F600 ok\nend")
      << "other programs get lines ended by LF";
  TvgMemo target(nullptr);
  target.PasteFromClipboard();
  EXPECT_EQ(target.GetText(), text);
  EXPECT_EQ(target.GetLineCount(), 3);
}

}  // namespace
}  // namespace scene
