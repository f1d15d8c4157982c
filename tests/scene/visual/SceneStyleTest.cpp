#include <gtest/gtest.h>

#include "scene/styles/TvgResources.h"
#include "tests/scene/support/SceneFixtures.h"

namespace scene::testing {
namespace {

// A root that counts how often the scene asked its tree to re-style.
class RestyledRoot : public TTestBox {
 public:
  using TTestBox::TTestBox;
  void UpdateResource() override {
    ++Restyled;
    TTestBox::UpdateResource();
  }
  int Restyled { 0 };
};

struct StyledScene : SceneFixture {
  StyledScene() {
    Root = new RestyledRoot(nullptr);
    Scene->AddObject(Root);
  }
  RestyledRoot* Root;
};

TEST(SceneStyle, ANewSheetRestylesTheTreeOnceAndItsChangesReachTheScene) {
  StyledScene s;
  TvgResources sheet(nullptr);
  TvgResources other(nullptr);
  s.Scene->SetStyle(&sheet);
  s.Scene->SetStyle(&sheet);
  EXPECT_EQ(s.Root->Restyled, 1);
  sheet.UpdateScenes();
  EXPECT_EQ(s.Root->Restyled, 2);
  s.Scene->SetStyle(&other);
  sheet.UpdateScenes();  // no longer this scene's sheet
  EXPECT_EQ(s.Root->Restyled, 3);
  s.Scene->SetStyle(nullptr);
}

TEST(SceneStyle, ASceneGoneLeavesItsSheetsListAndASheetGoneLeavesTheScene) {
  TComponent sheets(nullptr);  // the sheets' owner is not the scene's
  auto* sheet = new TvgResources(&sheets);
  {
    StyledScene s;
    s.Scene->SetStyle(sheet);
  }
  sheet->UpdateScenes();  // under AddressSanitizer: reaches no freed scene

  StyledScene s;
  s.Scene->SetStyle(sheet);
  const int before = s.Root->Restyled;
  sheet->Free();
  EXPECT_EQ(s.Scene->GetStyle(), nullptr);
  EXPECT_EQ(s.Root->Restyled, before + 1) << "the controls lose the look of the sheet that went";
}

}  // namespace
}  // namespace scene::testing
