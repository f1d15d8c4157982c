#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "scene/visual/UpdateHold.h"
#include "tests/scene/support/SceneFixtures.h"
#include "tests/support/CaseNames.h"

// Parents keep the union of their children's update rectangles as children
// change, and the paint walk passes over children on rectangles it kept:
// whatever changed, the rectangles must be those worked out afresh and the
// window must show what a whole repaint shows.

namespace scene::testing {
namespace {

constexpr TvgColor kGround = 0xFF808080;

// The update rectangle as worked out from nothing (no clipping, focus or
// effects in these scenes): the object's own, united with its children's.
TvgRect Afresh(TvgVisualObject& object) {
  TvgRect r = object.GetAbsoluteRect();
  for (int i = 0; i < object.GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(object.GetChild(i))) r = vgUnionRect(r, Afresh(*child));
  return r;
}

// The children's rectangle as worked out from nothing: the object's own,
// united with its visible children's.
TvgRect ChildrenAfresh(TvgVisualObject& object) {
  TvgRect r = object.GetAbsoluteRect();
  for (int i = 0; i < object.GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(object.GetChild(i)); child && child->GetVisible())
      r = vgUnionRect(r, ChildrenAfresh(*child));
  return r;
}

// A root with a row of many small boxes (as a page has labels), a box A
// holding B, which holds C, and a second, small root that holds D, which holds E.
struct Page : SceneFixture {
  Page() : SceneFixture(300, 200) {
    Root = AddBox(nullptr, 0, 0, 300, 200, "Root");
    Root->Color = kGround;
    for (int i = 0; i < 40; ++i) Row.push_back(AddBox(Root, float(5 + (i % 20) * 12), float(5 + (i / 20) * 12), 8, 8));
    A = AddBox(Root, 100, 60, 40, 40, "A");
    A->Color = 0xFFCC3333;
    B = AddBox(A, 5, 5, 20, 20, "B");
    B->Color = 0xFF33CC33;
    C = AddBox(B, 2, 2, 6, 6, "C");
    C->Color = 0xFF3333CC;
    Second = AddBox(nullptr, 10, 150, 20, 20, "Second");
    Second->Color = 0xFFCCCC33;
    D = AddBox(Second, 2, 2, 10, 10, "D");
    D->Color = 0xFF33CCCC;
    E = AddBox(D, 1, 1, 4, 4, "E");
    E->Color = 0xFFCC33CC;
    Pump();
  }
  // The window after the draws that were asked for, and after a whole repaint.
  std::vector<uint8_t> Shown() const {
    const platform::PixelView frame = Window().Frame();
    return { frame.data, frame.data + size_t(frame.stride) * size_t(frame.height) };
  }
  std::vector<uint8_t> ShownWhole() {
    Scene->AddUpdateRect({ 0, 0, float(Scene->GetWidth()), float(Scene->GetHeight()) });
    Pump();
    return Shown();
  }
  ~Page() {
    if (Detached) Detached->Free();
  }
  // The children's rectangles asked for, so that they are kept from now on.
  void AskChildrenRects() {
    for (TTestBox* object : { Root, A, B, C, Second, D, E })
      if (object) object->GetChildrenRect();
  }
  TTestBox* Root;
  TTestBox* Detached { nullptr };  // taken out of the tree: freed here
  std::vector<TTestBox*> Row;
  TTestBox* A;
  TTestBox* B;
  TTestBox* C;
  TTestBox* Second;
  TTestBox* D;
  TTestBox* E;
};

struct ChangeCase {
  const char* Name;
  std::function<void(Page&)> Change;
};

const ChangeCase kChanges[] = {
  { "a child moved inside its parent",
    [](Page& p) {
      p.B->GetPosition()->SetPoint({ 10, 10 });
    } },
  { "a child moved beyond its parent",
    [](Page& p) {
      p.B->GetPosition()->SetPoint({ 60, 70 });
    } },
  { "a child moved back from beyond",
    [](Page& p) {
      p.B->GetPosition()->SetPoint({ 60, 70 });
      p.Pump();
      p.B->GetPosition()->SetPoint({ 5, 5 });
    } },
  { "a grandchild moved beyond its grandparent",
    [](Page& p) {
      p.C->GetPosition()->SetPoint({ 90, 20 });
    } },
  { "a grandchild of a small root moved away twice",
    [](Page& p) {
      p.E->GetPosition()->SetPoint({ 150, -100 });
      p.Pump();
      p.E->GetPosition()->SetPoint({ 170, -100 });
    } },
  { "a child grown beyond its parent", [](Page& p) { p.B->SetWidth(90); } },
  { "a child shrunk from its parent's edge",
    [](Page& p) {
      p.B->SetWidth(90);
      p.Pump();
      p.B->SetWidth(10);
    } },
  { "a box of the row widened and narrowed",
    [](Page& p) {
      p.Row[7]->SetWidth(9);
      p.Pump();
      p.Row[7]->SetWidth(8);
    } },
  { "a child hidden", [](Page& p) { p.B->SetVisible(false); } },
  { "a child hidden, moved and shown",
    [](Page& p) {
      p.B->SetVisible(false);
      p.Pump();
      p.B->GetPosition()->SetPoint({ 60, 70 });
      p.B->SetVisible(true);
    } },
  { "a child beyond its parent freed",
    [](Page& p) {
      p.B->GetPosition()->SetPoint({ 60, 70 });
      p.Pump();
      p.B->Free();
      p.B = p.C = nullptr;
    } },
  { "a child beyond its parent taken to another parent",
    [](Page& p) {
      p.B->GetPosition()->SetPoint({ 60, 70 });
      p.Pump();
      p.Second->AddObject(p.B);
    } },
  { "a child beyond its parent taken out of the tree",
    [](Page& p) {
      p.B->GetPosition()->SetPoint({ 60, 70 });
      p.Pump();
      p.AskChildrenRects();
      p.B->SetParent(nullptr);
      p.Detached = p.B;
    } },
  { "a box of the row freed", [](Page& p) { p.Row[3]->Free(); } },
  { "a child taken out of the tree inside a hidden one's reach",
    [](Page& p) {
      p.AddBox(p.A, 90, 95, 5, 5)->SetVisible(false);
      p.B->GetPosition()->SetPoint({ 60, 70 });
      p.Pump();
      p.AskChildrenRects();
      p.B->SetParent(nullptr);
      p.Detached = p.B;
    } },
  { "a hidden child beyond its parent shown",
    [](Page& p) {
      p.B->GetPosition()->SetPoint({ 60, 70 });
      p.B->SetVisible(false);
      p.Pump();
      p.AskChildrenRects();
      p.B->SetVisible(true);
    } },
  { "a child added beyond its parent", [](Page& p) { p.AddBox(p.A, 80, 90, 5, 5); } },
  { "a grandchild moved beyond a parent that clips its children",
    [](Page& p) {
      p.A->SetClipChildren(true);
      p.Pump();
      p.AskChildrenRects();
      p.C->GetPosition()->SetPoint({ 90, 20 });
      p.Pump();
      p.A->SetClipChildren(false);
    } },
  { "many children moved in one turn",
    [](Page& p) {
      for (TTestBox* box : p.Row) box->GetPosition()->SetPoint({ box->GetPosition()->GetX() + 1, 40 });
    } },
};

class UpdateRectChanges : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(UpdateRectChanges, LeaveEveryRectangleAsWorkedOutAfreshAndTheWindowAsAWholeRepaint) {
  Page page;
  page.AskChildrenRects();
  GetParam().Change(page);
  page.Pump();
  for (TTestBox* object : { page.Root, page.A, page.Second, page.D }) {
    EXPECT_EQ(object->GetUpdateRect(), Afresh(*object))
        << GetParam().Name << ": " << platform::Utf16ToUtf8(object->GetName());
    EXPECT_EQ(object->GetChildrenRect(), ChildrenAfresh(*object))
        << GetParam().Name << ": children of " << platform::Utf16ToUtf8(object->GetName());
  }
  const std::vector<uint8_t> drawn = page.Shown();
  EXPECT_TRUE(drawn == page.ShownWhole()) << GetParam().Name << ": the window shows something stale";
}

INSTANTIATE_TEST_SUITE_P(Scene, UpdateRectChanges, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return testing_support::CaseName(info.param.Name); });

TEST(UpdateRect, AStepOfOneBoxAmongManyPaintsOnlyWhatItsRectangleMeets) {
  Page page;
  for (TTestBox* box : page.Row) box->PaintCount = 0;
  page.Root->PaintCount = page.A->PaintCount = 0;
  page.Row[7]->SetWidth(12);
  page.Pump();
  EXPECT_EQ(page.Row[7]->PaintCount, 1);
  EXPECT_EQ(page.Row[8]->PaintCount, 1) << "its rectangle touches the widened one";
  EXPECT_EQ(page.Row[20]->PaintCount, 0);
  EXPECT_EQ(page.A->PaintCount, 0);
  EXPECT_EQ(page.Root->PaintCount, 1);
  const std::vector<uint8_t> drawn = page.Shown();
  EXPECT_TRUE(drawn == page.ShownWhole());
}

// With the whole window due a repaint adds nothing, but a stale rectangle is
// worked out all the same: left to the paint, a box catching up with a move
// would ask for a second pass while the first one draws.
TEST(UpdateRect, ChangesMadeWhileTheWholeWindowIsDueAreDrawnInOnePass) {
  const std::pair<const char*, std::function<void(Page&, TTestBox&)>> changes[] = {
    { "a box moved",
      [](Page& p, TTestBox&) {
        p.A->GetPosition()->SetPoint({ 110, 70 });
      } },
    { "a deferring parent moved",
      [](Page&, TTestBox& list) {
        list.GetPosition()->SetPoint({ 200, 90 });
      } },
    { "a deferring parent moved, then its child repainted",
      [](Page&, TTestBox& list) {
        list.GetPosition()->SetPoint({ 200, 90 });
        AsVisual(list.GetChild(0))->Repaint();
      } },
  };
  for (const auto& [name, change] : changes) {
    Page page;
    TTestBox* list = page.AddBox(page.Root, 200, 100, 60, 60, "List");
    list->DeferChildGeometry();
    for (int i = 0; i < 5; ++i) page.AddBox(list, 0, float(i * 12), 50, 10)->Color = 0xFF3333CC;
    page.Pump();
    page.Scene->AddUpdateRect({ 0, 0, 300, 200 });
    const int draws = page.Scene->GetDrawCount();
    change(page, *list);
    page.Pump();
    EXPECT_EQ(page.Scene->GetDrawCount(), draws + 1) << name;
    EXPECT_FALSE(page.Window().HasUpdateRegion()) << name << ": a second pass is due";
    EXPECT_EQ(page.Root->GetUpdateRect(), Afresh(*page.Root)) << name;
    const std::vector<uint8_t> drawn = page.Shown();
    EXPECT_TRUE(drawn == page.ShownWhole()) << name << ": the window shows something stale";
  }
}

// A change made while updates are held paints nothing then; a later repaint
// of where the box now lies must not pass it over on what it was before.
TEST(UpdateRect, AChangeMadeWhileUpdatesAreHeldIsPaintedByTheNextRepaintThere) {
  const std::pair<const char*, std::function<void(TTestBox&)>> changes[] = {
    { "widened", [](TTestBox& box) { box.SetWidth(40); } },
    { "moved",
      [](TTestBox& box) {
        box.GetPosition()->SetPoint({ 250, 5 });
      } },
  };
  for (const auto& [name, change] : changes) {
    Page page;
    TTestBox& last = *page.Row[19];  // (233, 5), 8 x 8, with nothing but the root beyond it
    page.Scene->BeginUpdate();
    change(last);
    page.Scene->EndUpdateWOInvalidate();
    page.Scene->AddUpdateRect({ 252, 6, 256, 10 });
    page.Pump();
    EXPECT_EQ(page.Window().PixelAt(254, 8), last.Color) << name;
  }
}

// A rectangle asked for while updates are held is the object's own; kept, it
// would stand in for the whole one once updates are back.
TEST(UpdateRect, OneWorkedOutWhileUpdatesAreHeldIsNotKept) {
  Page page;
  page.B->GetPosition()->SetPoint({ 60, 70 });  // beyond A
  {
    const TUpdateHold hold(page.Scene.get());
    page.A->RecalcUpdateRect();
    EXPECT_EQ(page.A->GetUpdateRect(), page.A->GetAbsoluteRect());
  }
  EXPECT_EQ(page.A->GetUpdateRect(), Afresh(*page.A));
  page.Pump();
  page.B->Color = 0xFF000000;
  page.A->Repaint();
  page.Pump();
  EXPECT_EQ(page.Window().PixelAt(170, 140), 0xFF000000) << "the parent's repaint reaches its child";
}

}  // namespace
}  // namespace scene::testing
