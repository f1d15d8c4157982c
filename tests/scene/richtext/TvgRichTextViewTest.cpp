#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/window/InputTypes.h"
#include "scene/drawing/TvgCanvasCairo.h"
#include "scene/richtext/TvgRichTextView.h"
#include "tests/scene/shapes/ShapeFixtures.h"

namespace scene::testing {
namespace {

std::vector<uint8_t> Licence(const char* name) {
  std::ifstream in(std::filesystem::path(LICENCE_DIR) / (std::string(name) + ".rtf"), std::ios::binary);
  return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Pixels in the rectangle that are clearly darker than the white page.
int DarkPixels(PaintScene& scene, int left, int top, int right, int bottom) {
  int dark = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (Red(scene.Pixel(x, y)) < 128) ++dark;
  return dark;
}

struct ViewScene : PaintScene {
  ViewScene() : PaintScene(400, 300) {
    View = Add<TvgRichTextView>(0, 0, 400, 300);
    Pump();
  }
  TvgRichTextView* View;
};

TEST(TvgRichTextView, DrawsTheLicenceInsideItsMargins) {
  ViewScene scene;
  EXPECT_TRUE(scene.View->LoadRtf(Licence("LICEN")));
  // The centred bold title on the first lines, nothing in the left margin.
  EXPECT_GT(DarkPixels(scene, 100, 10, 300, 35), 50);
  EXPECT_EQ(DarkPixels(scene, 0, 0, int(TvgRichTextView::kMargin) - 1, 300), 0);
  // The text is longer than the view: a scroll bar on the right.
  EXPECT_GT(scene.View->GetMaxScroll(), 300);
  const uint32_t thumb = scene.Pixel(400 - 5, 5);
  EXPECT_LT(Red(thumb), 235);
}

// A canvas that keeps the baselines of the laid-out lines it is asked to fill.
class TLineRecordingCanvas : public TvgCanvasCairo {
 public:
  using TvgCanvasCairo::TvgCanvasCairo;
  void FillParagraphLine(const TvgParagraphLayouts& layouts, size_t paragraph, int line, TvgPoint baseline,
                         float opacity) override {
    Baselines.push_back(baseline);
    TvgCanvasCairo::FillParagraphLine(layouts, paragraph, line, baseline, opacity);
  }
  std::vector<TvgPoint> Baselines;
};

TEST(TvgRichTextView, DrawsItsLinesThroughTheCanvasItIsGiven) {
  ViewScene scene;
  scene.View->LoadRtf(Licence("LICEN"));
  TLineRecordingCanvas canvas(400, 300);
  scene.View->PaintTo(&canvas, { 0, 0, 400, 300 });
  // The lines in sight and no others, top to bottom, inside the left margin.
  ASSERT_GT(canvas.Baselines.size(), 5u);
  EXPECT_LT(canvas.Baselines.front().Y, 40);
  EXPECT_LT(canvas.Baselines.back().Y, 300 + 30);
  for (size_t i = 0; i < canvas.Baselines.size(); ++i) {
    EXPECT_GE(canvas.Baselines[i].X, TvgRichTextView::kMargin);
    if (i > 0) EXPECT_GT(canvas.Baselines[i].Y, canvas.Baselines[i - 1].Y);
  }
}

TEST(TvgRichTextView, ScrollsWithWheelAndKeysWithinTheText) {
  ViewScene scene;
  scene.View->LoadRtf(Licence("LICRU"));
  const std::vector<uint32_t> top = scene.Frame();
  bool handled = false;
  scene.View->MouseWheel({}, -120, handled);
  EXPECT_TRUE(handled);
  EXPECT_GT(scene.View->GetScrollPosition(), 0);
  EXPECT_NE(scene.Frame(), top);
  uint16_t key = platform::vk::End;
  char16_t keyChar = 0;
  scene.View->KeyDown(key, keyChar, {});
  EXPECT_FLOAT_EQ(scene.View->GetScrollPosition(), scene.View->GetMaxScroll());
  scene.View->SetScrollPosition(1e9f);
  EXPECT_FLOAT_EQ(scene.View->GetScrollPosition(), scene.View->GetMaxScroll());
  key = platform::vk::Home;
  scene.View->KeyDown(key, keyChar, {});
  EXPECT_EQ(scene.View->GetScrollPosition(), 0);
  EXPECT_EQ(scene.Frame(), top);
}

TEST(TvgRichTextView, HostileDocumentIsShownAsPlainText) {
  ViewScene scene;
  const std::string hostile = "{\\rtf1 " + std::string(5000, '{') + "Not shown as RTF";
  EXPECT_FALSE(scene.View->LoadRtf({ reinterpret_cast<const uint8_t*>(hostile.data()), hostile.size() }));
  ASSERT_EQ(scene.View->GetDocument().Paragraphs.size(), 1u);
  EXPECT_GT(DarkPixels(scene, 10, 10, 390, 290), 20);
}

}  // namespace
}  // namespace scene::testing
