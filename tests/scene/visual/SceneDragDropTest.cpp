/*
 * Tests drag and drop in a scene: drops from another program that arrive through the headless
 * window system, drags of one object onto another started by a mouse press, and moving or resizing
 * the window with the mouse. DragLog records each drag event as a "Name.Event" line, and Take
 * joins and clears those lines, so each expectation sees only the events since the previous Take.
 * DropScene builds one fixed layout and binds the log to A and B only, so C and Root have no drag
 * handlers. The scene must be destroyed before the log, because its objects still call into it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "tests/scene/support/SceneFixtures.h"

namespace scene::testing {
namespace {

using platform::DropData;
using platform::IntPoint;

// Returns the component's name in UTF-8, or "nil" when the object is null or is not a TComponent;
// drops from another program have no source object, so they log "source=nil".
std::string NameOrNil(TObject* object) {
  auto* component = dynamic_cast<TComponent*>(object);
  return component ? platform::Utf16ToUtf8(component->GetName()) : "nil";
}

// Logs drag events; objects it is told to accept take drops.
class DragLog : public TObject {
 public:
  void Enter(TObject* s, const TvgDragObject&, TvgPoint) { Lines.push_back(NameOrNil(s) + ".Enter"); }
  // Accepts every offer, so any object bound through Accept takes the drag; it logs nothing, which
  // keeps repeated moves out of the expected strings.
  void Over(TObject* s, const TvgDragObject&, TvgPoint, bool& accept) { accept = true; }
  void Leave(TObject* s) { Lines.push_back(NameOrNil(s) + ".Leave"); }
  void Drop(TObject* s, const TvgDragObject& data, TvgPoint point) {
    std::string files;
    // Joins the file names with "|" in list order, so {"/tmp/one.txt", "/tmp/x"} gives
    // "/tmp/one.txt|/tmp/x".
    for (const UnicodeString& file : data.Files) files += (files.empty() ? "" : "|") + platform::Utf16ToUtf8(file);
    Lines.push_back(NameOrNil(s) + ".Drop(source=" + NameOrNil(data.Source) + " files=" + files +
                    " data=" + platform::Utf16ToUtf8(data.Data.AsString()) + ")");
  }
  // Binds all four drag events to this log; from then on the scene objects refer to the log, which
  // is why DropScene resets the scene first.
  void Accept(TvgVisualObject& object) {
    object.SetOnDragEnter(TvgDragEnterEvent::Bind<&DragLog::Enter>(this));
    object.SetOnDragOver(TvgDragOverEvent::Bind<&DragLog::Over>(this));
    object.SetOnDragLeave(TvgDragLeaveEvent::Bind<&DragLog::Leave>(this));
    object.SetOnDragDrop(TvgDragDropEvent::Bind<&DragLog::Drop>(this));
  }
  // Joins the lines with single spaces and clears them; an empty log gives "".
  std::string Take() {
    std::string all;
    for (const std::string& line : Lines) all += (all.empty() ? "" : " ") + line;
    Lines.clear();
    return all;
  }
  std::vector<std::string> Lines;
};

// Root (not hit) with targets A at (10,10)-(60,60) and B at (100,10)-(150,60),
// and C at (10,80)-(60,130) that takes no drops.
struct DropScene : SceneFixture {
  DropScene() {
    Root = AddBox(nullptr, 0, 0, 200, 150, "Root");
    // Root is left out of hit testing, so a point over empty space finds no target and the drag is
    // refused.
    Root->SetHitTest(false);
    A = AddBox(Root, 10, 10, 50, 50, "A");
    B = AddBox(Root, 100, 10, 50, 50, "B");
    C = AddBox(Root, 10, 80, 50, 50, "C");
    Log.Accept(*A);
    Log.Accept(*B);
  }
  // The scene goes first: its objects still hold handlers of the log.
  ~DropScene() { Scene.reset(); }
  // Both return what the window system reports, which is true only when some target took the drag
  // or the drop.
  bool Over(int x, int y, const DropData& data) { return System.DragOver(Window(), data, { x, y }); }
  bool Drop(int x, int y, const DropData& data) { return System.Drop(Window(), data, { x, y }); }
  TTestBox* Root;
  TTestBox* A;
  TTestBox* B;
  TTestBox* C;
  DragLog Log;
};

// Builds drop data that holds only file names, so the text is empty.
DropData Files(std::vector<UnicodeString> names) {
  DropData data;
  data.files = std::move(names);
  return data;
}

TEST(SceneDrops, FilesFromAnotherProgramReachTheTargetInListOrder) {
  DropScene s;
  // Builds a 305-character path, "/tmp/" plus 300 letters, which checks that long names reach the
  // handler whole.
  const UnicodeString longName = u"/tmp/" + UnicodeString(300, u'n');
  const DropData data = Files({ u"/tmp/one.txt", longName });
  EXPECT_TRUE(s.Over(20, 20, data));
  EXPECT_TRUE(s.Drop(20, 20, data));
  // Only Enter and Drop are logged, with no Leave after the drop, and the data text carries the
  // first file name.
  EXPECT_EQ(s.Log.Take(),
            "A.Enter A.Drop(source=nil files=/tmp/one.txt|" + platform::Utf16ToUtf8(longName) + " data=/tmp/one.txt)");
  // The target's drag-over flag is cleared once the drop is done.
  EXPECT_FALSE(s.A->GetIsDragOver());
}

TEST(SceneDrops, TextIsCarriedAsData) {
  DropScene s;
  DropData data;
  data.text = u"hello\u00e9";
  s.Over(110, 20, data);
  s.Drop(110, 20, data);
  // The é comes back as its two UTF-8 bytes, and the files part stays empty.
  EXPECT_EQ(s.Log.Take(), "B.Enter B.Drop(source=nil files= data=hello\xc3\xa9)");
}

TEST(SceneDrops, OnlyATargetThatTakesTheDragIsOfferedALink) {
  DropScene s;
  const DropData data = Files({ u"/tmp/a" });
  EXPECT_FALSE(s.Over(170, 100, data)) << "empty space";
  // C has no drag handlers, so it refuses the drag; the drop is then reported as none, and nothing
  // is logged.
  EXPECT_FALSE(s.Over(20, 90, data)) << "an object that does not accept";
  EXPECT_FALSE(s.Drop(20, 90, data)) << "a drop nobody took is reported as none";
  EXPECT_EQ(s.Log.Take(), "");
}

TEST(SceneDrops, TargetsHearLeaveBeforeTheNextEnterAndNothingAfterADrop) {
  DropScene s;
  const DropData data = Files({ u"/tmp/a" });
  s.Over(20, 20, data);
  s.Over(110, 20, data);
  // Ending the drag while the pointer is over B sends B its Leave.
  s.System.DragLeave(s.Window());
  EXPECT_EQ(s.Log.Take(), "A.Enter A.Leave B.Enter B.Leave");
  s.Over(20, 20, data);
  s.Drop(20, 20, data);
  // Clears the drop's lines. After a drop, the next move onto B logs only B.Enter and no Leave for
  // A.
  s.Log.Take();
  s.Over(110, 20, data);
  EXPECT_EQ(s.Log.Take(), "B.Enter") << "the previous drop target hears nothing";
}

TEST(SceneDrops, ASceneWithoutAVisualRootRefusesTheDrag) {
  // A bare fixture has no visual root, so nothing can take the drag.
  SceneFixture s;
  EXPECT_FALSE(s.System.DragOver(s.Window(), Files({ u"/tmp/a" }), { 10, 10 }));
}

TEST(SceneObjectDrag, AnObjectDraggedOntoAnotherIsDroppedThereWithItselfAsSource) {
  DropScene s;
  // With the left-automatic mode, C starts an object drag on the left press itself, before any
  // move.
  s.C->SetDragMode(vgDragLeftAutomatic);
  s.System.MoveMouse({ 20, 90 });
  s.System.PressMouse(platform::mbLeft, { 20, 90 });
  EXPECT_TRUE(TvgCustomScene::IsDraggingObject());
  s.System.MoveMouse({ 20, 20 });
  s.System.MoveMouse({ 25, 25 });  // the answer comes from the target of the last move
  // The drag cursor shows that A, under the last move, will take the drop.
  EXPECT_EQ(s.Window().Cursor(), platform::crDrag);
  s.System.ReleaseMouse(platform::mbLeft, { 25, 25 });
  // The source is C itself, with no files and no data.
  EXPECT_EQ(s.Log.Take(), "A.Enter A.Drop(source=C files= data=)");
  EXPECT_FALSE(TvgCustomScene::IsDraggingObject());
}

TEST(SceneObjectDrag, NeitherOnItselfNorWithTheRightButtonOrARefusedQuery) {
  DropScene s;
  // A both drags and accepts drops, so only the rule against dropping an object on itself can
  // refuse here.
  s.A->SetDragMode(vgDragLeftAutomatic);
  s.System.MoveMouse({ 20, 20 });
  s.System.PressMouse(platform::mbRight, { 20, 20 });
  EXPECT_FALSE(TvgCustomScene::IsDraggingObject()) << "right button";
  s.System.ReleaseMouse(platform::mbRight, { 20, 20 });
  s.System.PressMouse(platform::mbLeft, { 20, 20 });
  s.System.MoveMouse({ 30, 30 });
  s.System.MoveMouse({ 31, 31 });
  // Over its own bounds, the dragged object gets the no-drop cursor.
  EXPECT_EQ(s.Window().Cursor(), platform::crNoDrop) << "over itself";
  s.System.ReleaseMouse(platform::mbLeft, { 31, 31 });
  // Neither the right press nor the drag over itself logged any event.
  EXPECT_EQ(s.Log.Take(), "");
}

TEST(SceneObjectDrag, AMoveAutomaticDragStartsOnlyAtTheNextMove) {
  DropScene s;
  s.C->SetDragMode(vgDragMoveAutomatic);
  s.System.MoveMouse({ 20, 90 });
  s.System.PressMouse(platform::mbLeft, { 20, 90 });
  // In move-automatic mode a press alone does not start a drag; only a move while the button is
  // still held does.
  EXPECT_FALSE(TvgCustomScene::IsDraggingObject());
  s.System.ReleaseMouse(platform::mbLeft, { 20, 90 });
  s.System.MoveMouse({ 21, 91 });
  EXPECT_FALSE(TvgCustomScene::IsDraggingObject()) << "released first";
  s.System.Advance(1000);
  s.System.PressMouse(platform::mbLeft, { 21, 91 });
  s.System.MoveMouse({ 22, 92 });
  EXPECT_TRUE(TvgCustomScene::IsDraggingObject());
  s.System.ReleaseMouse(platform::mbLeft, { 22, 92 });
}

// A corner object whose press resizes the window.
class Grip : public TTestBox, public IvgSizeGrip {
 public:
  using TTestBox::TTestBox;
};

TEST(SceneFormMoving, APressOnEmptySpaceMovesTheWindowByTheMouse) {
  DropScene s;
  s.Scene->SetBounds(100, 50, 200, 150);
  s.System.MoveMouse({ 280, 180 });
  s.System.PressMouse(platform::mbLeft, { 280, 180 });
  EXPECT_TRUE(s.Scene->IsMovingForm());
  // The window follows the mouse delta: (280,180) to (300,170) is (+20,-10), which takes the left
  // edge from 100 to 120 and the top from 50 to 40.
  s.System.MoveMouse({ 300, 170 });
  EXPECT_EQ(s.Window().Bounds().left, 120);
  EXPECT_EQ(s.Window().Bounds().top, 40);
  s.System.ReleaseMouse(platform::mbLeft, { 300, 170 });
  EXPECT_FALSE(s.Scene->IsMovingForm());
}

TEST(SceneFormMoving, TheSizeGripResizesTheWindowButNeverBelowItsMinimum) {
  DropScene s;
  s.Scene->SetMinSize(80, 60);
  // Because it implements IvgSizeGrip, a press on this object starts a resize and not a move; it
  // sits in the bottom-right corner of the 200x150 root.
  auto* grip = new Grip(nullptr);
  grip->SetBounds(185, 135, 15, 15);
  s.Root->AddObject(grip);
  s.System.MoveMouse({ 190, 140 });
  s.System.PressMouse(platform::mbLeft, { 190, 140 });
  // A delta of (+20,+10) grows the window from 200x150 to 220x160.
  s.System.MoveMouse({ 210, 150 });
  EXPECT_EQ(s.Window().Width(), 220);
  EXPECT_EQ(s.Window().Height(), 160);
  EXPECT_EQ(s.Window().Cursor(), platform::crSizeNWSE);
  // A far negative move is held at the 80x60 minimum, and the canvas width follows the window.
  s.System.MoveMouse({ -400, -400 });
  EXPECT_EQ(s.Window().Width(), 80);
  EXPECT_EQ(s.Window().Height(), 60);
  EXPECT_EQ(s.Scene->GetCanvas()->GetWidth(), 80);
  s.System.ReleaseMouse(platform::mbLeft, { -400, -400 });
  EXPECT_FALSE(s.Scene->IsResizingForm());
}

}  // namespace
}  // namespace scene::testing
