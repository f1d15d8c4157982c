/*
 * Checks that the parts a visual object makes only on first request read, act and stream the same
 * as parts made together with the object. A parameterised suite runs each LatePartCase on a fresh
 * PartsScene. It reads the default, applies Set, reads again and compares both results as text. A
 * second test walks one box through moves, scaling, turns and layout, and after each step compares
 * its local matrix with one WholeLocalMatrix rebuilds from scratch. A third test streams boxes
 * whose parts were never requested, only requested, or set, and checks the text and a stream copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "platform/base/UnicodeText.h"
#include "tests/scene/support/DrawingFixtures.h"
#include "tests/scene/support/SceneFixtures.h"
#include "tests/support/CaseNames.h"

namespace scene::testing {
namespace {

using testing_support::StreamCopy;
using testing_support::StreamText;

// Uses the default ostream float format, so 0.5 prints as "0.5" and 2.0 as "2"; the expected
// strings in the cases depend on this.
std::string Text(TvgPoint p) {
  std::ostringstream out;
  out << p.X << "," << p.Y;
  return out.str();
}

// Prints in the order Left, Top, Right, Bottom, which is the order of every rect in the expected
// strings below.
std::string Text(TvgRect r) {
  std::ostringstream out;
  out << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
  return out.str();
}

// Count has the notify-event shape so it can be bound as OnClick; it ignores the sender and only
// counts calls.
struct ClickCounter : TObject {
  void Count(TObject*) { ++Clicks; }
  int Clicks { 0 };
};

// A 100 x 80 box at (10, 20) in a 200 x 150 parent, with a client-aligned
// 30 x 30 child: what a part changes shows in the matrix or the layout.
struct PartsScene : SceneFixture {
  PartsScene() {
    Parent = AddBox(nullptr, 0, 0, 200, 150, "Parent");
    Box = AddBox(Parent, 10, 20, 100, 80, "Box");
    Child = AddBox(Box, 0, 0, 30, 30, "Child");
    Child->SetAlign(vaClient);
  }
  TTestBox* Parent;
  TTestBox* Box;
  TTestBox* Child;
  ClickCounter Counter;
};

// A part that an object makes when it is first asked for reads, acts and
// streams as the one it used to make with the object.
struct LatePartCase {
  // Becomes the test's name through CaseName, so two names must not reduce to the same letters and
  // digits.
  const char* Name;
  // The part's value, then what it acts on, as text.
  std::function<std::string(PartsScene&)> Read;
  // Changes the part; Default is what Read gives before it runs and AfterSet what Read gives
  // after.
  std::function<void(PartsScene&)> Set;
  const char* Default;
  const char* AfterSet;
};

const LatePartCase kLatePartCases[] = {
  { "Scale: the matrix's diagonal",
    [](PartsScene& s) {
      // Scale lives on the matrix diagonal, so setting (2,3) must show as m11 = 2 and m22 = 3.
      const TvgMatrix m = s.Box->GetLocalMatrix();
      return Text(s.Box->GetScale()->GetPoint()) + " " + Text(s.Box->GetScalePoint()) + " m " +
             Text(TvgPoint { m.m11, m.m22 });
    },
    [](PartsScene& s) {
      s.Box->GetScale()->SetPoint({ 2, 3 });
    },
    "1,1 1,1 m 1,1", "2,3 2,3 m 2,3" },
  { "RotateCenter: where a turned box goes",
    [](PartsScene& s) {
      // Read turns the box itself so the translation depends on the centre. Centre (0.5,0.5) of
      // 100 x 80 is (50,40), and a half turn about it sends the origin to (100,80); with position
      // (10,20) that gives 110,100. Centre (0,0) leaves only the position, 10,20.
      s.Box->SetRotateAngle(180);
      const TvgMatrix m = s.Box->GetLocalMatrix();
      return Text(s.Box->GetRotateCenter()->GetPoint()) + " " + Text(s.Box->GetRotateCenterPoint()) + " m " +
             Text(TvgPoint { m.m31, m.m32 });
    },
    [](PartsScene& s) {
      s.Box->GetRotateCenter()->SetPoint({ 0, 0 });
    },
    "0.5,0.5 0.5,0.5 m 110,100", "0,0 0,0 m 10,20" },
  { "Margins: the room of the aligned child",
    [](PartsScene& s) {
      // The child fills Box's 100 x 80 room; margins (1,2,3,4) give left 1, top 2, right 100-3=97,
      // bottom 80-4=76.
      return Text(s.Box->GetMargins()->GetRect()) + " " + Text(s.Box->GetMarginsRect()) + " child " +
             Text(s.Child->GetParentedRect());
    },
    [](PartsScene& s) {
      s.Box->GetMargins()->SetRect({ 1, 2, 3, 4 });
    },
    "0,0,0,0 0,0,0,0 child 0,0,100,80", "1,2,3,4 1,2,3,4 child 1,2,97,76" },
  { "Padding: the space the parent keeps around it",
    [](PartsScene& s) {
      // Box is client-aligned so the 200 x 150 parent lays it out; padding (5,6,7,8) gives 5, 6,
      // 200-7=193, 150-8=142.
      s.Box->SetAlign(vaClient);
      return Text(s.Box->GetPadding()->GetRect()) + " " + Text(s.Box->GetPaddingRect()) + " box " +
             Text(s.Box->GetParentedRect());
    },
    [](PartsScene& s) {
      s.Box->GetPadding()->SetRect({ 5, 6, 7, 8 });
    },
    "0,0,0,0 0,0,0,0 box 0,0,200,150", "5,6,7,8 5,6,7,8 box 5,6,193,142" },
  { "Position: kept as a point until made, then the same point",
    [](PartsScene& s) {
      // Read before GetPosition runs, so this value comes from the stored point rather than from a
      // made part.
      const std::string before = Text(s.Box->GetPositionPoint());
      const TvgMatrix m = s.Box->GetLocalMatrix();
      return before + " " + Text(s.Box->GetPosition()->GetPoint()) + " m " + Text(TvgPoint { m.m31, m.m32 });
    },
    [](PartsScene& s) {
      s.Box->GetPosition()->SetPoint({ 3, 4 });
    },
    "10,20 10,20 m 10,20", "3,4 3,4 m 3,4" },
  { "Tag and DesignInfo, kept with the name",
    [](PartsScene& s) {
      // to_string prints decimal, so the DesignInfo 0x50003 set below is expected as 327683.
      return std::to_string(s.Box->GetTag()) + " " + std::to_string(s.Box->GetDesignInfo()) + " " +
             platform::Utf16ToUtf8(s.Box->GetName());
    },
    [](PartsScene& s) {
      // The interim empty name and zero tag must not disturb the other values; only the last ones
      // (-8, "Renamed") show.
      s.Box->SetName(u"");
      s.Box->SetTag(-7);
      s.Box->SetDesignInfo(0x50003);
      s.Box->SetName(u"Renamed");
      s.Box->SetTag(0);
      s.Box->SetTag(-8);
    },
    "0 0 Box", "-8 327683 Renamed" },
  { "Hint", [](PartsScene& s) { return "[" + platform::Utf16ToUtf8(s.Box->GetHint()) + "]"; },
    [](PartsScene& s) { s.Box->SetHint(u"Tip"); }, "[]", "[Tip]" },
  { "PopupMenu: forgotten when it goes",
    [](PartsScene& s) { return std::string(s.Box->GetPopupMenu() ? "menu" : "none"); },
    [](PartsScene& s) {
      // A component freed while it is the popup menu must read back as none, which is why AfterSet
      // is "none".
      s.Box->SetPopupMenu(s.Parent);
      EXPECT_EQ(s.Box->GetPopupMenu(), s.Parent);
      auto* gone = new TComponent(nullptr);
      s.Box->SetPopupMenu(gone);
      gone->Free();
    },
    "none", "none" },
  { "OnClick: a click reaches the handler",
    [](PartsScene& s) {
      // Each Read clicks once. The first Read runs with no handler and the count stays 0; the
      // second runs after Set and the count becomes 1.
      s.Box->Click();
      return std::string(s.Box->GetOnClick() ? "set" : "none") + " " + std::to_string(s.Counter.Clicks);
    },
    [](PartsScene& s) { s.Box->SetOnClick(TNotifyEvent::Bind<&ClickCounter::Count>(&s.Counter)); }, "none 0", "set 1" },
};

class LateParts : public ::testing::TestWithParam<LatePartCase> {};

TEST_P(LateParts, ReadTheDefaultTakeAValueAndAct) {
  const LatePartCase& c = GetParam();
  PartsScene s;
  // Each case gets its own PartsScene, so no state carries from one case to the next.
  EXPECT_EQ(c.Read(s), c.Default);
  c.Set(s);
  EXPECT_EQ(c.Read(s), c.AfterSet);
}

// For example, "Scale: the matrix's diagonal" is listed as ScaleTheMatrixSDiagonal.
INSTANTIATE_TEST_SUITE_P(VisualObject, LateParts, ::testing::ValuesIn(kLatePartCases),
                         [](const auto& info) { return testing_support::CaseName(info.param.Name); });

// The local matrix worked out whole from Position, Scale, RotateAngle and
// RotateCenter, at the given size.
TvgMatrix WholeLocalMatrix(TvgVisualObject& object, float width, float height) {
  // Scale sits on the diagonal and the position in the m31/m32 translation row. An unturned object
  // needs nothing more. A turned one gets translate(-c) * rotate * translate(c) multiplied ahead
  // of that. The centre c is a fraction of the size: (0.5,0.5) on 100 x 80 gives (50,40).
  TvgMatrix m = IdentityMatrix;
  m.m11 = object.GetScalePoint().X;
  m.m22 = object.GetScalePoint().Y;
  m.m31 = object.GetPositionPoint().X;
  m.m32 = object.GetPositionPoint().Y;
  if (object.GetRotateAngle() == 0) return m;
  const float cx = object.GetRotateCenterPoint().X * width;
  const float cy = object.GetRotateCenterPoint().Y * height;
  TvgMatrix turn = vgMatrixMultiply(vgCreateTranslationMatrix(-cx, -cy),
                                    vgCreateRotationMatrix(vgDegToRad(object.GetRotateAngle())));
  turn = vgMatrixMultiply(turn, vgCreateTranslationMatrix(cx, cy));
  return vgMatrixMultiply(turn, m);
}

// Compares all nine entries with an absolute tolerance of 1e-4, which absorbs the float error of
// the sine and cosine in turns.
bool NearlyEqual(const TvgMatrix& a, const TvgMatrix& b) {
  const float as[] = { a.m11, a.m12, a.m13, a.m21, a.m22, a.m23, a.m31, a.m32, a.m33 };
  const float bs[] = { b.m11, b.m12, b.m13, b.m21, b.m22, b.m23, b.m31, b.m32, b.m33 };
  for (size_t i = 0; i < std::size(as); ++i)
    if (std::abs(as[i] - bs[i]) > 1e-4f) return false;
  return true;
}

// An object that is not turned keeps its local matrix as a scale and a
// move, a turned one keeps it whole: either way it is the matrix worked out
// whole, through moves, scaling, turns, layout and a turn back.
TEST(LocalMatrix, KeptShortOrWholeItIsTheMatrixWorkedOutWhole) {
  // The steps act on one box in sequence, so each check sees every earlier change as well.
  PartsScene s;
  TvgVisualObject& box = *s.Box;
  struct Step {
    const char* Name;
    std::function<void(TvgVisualObject&)> Do;
  };
  const Step steps[] = {
    { "as made", [](TvgVisualObject&) {} },
    { "moved",
      [](TvgVisualObject& b) {
        b.GetPosition()->SetPoint({ -4, 7.5f });
      } },
    { "scaled",
      [](TvgVisualObject& b) {
        b.GetScale()->SetPoint({ 2, -0.5f });
      } },
    { "turned", [](TvgVisualObject& b) { b.SetRotateAngle(30); } },
    { "turned about a corner",
      [](TvgVisualObject& b) {
        b.GetRotateCenter()->SetPoint({ 0, 1 });
      } },
    { "moved and sized while turned", [](TvgVisualObject& b) { b.SetBounds(3, 4, 60, 20); } },
    { "turned back", [](TvgVisualObject& b) { b.SetRotateAngle(0); } },
    { "laid out by its parent", [](TvgVisualObject& b) { b.SetAlign(vaClient); } },
    { "turned again", [](TvgVisualObject& b) { b.SetRotateAngle(-45); } },
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Do(box);
    // Width and height are read after the step, so sizing steps are checked against the new size.
    EXPECT_TRUE(NearlyEqual(box.GetLocalMatrix(), WholeLocalMatrix(box, box.GetWidth(), box.GetHeight())));
  }
  // A height set alone moves a turned object's centre (at its bottom edge
  // here) only at its next change.
  box.SetAlign(vaNone);
  // The old height is kept, because after SetHeight alone the matrix still places the bottom-edge
  // centre at that height.
  const float height = box.GetHeight();
  box.SetHeight(height + 40);
  EXPECT_TRUE(NearlyEqual(box.GetLocalMatrix(), WholeLocalMatrix(box, box.GetWidth(), height)));
  EXPECT_FALSE(NearlyEqual(box.GetLocalMatrix(), WholeLocalMatrix(box, box.GetWidth(), height + 40)));
  // Any later change, here the position's X, rebuilds the matrix with the new height.
  box.GetPosition()->SetX(1);
  EXPECT_TRUE(NearlyEqual(box.GetLocalMatrix(), WholeLocalMatrix(box, box.GetWidth(), height + 40)));
}

// The stream of an object that never made its parts is the one of an object
// that made them at their defaults; parts that were set stream and read back.
TEST(LateParts, StreamAsIfMadeWithTheObject) {
  // StreamCopy has to recreate TTestBox from the stream, which needs the test classes registered
  // first.
  RegisterSceneTestClasses();
  const auto makeBox = [] {
    auto box = std::make_unique<TTestBox>(nullptr);
    box->SetName(u"Box");
    box->SetBounds(1, 2, 30, 40);
    return box;
  };
  const auto untouched = makeBox();
  const auto read = makeBox();
  // These parts are only requested, never set, so this box's stream must match the untouched box's
  // stream.
  read->GetScale();
  read->GetRotateCenter();
  read->GetMargins();
  read->GetPadding();
  const std::string text = StreamText(untouched.get());
  EXPECT_EQ(StreamText(read.get()), text);
  for (const char* part : { "Scale", "RotateCenter", "Margins", "Padding", "Hint" })
    EXPECT_EQ(text.find(part), std::string::npos) << part << " written at its default:\n" << text;
  // A box read back from the untouched stream streams back the same text.
  EXPECT_EQ(StreamText(StreamCopy(untouched.get()).get()), text);

  untouched->GetScale()->SetPoint({ 2, 3 });
  untouched->GetRotateCenter()->SetPoint({ 0, 1 });
  untouched->GetMargins()->SetRect({ 1, 2, 3, 4 });
  untouched->GetPadding()->SetRect({ 5, 6, 7, 8 });
  untouched->SetHint(u"Tip");
  const auto copy = StreamCopy(untouched.get());
  auto* box = AsVisual(copy.get());
  // Stops the test before any dereference if AsVisual gives null for the copy.
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Text(box->GetScalePoint()), "2,3");
  EXPECT_EQ(Text(box->GetRotateCenterPoint()), "0,1");
  EXPECT_EQ(Text(box->GetMarginsRect()), "1,2,3,4");
  EXPECT_EQ(Text(box->GetPaddingRect()), "5,6,7,8");
  EXPECT_EQ(platform::Utf16ToUtf8(box->GetHint()), "Tip");
  // m22 = 3 shows the streamed scale reaches the matrix, not only the stored point.
  EXPECT_EQ(box->GetLocalMatrix().m22, 3);
}

}  // namespace
}  // namespace scene::testing
