#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Numbers.h"
#include "scene/controls/TvgCustomTrack.h"
#include "scene/controls/TvgMemo.h"
#include "scene/controls/TvgScrollBar.h"
#include "scene/controls/TvgThumb.h"
#include "scene/core/IvgScene.h"
#include "scene/shapes/TvgRectangle.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

namespace vk = platform::vk;
using platform::ssShift;

// Notes how tall a strip of its viewport each pass repaints.
class TWatchedMemo : public TvgMemo {
 public:
  // Dressed as a memo: its own class name finds no style.
  explicit TWatchedMemo(TComponent* owner) : TvgMemo(owner) { SetResource(u"memostyle"); }
  float TallestRepaint { 0 };

 protected:
  void DoContentPaint(TObject* sender, TvgCanvas* canvas, TvgRect rect) override {
    IvgScene* scene = GetScene();
    const TvgRect viewport = GetContentLayout()->LocalToAbsoluteBounds(GetContentLayout()->GetLocalRect());
    for (int i = 0; scene && i < scene->GetUpdateRectsCount(); ++i) {
      TvgRect repainted;
      if (vgIntersectRect(repainted, scene->GetUpdateRect(i), viewport))
        TallestRepaint = std::max(TallestRepaint, repainted.Bottom - repainted.Top);
    }
    TvgMemo::DoContentPaint(sender, canvas, rect);
  }
};

// A memo style laid out as the program's: a ground and, inside it, the
// viewport (each of the class given, the viewport with the lines given) and
// a vertical bar.
std::u16string MemoStyle(std::u16string_view name, std::u16string_view ground, std::u16string_view viewport) {
  std::u16string style = u"  object TvgLayout\r\n    ResourceName = '";
  style.append(name).append(u"'\r\n    object ").append(ground);
  style += u"\r\n      Align = vaContents\r\n      Margins.Rect = '(1,1,1,1)'\r\n      HitTest = False\r\n";
  style.append(u"      object ").append(viewport);
  style += u"\r\n        ResourceName = 'content'\r\n        Align = vaClient\r\n";
  style += u"        Padding.Rect = '(2,1,1,1)'\r\n      end\r\n";
  style += u"      object TvgScrollBar\r\n        ResourceName = 'vscrollbar'\r\n";
  style += u"        Resource = 'scrollbarstyle'\r\n        Align = vaRight\r\n        Width = 16\r\n";
  style += u"        Orientation = vgVertical\r\n      end\r\n    end\r\n  end\r\n";
  return style;
}

// A viewport that paints a gradient of its own, and a ground that is an ellipse.
const std::u16string kTestMemoStyles =
    MemoStyle(u"paintedviewportstyle", u"TvgRectangle", u"TvgRectangle\r\n        Fill.Style = vgBrushGradient") +
    MemoStyle(u"ellipsememostyle", u"TvgEllipse", u"TvgLayout");

UnicodeString NumberedMemoLines(int count) {
  UnicodeString text;
  for (int i = 0; i < count; ++i) text += u"line " + platform::FromAscii(std::to_string(i)) + u" of the memo\r\n";
  return text;
}

// A focused memo of 60 numbered lines at (10, 10), 200 x 150, with what a
// case places before and after it.
struct ScrolledMemo : StyledScene {
  explicit ScrolledMemo(const std::function<void(ScrolledMemo&)>& below) : StyledScene(kTestMemoStyles) {
    if (below) below(*this);
    Memo = Add<TWatchedMemo>(10, 10, 200, 150, "Memo");
    Memo->SetAutoSelect(false);
    Memo->SetText(NumberedMemoLines(60));
    Memo->SetFocus();
    Pump();
  }
  void Press(uint16_t key, TShiftState shift = {}) {
    System.PressKey(key, shift);
    System.ReleaseKey(key, shift);
  }
  TvgRectangle* Ground() { return static_cast<TvgRectangle*>(Memo->GetContentLayout()->GetVisualParent()); }
  TvgScrollBar* Bar() { return Memo->GetVScrollBar(); }
  TvgVisualObject* Viewport() { return Memo->GetContentLayout(); }
  float LineHeight() { return Memo->GetLineHeight(); }
  std::vector<uint8_t> Frame() {
    const platform::PixelView pixels = static_cast<platform::HeadlessWindow*>(Scene->GetWindow())->Frame();
    return std::vector<uint8_t>(pixels.data, pixels.data + size_t(pixels.stride) * size_t(pixels.height));
  }

  TWatchedMemo* Memo;
};

// Paints a red block over the object it is handed to, wherever that scrolls.
class TMarker : public TObject {
 public:
  void Paint(TObject*, TvgCanvas* canvas, TvgRect) {
    canvas->GetFill()->SetStyle(vgBrushSolid);
    canvas->GetFill()->SetSolidColor(0xFFFF0000);
    canvas->FillRect({ 60, 60, 90, 75 }, 0, 0, AllCorners, 1);
  }
  TOnPaintEvent OnPaint() { return TOnPaintEvent::Bind<&TMarker::Paint>(this); }
};
TMarker Marker;

enum TWay : uint8_t {
  kMoved,
  kRepainted,
  // What the old way leaves differs from a fresh paint here (edge pixels
  // under a clip of several rectangles, or nothing painted while updates are
  // held): only the way is compared.
  kRepaintedUnlikeAFreshPaint,
};

struct ScrollCase {
  const char* Name;
  std::function<void(ScrolledMemo&)> Below;  // before the memo is placed
  std::function<void(ScrolledMemo&)> Arrange;
  std::function<void(ScrolledMemo&)> Scroll;
  TWay Way;
};

void SetCaretLine(ScrolledMemo& s, int line) { s.Memo->SetCaretPosition({ line, 2 }); }

TvgRectangle* AddRectangle(TvgVisualObject& parent, float x, float y, float width, float height, TvgColor color) {
  auto* rectangle = new TvgRectangle(nullptr);
  rectangle->SetBounds(x, y, width, height);
  rectangle->GetFill()->SetSolidColor(color);
  parent.AddObject(rectangle);
  return rectangle;
}

void AddGradientBackdrop(ScrolledMemo& s) {
  AddRectangle(*s.Root, 0, 0, 400, 300, 0)->GetFill()->SetStyle(vgBrushGradient);
}

std::function<void(ScrolledMemo&)> DownPixels(float pixels) {
  return [pixels](ScrolledMemo& s) { s.Bar()->SetValue(s.Bar()->GetValue() + pixels); };
}
std::function<void(ScrolledMemo&)> Down(int lines) {
  return [lines](ScrolledMemo& s) { DownPixels(float(lines) * s.LineHeight())(s); };
}

// The window after the case's scroll, drawn as it goes, or painted whole
// afresh (the window wholly due before the scroll moves nothing).
std::vector<uint8_t> WindowAfter(const ScrollCase& c, bool afresh, float* tallestRepaint = nullptr) {
  ScrolledMemo s(c.Below);
  if (c.Arrange) c.Arrange(s);
  s.Pump();
  if (afresh) s.Scene->GetWindow()->InvalidateAll();
  s.Memo->TallestRepaint = 0;
  c.Scroll(s);
  s.Pump();
  s.Pump();
  if (tallestRepaint) *tallestRepaint = s.Memo->TallestRepaint;
  return s.Frame();
}

// The case takes its way, and every pixel it leaves is what a fresh paint
// shows. A move repaints the strip it uncovers, the changed lines, the caret
// and the selection's lines; without one at least the viewport from the
// change down is repainted.
void ExpectTheWayAndAFreshPaint(const ScrollCase& c) {
  SCOPED_TRACE(c.Name);
  float tallestRepaint = 0;
  const std::vector<uint8_t> drawn = WindowAfter(c, false, &tallestRepaint);
  const bool moved = tallestRepaint > 0 && tallestRepaint < 60;
  EXPECT_EQ(moved, c.Way == kMoved) << "the tallest strip repainted: " << tallestRepaint;
  if (c.Way == kRepaintedUnlikeAFreshPaint) return;
  const std::vector<uint8_t> afresh = WindowAfter(c, true);
  const int at = int(std::ranges::mismatch(drawn, afresh).in1 - drawn.begin()) / 4;
  EXPECT_TRUE(drawn == afresh) << "the window differs from one painted afresh at (" << at % 400 << ", " << at / 400
                               << ")";
}

std::function<void(ScrolledMemo&)> Key(uint16_t key, TShiftState shift = {}) {
  return [key, shift](ScrolledMemo& s) { s.Press(key, shift); };
}

TEST(MemoScroll, EveryPixelAfterAScrollIsWhatAFreshPaintShows) {
  const auto caretAt = [](int line) { return [line](ScrolledMemo& s) { SetCaretLine(s, line); }; };
  const ScrollCase cases[] = {
    // The ways to scroll, and where scrolling stops.
    { "a line down from the last row", {}, caretAt(9), Key(vk::Down), kMoved },
    { "a page down", {}, {}, Key(vk::Next), kMoved },
    { "a page up", {}, caretAt(40), Key(vk::Prior), kMoved },
    { "the thumb dragged",
      {},
      {},
      [](ScrolledMemo& s) {
        TvgThumb* thumb = s.Bar()->Track()->GetThumb();
        const TvgRect r = thumb->LocalToAbsoluteBounds(thumb->GetLocalRect());
        const int x = int((r.Left + r.Right) / 2), y = int((r.Top + r.Bottom) / 2);
        s.System.PressMouse(platform::mbLeft, { x, y });
        s.System.MoveMouse({ x, y + 9 });
        s.System.ReleaseMouse(platform::mbLeft, { x, y + 9 });
      },
      kRepainted },
    { "the wheel",
      {},
      [](ScrolledMemo& s) { s.Memo->SetAnimated(false); },
      [](ScrolledMemo& s) {
        s.System.TurnWheel(-120, { 60, 60 });
      },
      kRepainted },
    { "lines down with the caret shown", {}, {}, Down(3), kMoved },
    { "lines up past the top", {}, Down(3), Down(-5), kMoved },
    { "lines down past the bottom", {}, [](ScrolledMemo& s) { SetCaretLine(s, 59), Down(-3)(s); }, Down(5), kMoved },
    { "whole lines from half a pixel down", {}, DownPixels(0.5f), Down(2), kMoved },
    { "a scroll by part of a pixel", {}, {}, DownPixels(20.5f), kRepainted },
    // What changes as it scrolls.
    { "a selection grown by a line", {}, caretAt(9), Key(vk::Down, { ssShift }), kMoved },
    { "a selection scrolled", {}, [](ScrolledMemo& s) { s.Memo->SelectAll(); }, Down(2), kMoved },
    { "a caret move still due over the moved lines",
      {},
      caretAt(2),
      [](ScrolledMemo& s) { SetCaretLine(s, 5), Down(2)(s); },
      kMoved },
    { "a repaint due elsewhere",
      {},
      [](ScrolledMemo& s) { AddRectangle(*s.Root, 250, 10, 50, 50, 0xFF00FF00); },
      [](ScrolledMemo& s) {
        static_cast<TvgRectangle*>(s.Root->GetChild(s.Root->GetChildrenCount() - 1))
            ->GetFill()
            ->SetSolidColor(0xFFFF0000);
        Down(2)(s);
      },
      kMoved },
    // What lies over the text.
    { "a later sibling over part of the memo",
      {},
      [](ScrolledMemo& s) { AddRectangle(*s.Root, 60, 60, 40, 20, 0xFF00FF00); },
      Down(2),
      kRepainted },
    { "a later root over part of the memo",
      {},
      [](ScrolledMemo& s) {
        auto* cover = new TvgRectangle(nullptr);
        cover->SetBounds(60, 60, 40, 20);
        s.Scene->AddObject(cover);
      },
      Down(2),
      kRepainted },
    { "a parent painting over its children",
      {},
      [](ScrolledMemo& s) { s.Root->SetOnPaint(Marker.OnPaint()); },
      Down(2),
      kRepainted },
    { "a memo cut by its parent",
      {},
      [](ScrolledMemo& s) { s.Root->SetClipChildren(true), s.Root->SetHeight(100); },
      Down(2),
      kRepainted },
    { "another paint handler on the viewport",
      {},
      [](ScrolledMemo& s) { s.Viewport()->SetOnPaint(Marker.OnPaint()); },
      Down(2),
      kRepainted },
    { "a ground painting over its children",
      {},
      [](ScrolledMemo& s) { s.Ground()->SetOnPaint(Marker.OnPaint()); },
      Down(2),
      kRepainted },
    { "a style layer painting over the text",
      {},
      [](ScrolledMemo& s) { s.Ground()->GetVisualParent()->SetOnPaint(Marker.OnPaint()); },
      Down(2),
      kRepainted },
    { "a style layer's part over the viewport",
      {},
      [](ScrolledMemo& s) { AddRectangle(*s.Ground()->GetVisualParent(), 60, 60, 40, 20, 0xFF00FF00); },
      Down(2),
      kRepainted },
    { "a memo painting over its text",
      {},
      [](ScrolledMemo& s) { s.Memo->SetOnPaint(Marker.OnPaint()); },
      Down(2),
      kRepainted },
    { "a part of the style over the viewport",
      {},
      [](ScrolledMemo& s) { AddRectangle(*s.Ground(), 60, 60, 40, 20, 0xFF00FF00); },
      Down(2),
      kRepainted },
    { "an object inside the viewport",
      {},
      [](ScrolledMemo& s) { AddRectangle(*s.Viewport(), 50, 50, 40, 20, 0xFF00FF00); },
      Down(2),
      kRepainted },
    { "a viewport painting a gradient",
      {},
      [](ScrolledMemo& s) { s.Memo->SetResource(u"paintedviewportstyle"); },
      Down(2),
      kRepainted },
    // What lies under the text.
    { "a vertical gradient under the text",
      {},
      [](ScrolledMemo& s) { s.Ground()->GetFill()->SetStyle(vgBrushGradient); },
      Down(2),
      kRepainted },
    { "a see-through ground over a gradient", AddGradientBackdrop,
      [](ScrolledMemo& s) { s.Ground()->GetFill()->SetSolidColor(0x80FFFFFF); }, Down(2), kRepainted },
    { "a faded memo over a gradient", AddGradientBackdrop, [](ScrolledMemo& s) { s.Memo->SetOpacity(0.5f); }, Down(2),
      kRepaintedUnlikeAFreshPaint },
    { "rounded corners over a gradient", AddGradientBackdrop,
      [](ScrolledMemo& s) { s.Ground()->SetxRadius(20), s.Ground()->SetyRadius(20); }, Down(2), kRepainted },
    { "an outline over the text's edge",
      {},
      [](ScrolledMemo& s) { s.Ground()->SetStrokeThickness(4); },
      Down(2),
      kRepainted },
    { "an elliptic ground over a gradient", AddGradientBackdrop,
      [](ScrolledMemo& s) { s.Memo->SetResource(u"ellipsememostyle"); }, Down(2), kRepainted },
    // How the memo is placed, and how the window paints.
    { "a memo reaching past the window's edge",
      {},
      [](ScrolledMemo& s) { s.Memo->GetPosition()->SetY(200); },
      Down(2),
      kRepainted },
    { "a scaled ground",
      {},
      [](ScrolledMemo& s) {
        s.Ground()->GetScale()->SetPoint({ 1, 1.5f });
      },
      Down(2),
      kRepaintedUnlikeAFreshPaint },
    { "a scaled memo whose ground undoes it",
      {},
      [](ScrolledMemo& s) {
        s.Memo->GetScale()->SetPoint({ 1, 2 });
        s.Ground()->GetScale()->SetPoint({ 1, 0.5f });
      },
      Down(2),
      kRepaintedUnlikeAFreshPaint },
    { "a memo between pixels",
      {},
      [](ScrolledMemo& s) { s.Memo->GetPosition()->SetY(10.5f); },
      Down(2),
      kRepaintedUnlikeAFreshPaint },
    { "a see-through window", {}, [](ScrolledMemo& s) { s.Scene->SetTransparency(true); }, Down(2), kRepainted },
    { "a scroll while updates are held",
      {},
      {},
      [](ScrolledMemo& s) {
        s.Scene->BeginUpdate();
        Down(2)(s);
        s.Scene->EndUpdateWOInvalidate();
      },
      kRepaintedUnlikeAFreshPaint },
    { "update rectangles shown",
      {},
      [](ScrolledMemo& s) { s.Scene->SetShowUpdateRects(true); },
      Down(2),
      kRepaintedUnlikeAFreshPaint },
  };
  for (const ScrollCase& c : cases) ExpectTheWayAndAFreshPaint(c);
}

// Lines that make the text as tall as the viewport and no taller, wrapped:
// one long paragraph, then short lines.
void FillTheViewWrapped(ScrolledMemo& s) {
  s.Memo->SetWordWrap(true);
  s.Memo->SetText(u"a paragraph long enough to wrap over several lines of the memo, whatever its width");
  while (float(s.Memo->GetLineCount() + 1) * s.LineHeight() <= s.Viewport()->GetHeight())
    s.Memo->InsertAfter({ s.Memo->GetLineCount() - 1, INT_MAX }, u"\r\nshort", {});
}

// A line break typed or taken back, where lines come or go: the lines below
// are moved, and the changed ones, the caret, the selection and the bar are
// repainted, or it all is repainted as before. (Each case's edit goes in the
// field a scroll case scrolls with.)
TEST(MemoScroll, EveryPixelAfterALineComesOrGoesIsWhatAFreshPaintShows) {
  const auto caretAt = [](int line, int pos = 2) {
    return [line, pos](ScrolledMemo& s) { s.Memo->SetCaretPosition({ line, pos }); };
  };
  const auto then = [](std::function<void(ScrolledMemo&)> first, std::function<void(ScrolledMemo&)> second) {
    return [first, second](ScrolledMemo& s) { first(s), second(s); };
  };
  const auto typed = [](std::u16string_view text) {
    return [text](ScrolledMemo& s) {
      s.Memo->InsertAfter(s.Memo->GetCaretPosition(), text, { ioMoveCaret, ioCanUndo });
    };
  };
  const auto undo = [](ScrolledMemo& s) { s.Memo->UnDo(); };
  const auto toTheEnd = then(Down(100), caretAt(60, 0));
  const ScrollCase cases[] = {
    // Where the break goes and where the lines are joined.
    { "Enter in the middle of the view", {}, caretAt(4), Key(vk::Return), kMoved },
    { "Enter at the top of the text", {}, caretAt(0, 0), Key(vk::Return), kMoved },
    { "Enter in a text that fills the view and a little more, the bar's thumb shrinking",
      {},
      then(
          [](ScrolledMemo& s) {
            s.Memo->SetText(NumberedMemoLines(12));
            // The test's thumb paints nothing of its own.
            AddRectangle(*s.Bar()->Track()->GetThumb(), 0, 0, 1, 1, 0xFF0000FF)->SetAlign(vaClient);
          },
          caretAt(4)),
      Key(vk::Return),
      kMoved },
    { "Enter at the top of a scrolled view", {}, then(Down(10), caretAt(10)), Key(vk::Return), kMoved },
    { "Enter at the last visible line, the view following", {}, caretAt(9), Key(vk::Return), kMoved },
    { "Enter at the end of the text", {}, toTheEnd, Key(vk::Return), kMoved },
    // A join of two lines of the text would be too wide for the view: the
    // lines joined are the two halves of one.
    { "Backspace at a line's start", {}, then(caretAt(4), Key(vk::Return)), Key(vk::Back), kMoved },
    { "Delete at a line's end", {}, then(caretAt(4), then(Key(vk::Return), Key(vk::Left))), Key(vk::Delete), kMoved },
    { "Backspace at the top of the view, the view following",
      {},
      then(then(caretAt(9), Key(vk::Return)), [](ScrolledMemo& s) { s.Bar()->SetValue(10 * s.LineHeight()); }),
      Key(vk::Back),
      kMoved },
    { "Backspace at the end of a text scrolled to its end, the scroll cut", {}, toTheEnd, Key(vk::Back), kRepainted },
    // What else changes with the lines.
    { "a selection over lines replaced by a break",
      {},
      then(caretAt(3), then(Key(vk::Down, { ssShift }), Key(vk::Down, { ssShift }))),
      Key(vk::Return),
      kMoved },
    { "a selection below, dropped by a line taken out through the list",
      {},
      then(caretAt(6), Key(vk::Down, { ssShift })),
      [](ScrolledMemo& s) { s.Memo->GetLines()->Delete(2); },
      kMoved },
    { "a line put in above the view through the list",
      {},
      then(Down(10), caretAt(12)),
      [](ScrolledMemo& s) { s.Memo->GetLines()->Insert(2, u"new"); },
      kMoved },
    { "several lines typed at once", {}, caretAt(4), typed(u"one\r\ntwo\r\nthree"), kMoved },
    { "several lines pasted over a selection",
      {},
      then(caretAt(3), Key(vk::Right, { ssShift })),
      [](ScrolledMemo& s) {
        s.System.GetClipboard().SetText(u"one\r\ntwo");
        s.Memo->PasteFromClipboard();
      },
      kMoved },
    { "a break undone", {}, then(caretAt(4), Key(vk::Return)), undo, kMoved },
    { "a join undone", {}, then(then(caretAt(4), Key(vk::Return)), Key(vk::Back)), undo, kMoved },
    { "several typed lines undone", {}, then(caretAt(4), typed(u"one\r\ntwo\r\nthree")), undo, kMoved },
    { "an object in the content over the moved lines",
      {},
      then([](ScrolledMemo& s) { AddRectangle(*s.Memo->GetContent(), 30, 100, 40, 20, 0xFF00FF00); }, caretAt(3)),
      Key(vk::Return),
      kMoved },
    // Word wrap: the paragraph is wrapped again; a bar that comes narrows the lines.
    { "Enter in a wrapped paragraph",
      {},
      [](ScrolledMemo& s) {
        FillTheViewWrapped(s);
        s.Memo->InsertAfter({ 1, 0 }, u"more\r\n", {});
        s.Memo->SetCaretPosition({ 1, 9 });
      },
      Key(vk::Return),
      kMoved },
    { "a bar that comes with a line, narrowing the paragraph above",
      {},
      then(FillTheViewWrapped, caretAt(8)),
      Key(vk::Return),
      kRepainted },
    // What stops the move.
    { "something over the memo",
      {},
      then([](ScrolledMemo& s) { AddRectangle(*s.Root, 60, 100, 40, 20, 0xFF00FF00); }, caretAt(3)),
      Key(vk::Return),
      kRepainted },
    { "a see-through ground over a gradient", AddGradientBackdrop,
      then([](ScrolledMemo& s) { s.Ground()->GetFill()->SetSolidColor(0x80FFFFFF); }, caretAt(3)), Key(vk::Return),
      kRepainted },
    { "a view scrolled by half a pixel",
      {},
      then(DownPixels(0.5f), caretAt(3)),
      Key(vk::Return),
      kRepaintedUnlikeAFreshPaint },
    { "a scaled memo whose ground undoes it",
      {},
      then(
          [](ScrolledMemo& s) {
            s.Memo->GetScale()->SetPoint({ 1, 2 });
            s.Ground()->GetScale()->SetPoint({ 1, 0.5f });
          },
          caretAt(3)),
      Key(vk::Return),
      kRepaintedUnlikeAFreshPaint },
  };
  for (const ScrollCase& c : cases) ExpectTheWayAndAFreshPaint(c);
}

}  // namespace
}  // namespace scene::testing
