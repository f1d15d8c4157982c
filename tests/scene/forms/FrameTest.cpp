// Frames: another scene's root shown inside a scene and given back, a second
// frame on the same scene showing a copy of its form and freeing it, scenes
// freed under a frame, and snapshots while designing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/Streams.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/core/ObjectText.h"
#include "scene/forms/TApplication.h"
#include "scene/forms/TForm.h"
#include "scene/shapes/TvgRectangle.h"
#include "scene/toolkit/Toolkit.h"
#include "scene/visual/TvgFrame.h"
#include "scene/visual/TvgLayout.h"
#include "scene/visual/TvgScene.h"

namespace scene {
namespace {

constexpr TvgColor kContent = 0xFFCC3333;

// An 80 x 60 form whose scene's root is one red rectangle.
constexpr char kShownLayout[] = R"(object Shown: TForm
  ClientWidth = 80
  ClientHeight = 60
  Position = poDesigned
  object ShownScene: TvgScene
    object Content: TvgRectangle
      Fill.Color = '#FFCC3333'
      Stroke.Style = vgBrushNone
    end
  end
end
)";

// A 200 x 100 form with two frames side by side, 100 x 100 each.
constexpr char kHostLayout[] = R"(object Host: TForm
  ClientWidth = 200
  ClientHeight = 100
  Position = poDesigned
  object HostScene: TvgScene
    object Ground: TvgLayout
      object Left: TvgFrame
        Width = 100
        Height = 100
      end
      object Right: TvgFrame
        Position.Point = '(100,0)'
        Width = 100
        Height = 100
      end
    end
  end
end
)";

std::unique_ptr<TForm> ReadForm(const char* text) {
  platform::TMemoryStream source(text, std::char_traits<char>::length(text)), binary;
  ObjectTextToBinary(source, binary);
  auto form = std::make_unique<TForm>(nullptr);
  form->ReadLayout(binary.Bytes());
  return form;
}

uint32_t PixelOf(TvgCustomScene& scene, int x, int y) {
  return static_cast<platform::HeadlessWindow&>(*scene.GetWindow()).PixelAt(x, y);
}

class Frames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartToolkit();
    RegisterFormClasses();
  }
  TvgFrame& FrameOf(TForm& form, std::u16string_view name) {
    return *dynamic_cast<TvgFrame*>(form.FindComponent(name));
  }
  void Pump() { System.ProcessMessages(); }

  platform::HeadlessWindowSystem System;
  TApplication Application { System };
  std::unique_ptr<TForm> Shown = ReadForm(kShownLayout);
  std::unique_ptr<TForm> Host = ReadForm(kHostLayout);
  TvgScene& ShownScene = *Shown->GetScene();
  TvgObject& Content = *ShownScene.GetRoot();
  TvgFrame& Left = FrameOf(*Host, u"Left");
  TvgFrame& Right = FrameOf(*Host, u"Right");
};

TEST_F(Frames, AFrameShowsAnotherScenesRootAndGivesItBack) {
  Left.SetSceneObject(Host->GetScene());
  EXPECT_EQ(Left.GetSceneObject(), nullptr) << "a frame never shows its own scene";

  Shown->Show();
  Left.SetSceneObject(&ShownScene);
  EXPECT_EQ(Content.GetParent(), &Left);
  EXPECT_EQ(ShownScene.GetHostFrame(), &Left);
  EXPECT_EQ(ShownScene.GetRoot(), nullptr);
  EXPECT_EQ(AsVisual(&Content)->GetWidth(), 100) << "the root fills the frame";
  Host->Show();
  Pump();
  EXPECT_EQ(PixelOf(*Host->GetScene(), 50, 50), kContent);
  const int draws = ShownScene.GetDrawCount();
  ShownScene.AddUpdateRect({ 0, 0, 80, 60 });
  Pump();
  EXPECT_EQ(ShownScene.GetDrawCount(), draws) << "a hosted scene does not draw itself";

  // The host's stream keeps its frame empty: the root belongs to its own form.
  platform::TMemoryStream text;
  Host->GetScene()->GetRoot()->SaveToStream(text);
  const std::string written(reinterpret_cast<const char*>(text.Bytes().data()), text.Bytes().size());
  EXPECT_NE(written.find("TvgFrame"), std::string::npos);
  EXPECT_EQ(written.find("TvgRectangle"), std::string::npos);

  Left.SetSceneObject(nullptr);
  EXPECT_EQ(ShownScene.GetRoot(), &Content);
  EXPECT_EQ(Content.GetParent(), nullptr);
  EXPECT_EQ(ShownScene.GetHostFrame(), nullptr);
  Pump();
  EXPECT_NE(PixelOf(*Host->GetScene(), 50, 50), kContent);
  EXPECT_GT(ShownScene.GetDrawCount(), draws) << "given back, the scene draws again";

  // A frame freed with its form gives the root back too.
  Left.SetSceneObject(&ShownScene);
  Host.reset();
  EXPECT_EQ(ShownScene.GetRoot(), &Content);
  EXPECT_EQ(ShownScene.GetHostFrame(), nullptr);
}

// A second frame on a scene already shown waits for its next paint, then
// shows the scene of a new copy of the scene's form; letting go frees it.
TEST_F(Frames, ASecondFrameShowsACopyOfTheFormAndFreesItWhenItLetsGo) {
  for (const bool freeTheFrame : { false, true }) {
    SCOPED_TRACE(freeTheFrame ? "the frame is freed" : "the frame lets go");
    Host = ReadForm(kHostLayout);
    TvgFrame& left = FrameOf(*Host, u"Left");
    TvgFrame& right = FrameOf(*Host, u"Right");
    left.SetSceneObject(&ShownScene);
    right.SetSceneObject(&ShownScene);
    EXPECT_TRUE(right.GetNeedRecreate());
    EXPECT_EQ(right.GetChildrenCount(), 0);
    const size_t forms = Application.Forms().size();

    Host->Show();
    Pump();
    EXPECT_FALSE(right.GetNeedRecreate());
    ASSERT_EQ(Application.Forms().size(), forms + 1);
    TvgCustomScene* copy = right.GetSceneObject();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &ShownScene);
    EXPECT_EQ(copy->GetHostFrame(), &right);
    EXPECT_EQ(copy->GetHostForm(), Application.Forms().back());
    EXPECT_EQ(PixelOf(*Host->GetScene(), 150, 50), kContent);
    EXPECT_EQ(Content.GetParent(), &left) << "the first frame keeps the original";

    if (freeTheFrame) right.Free();
    else right.SetSceneObject(nullptr);
    EXPECT_EQ(Application.Forms().size(), forms);
    left.SetSceneObject(nullptr);
  }
}

// A scene freed with its form leaves every frame that named it empty, also
// the pending one, which would otherwise open a copy of a freed form.
TEST_F(Frames, AFrameForgetsASceneFreedWithItsForm) {
  Left.SetSceneObject(&ShownScene);
  Right.SetSceneObject(&ShownScene);
  Shown.reset();
  EXPECT_EQ(Left.GetSceneObject(), nullptr);
  EXPECT_EQ(Left.GetChildrenCount(), 0);
  EXPECT_EQ(Right.GetSceneObject(), nullptr);
  const size_t forms = Application.Forms().size();
  Host->Show();
  Pump();
  EXPECT_EQ(Right.GetSceneObject(), nullptr);
  EXPECT_EQ(Application.Forms().size(), forms);
}

// When no copy carries the scene, the pending frame ends empty and no form
// made for it is left behind.
TEST_F(Frames, APendingFrameEndsEmptyWhenNoCopyCarriesTheScene) {
  struct Case {
    const char* name;
    bool onForm;
  };
  for (const Case& c :
       { Case { "the scene was renamed after its form was read", true }, Case { "the scene is on no form", false } }) {
    SCOPED_TRACE(c.name);
    Host = ReadForm(kHostLayout);
    TComponent plainOwner(nullptr);
    TvgCustomScene* scene = &ShownScene;
    if (c.onForm) {
      ShownScene.SetName(u"Renamed");
    } else {
      scene = new TvgScene(&plainOwner);
      scene->SetName(u"Loose");
      scene->AddObject(new TvgRectangle(&plainOwner));
    }
    TvgFrame& left = FrameOf(*Host, u"Left");
    TvgFrame& right = FrameOf(*Host, u"Right");
    left.SetSceneObject(scene);
    right.SetSceneObject(scene);
    const size_t forms = Application.Forms().size();
    Host->Show();
    Pump();
    EXPECT_FALSE(right.GetNeedRecreate());
    EXPECT_EQ(right.GetSceneObject(), nullptr);
    EXPECT_EQ(Application.Forms().size(), forms);
    left.SetSceneObject(nullptr);
  }
}

// While designing, frames draw snapshots and move no roots; two frames that
// preview each other's scenes paint once each and leave each other alone.
TEST_F(Frames, FramesPreviewingEachOtherPaintOnceAndStopThere) {
  TComponent designer(nullptr);
  designer.SetDesigning(true);
  TvgFrame* frames[2];
  TvgScene* scenes[2];
  for (int i = 0; i < 2; ++i) {
    scenes[i] = new TvgScene(&designer);
    scenes[i]->SetBounds(0, 0, 200, 100);
    scenes[i]->CreateHandle(System);
    scenes[i]->Show();
    auto* ground = new TvgLayout(nullptr);
    scenes[i]->AddObject(ground);
    auto* colour = new TvgRectangle(nullptr);
    colour->SetWidth(50);
    colour->SetAlign(vaRight);
    colour->GetFill()->SetSolidColor(i == 0 ? 0xFF3366CC : kContent);
    colour->GetStroke()->SetStyle(vgBrushNone);
    ground->AddObject(colour);
    frames[i] = new TvgFrame(nullptr);
    frames[i]->SetBounds(0, 0, 100.7f, 50.2f);
    ground->AddObject(frames[i]);
  }
  TvgObject* rootOfB = scenes[1]->GetRoot();
  frames[0]->SetSceneObject(scenes[1]);
  frames[1]->SetSceneObject(scenes[0]);
  Pump();
  EXPECT_EQ(scenes[1]->GetRoot(), rootOfB) << "a designed frame moves no root";
  EXPECT_EQ(scenes[1]->GetHostFrame(), nullptr);
  ASSERT_NE(frames[0]->GetPreviewBitmap(), nullptr);
  EXPECT_EQ(frames[0]->GetPreviewBitmap()->GetWidth(), 100);
  EXPECT_EQ(frames[0]->GetPreviewBitmap()->GetHeight(), 50);
  // B's red column, aligned right, takes the right 50 of the 100.7 wide frame.
  EXPECT_EQ(PixelOf(*scenes[0], 90, 20), kContent);
  EXPECT_EQ(AsVisual(rootOfB)->GetWidth(), 200) << "the root gets its size back";

  const int drawsA = scenes[0]->GetDrawCount();
  const int drawsB = scenes[1]->GetDrawCount();
  for (int i = 0; i < 3; ++i) Pump();
  EXPECT_EQ(scenes[0]->GetDrawCount(), drawsA) << "a snapshot asks no repaint of the scene it shows";
  EXPECT_EQ(scenes[1]->GetDrawCount(), drawsB);

  scenes[1]->Free();
  EXPECT_EQ(frames[0]->GetSceneObject(), nullptr);
  scenes[0]->AddUpdateRect({ 0, 0, 200, 100 });
  Pump();
  EXPECT_NE(PixelOf(*scenes[0], 90, 20), kContent);
}

}  // namespace
}  // namespace scene
