// The brush designer: each brush style opens its page and comes back as it
// went in; the angle dial and the gradient's positions agree both ways; the
// colour boxes, the brush list, resources and the dialogs' OK and Cancel.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Streams.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "scene/controls/TvgAngleButton.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgColorButton.h"
#include "scene/controls/TvgLabel.h"
#include "scene/controls/TvgListBox.h"
#include "scene/controls/TvgNumberBox.h"
#include "scene/controls/TvgPopupBox.h"
#include "scene/controls/TvgTabControl.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/controls/TvgWindow.h"
#include "scene/core/ObjectText.h"
#include "scene/design/DesignLayouts.h"
#include "scene/design/DesignPart.h"
#include "scene/design/TvgBitmapEditor.h"
#include "scene/design/TvgBrushDesign.h"
#include "scene/design/TvgBrushDialog.h"
#include "scene/drawing/TvgGradient.h"
#include "scene/shapes/TvgImage.h"
#include "scene/shapes/TvgRectangle.h"
#include "scene/shapes/TvgText.h"
#include "scene/styles/TvgBrushObject.h"
#include "scene/visual/TvgDesigner.h"
#include "scene/visual/TvgScene.h"
#include "tests/scene/design/DesignFixture.h"
#include "tests/scene/design/FakeDialogs.h"

namespace scene {
namespace {

// What a brush shows, as text, for comparing a brush before and after.
std::string Describe(TvgBrush& brush) {
  // Builds one line from the brush's style, solid colour, gradient style, stops, start and stop
  // positions, bitmap wrap mode and size, and resource name. Two calls that return the same text
  // show that none of these changed.
  std::string text = std::to_string(int(brush.GetStyle())) + " " + vgColorToStr(brush.GetSolidColor());
  TvgGradient& gradient = *brush.GetGradient();
  text += " grad" + std::to_string(int(gradient.GetStyle()));
  // Adds each gradient stop as its colour, "@", and its offset.
  for (int i = 0; i < gradient.GetPoints()->GetCount(); ++i)
    text += " " + vgColorToStr(gradient.GetPoints()->GetPoint(i)->ColorValue) + "@" +
            std::to_string(gradient.GetPoints()->GetPoint(i)->GetOffset());
  text += " from " + std::to_string(gradient.GetStartPosition()->GetX()) + "," +
          std::to_string(gradient.GetStartPosition()->GetY()) + " to " +
          std::to_string(gradient.GetStopPosition()->GetX()) + "," + std::to_string(gradient.GetStopPosition()->GetY());
  text += " wrap" + std::to_string(int(brush.GetBitmap()->GetWrapMode())) + " " +
          std::to_string(brush.GetBitmap()->GetBitmap()->GetWidth()) + "x" +
          std::to_string(brush.GetBitmap()->GetBitmap()->GetHeight());
  text += " res " + platform::Utf16ToUtf8(brush.GetResource()->GetResourceName());
  return text;
}

// A scene with a rectangle (two brush properties) and a named brush.
constexpr char kHost[] = R"(object Host: TForm
  ClientWidth = 200
  ClientHeight = 100
  Position = poDesigned
  object HostScene: TvgScene
    object Root: TvgBackground
      Align = vaClient
      object Box: TvgRectangle
        Width = 50
        Height = 50
        Fill.Color = '#FF0000FF'
      end
      object Accent: TvgBrushObject
        ResourceName = 'Accent'
        Brush.Color = '#FF00FF00'
      end
    end
  end
end
)";

// The test class is also the design fixture, so App, System, Click and WhenIdle come straight from
// it.
class BrushDesign : public ::testing::Test, public testing::DesignFixture {
 protected:
  // The text form of kHost is converted to binary and read into host; sizeof - 1 leaves out the
  // terminating zero. Then the designer window's layout is read by its name.
  BrushDesign() {
    platform::TMemoryStream source(kHost, sizeof kHost - 1), binary;
    ObjectTextToBinary(source, binary);
    host->ReadLayout(binary.Bytes());
    ReadDesignLayout(*window, u"TVGBRUSHDESIGN");
  }
  // Setting the bitmap editor hook to an empty function keeps a hook set by one test from reaching
  // the next.
  ~BrushDesign() override { SetBrushBitmapEditor({}); }

  // Box and Accent are looked up by name in host on every call.
  TvgRectangle& Box() { return DesignPart<TvgRectangle>(*host, u"Box"); }
  TvgBrushObject& Accent() { return DesignPart<TvgBrushObject>(*host, u"Accent"); }
  template <class T>
  T& Part(TForm& form, std::u16string_view name) {
    return DesignPart<T>(form, name);
  }
  // The tab the window shows, by name; "" for none.
  std::u16string ShownTab(TForm& form) {
    auto& tabs = Part<TvgTabControl>(form, u"brushTabControl");
    const TvgTabItem* tab = tabs.TabItem(tabs.GetItemIndex());
    return tab ? std::u16string(tab->GetName()) : std::u16string();
  }
  // Text typed into a box and committed, as Enter does.
  void Type(TForm& form, std::u16string_view box, std::u16string_view text) {
    auto& textBox = Part<TvgTextBox>(form, box);
    textBox.SetText(UnicodeString(text));
    textBox.Change();
  }
  // The label that names a row of the brush or resource list.
  static TvgLabel* LabelOf(TvgListBoxItem& item) {
    for (int i = 0; i < item.GetChildrenCount(); ++i)
      if (auto* label = dynamic_cast<TvgLabel*>(item.GetChild(i))) return label;
    return nullptr;
  }
  // Casts the current modal form to a reference, so a modal form of another type throws
  // std::bad_cast.
  TvgBrushDesign& Modal() { return dynamic_cast<TvgBrushDesign&>(*App.ModalForm()); }

  // Members are destroyed in reverse order, so window goes before host.
  testing::FakeDialogs fakes;
  std::unique_ptr<TForm> host { std::make_unique<TForm>(nullptr) };
  std::unique_ptr<TvgBrushDesign> window { std::make_unique<TvgBrushDesign>(nullptr) };
};

TEST_F(BrushDesign, EachStyleOpensItsPageAndTheBrushComesBackUnchanged) {
  struct Case {
    const char* name;
    std::function<void(TvgBrush&)> make;
    std::u16string tab;
  };
  // One case for each brush style. Both gradient styles open the same gradient tab.
  const Case cases[] = {
    { "none", [](TvgBrush& b) { b.SetStyle(vgBrushNone); }, u"tabNone" },
    { "solid", [](TvgBrush& b) { b.SetSolidColor(0x80336699); }, u"tabSolid" },
    { "linear gradient",
      [](TvgBrush& b) {
        b.SetStyle(vgBrushGradient);
        b.GetGradient()->GetPoints()->GetPoint(0)->ColorValue = 0xC0123456;
        b.GetGradient()->GetStartPosition()->SetPoint({ 0, 1 });
        b.GetGradient()->GetStopPosition()->SetPoint({ 1, 0 });
      },
      u"tabGradient" },
    { "radial gradient",
      [](TvgBrush& b) {
        b.SetStyle(vgBrushGradient);
        b.GetGradient()->SetStyle(vgRadialGradient);
      },
      u"tabGradient" },
    { "bitmap",
      [](TvgBrush& b) {
        b.SetStyle(vgBrushBitmap);
        b.GetBitmap()->GetBitmap()->SetSize(3, 2);
        b.GetBitmap()->SetWrapMode(vgWrapTileStretch);
      },
      u"tabBitmap" },
    { "resource",
      [this](TvgBrush& b) {
        b.SetStyle(vgBrushResource);
        b.GetResource()->SetResource(&Accent());
      },
      u"tabRes" },
  };
  for (const Case& c : cases) {
    // Every case edits Box's fill. It is reset to a new rectangle's default fill after each case,
    // so no case inherits an earlier one's brush.
    TvgBrush& brush = *Box().GetFill();
    c.make(brush);
    const std::string before = Describe(brush);
    // SetComp chooses the tab from the brush's style, and the Describe check shows it writes
    // nothing back.
    window->SetComp(&Box());
    EXPECT_EQ(ShownTab(*window), c.tab) << c.name;
    EXPECT_EQ(Describe(brush), before) << c.name << ": showing a brush changes nothing";
    // Accent is the scene's only resource, so the linked resource sits at index 0.
    if (c.tab == u"tabRes")
      EXPECT_EQ(Part<TvgListBox>(*window, u"resList").GetItemIndex(), 0) << "the linked resource is selected";
    window->SetComp(nullptr);
    Box().GetFill()->Assign(TvgRectangle(nullptr).GetFill());
  }
}

TEST_F(BrushDesign, TheAngleDialAndTheGradientPositionsAgreeBothWays) {
  struct Case {
    float angle;
    TvgPoint start, stop;
  };
  // Angles are in degrees, and positions lie on the unit square. 0 runs from left to right at y
  // 0.5, 90 from y 1 to y 0, 45 from bottom-left to top-right, and -45 from top-left to
  // bottom-right.
  const Case cases[] = { { 45, { 0, 1 }, { 1, 0 } },
                         { 0, { 0, 0.5f }, { 1, 0.5f } },
                         { 90, { 0.5f, 1 }, { 0.5f, 0 } },
                         { -45, { 0, 0 }, { 1, 1 } } };
  TvgBrush& brush = *Box().GetFill();
  brush.SetStyle(vgBrushGradient);
  for (const Case& c : cases) {
    window->SetComp(&Box());
    Part<TvgAngleButton>(*window, u"gradAngle").SetValue(c.angle);
    const TvgGradient& gradient = *brush.GetGradient();
    EXPECT_NEAR(gradient.GetStartPosition()->GetX(), c.start.X, 1e-5) << c.angle;
    EXPECT_NEAR(gradient.GetStartPosition()->GetY(), c.start.Y, 1e-5) << c.angle;
    EXPECT_NEAR(gradient.GetStopPosition()->GetX(), c.stop.X, 1e-5) << c.angle;
    EXPECT_NEAR(gradient.GetStopPosition()->GetY(), c.stop.Y, 1e-5) << c.angle;
    // Reopened in a fresh window, the dial shows the angle again.
    TvgBrushDesign reopened(nullptr);
    ReadDesignLayout(reopened, u"TVGBRUSHDESIGN");
    // The remainder of the difference divided by 360 lies between -180 and 180. A dial showing 315
    // for -45 still passes.
    reopened.SetComp(&Box());
    // The same direction, maybe a turn apart.
    EXPECT_NEAR(std::remainder(Part<TvgAngleButton>(reopened, u"gradAngle").GetValue() - c.angle, 360.0f), 0, 1e-3)
        << c.angle;
  }
}

TEST_F(BrushDesign, TheColourBoxesEditTheSolidColour) {
  TvgBrush& brush = *Box().GetFill();
  brush.SetSolidColor(0xFFFF0000);
  window->SetComp(&Box());
  // 128 is 0x80, so the alpha box makes 0xFF0000 become 0x80FF0000, and the hex box follows.
  Type(*window, u"textSolidA", u"128");
  EXPECT_EQ(brush.GetSolidColor(), 0x80FF0000u);
  EXPECT_EQ(Part<TvgTextBox>(*window, u"textSolidHex").GetText(), u"#80FF0000");
  // The hex box sets the whole colour, and the G box then shows 0x20.
  Type(*window, u"textSolidHex", u"#FF102030");
  EXPECT_EQ(brush.GetSolidColor(), 0xFF102030u);
  EXPECT_EQ(Part<TvgNumberBox>(*window, u"textSolidG").GetValue(), 0x20);
}

TEST_F(BrushDesign, AComponentsBrushesAreListedByNameAndTheFirstIsEdited) {
  // Selecting the rectangle opens the shared designer window. Its list holds the rectangle's two
  // brushes, fill first and stroke second.
  SelectInDesign(&Box(), nullptr);
  TvgBrushDesign* designer = BrushDesignWindow();
  ASSERT_NE(designer, nullptr);
  auto& list = Part<TvgListBox>(*designer, u"brushList");
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(designer->GetBrush(), Box().GetFill()) << "the brush SetComp chose is kept";
  EXPECT_EQ(list.GetItemIndex(), 0);
  Type(*designer, u"textSolidHex", u"#FF445566");
  EXPECT_EQ(Box().GetFill()->GetSolidColor(), 0xFF445566u);
  list.SetItemIndex(1);
  EXPECT_EQ(designer->GetBrush(), Box().GetStroke());
  // A brush of the rectangle chosen directly; then the same window is reused.
  SelectInDesign(Box().GetFill(), &Box());
  EXPECT_EQ(BrushDesignWindow(), designer);
  EXPECT_EQ(designer->GetBrush(), Box().GetFill());
  // Freeing the component makes the window forget it and its brushes.
  host.reset();
  EXPECT_EQ(designer->GetBrush(), nullptr);
  Type(*designer, u"textSolidHex", u"#FF000000");
  // The weak reference becomes empty once the window is freed. That is checked after Close and
  // ProcessMessages.
  const TWeakRef<TvgBrushDesign> closing(designer);
  designer->Close();
  System.ProcessMessages();
  EXPECT_FALSE(closing) << "the designer frees itself on closing";
  EXPECT_EQ(BrushDesignWindow(), nullptr);
}

TEST_F(BrushDesign, TheWindowMakesRoomForTheBrushListOnce) {
  // Heights are compared with no component, with one, with the same one again, and with none once
  // more.
  window->SetComp(nullptr);
  const int bare = window->GetClientHeight();
  window->SetComp(&Box());
  const int withList = window->GetClientHeight();
  EXPECT_GT(withList, bare);
  // The same component again, or another with as many brushes: no more room.
  window->SetComp(&Box());
  window->SetComp(&Box());
  EXPECT_EQ(window->GetClientHeight(), withList);
  window->SetComp(nullptr);
  EXPECT_EQ(window->GetClientHeight(), bare);
}

TEST_F(BrushDesign, TheResourceListOffersTheScenesOwnResourcesOnly) {
  // A button wears a copy of its style, which holds brush objects of its own.
  auto* button = new TvgButton(host.get());
  Part<TvgObject>(*host, u"Root").AddObject(button);
  host->Show();
  System.ProcessMessages();
  ASSERT_NE(button->FindResource(u"foreground"), nullptr) << "the style is applied";
  window->SetComp(&Box());
  // rebuilResList is called directly to rebuild the list after the scene changed.
  window->rebuilResList();
  auto& resources = Part<TvgListBox>(*window, u"resList");
  // Only Accent is listed; the brush objects in the button's style are not.
  ASSERT_EQ(resources.GetCount(), 1);
  ASSERT_NE(LabelOf(*resources.ItemByIndex(0)), nullptr);
  EXPECT_EQ(LabelOf(*resources.ItemByIndex(0))->GetText(), u"Accent");
}

TEST_F(BrushDesign, AClickOnTheResourceTabThenOnAResourceLinksTheBrushToIt) {
  window->SetComp(&Box());
  window->Show();
  System.ProcessMessages();
  // A click on the resource tab makes the fill a resource brush, with nothing linked yet, so the
  // list index is -1.
  Click(*window, u"tabRes");
  EXPECT_EQ(Box().GetFill()->GetStyle(), vgBrushResource);
  auto& resources = Part<TvgListBox>(*window, u"resList");
  ASSERT_EQ(resources.GetCount(), 1);
  EXPECT_EQ(resources.GetItemIndex(), -1) << "no resource is linked yet";
  // The centre of the row is turned into a screen point and clicked with the headless mouse.
  const TvgRect row = resources.ItemByIndex(0)->GetAbsoluteRect();
  const TvgPoint at = window->GetScene()->LocalToScreen({ (row.Left + row.Right) / 2, (row.Top + row.Bottom) / 2 });
  System.PressMouse(platform::mbLeft, { int(at.X), int(at.Y) });
  System.ReleaseMouse(platform::mbLeft, { int(at.X), int(at.Y) });
  System.ProcessMessages();
  // Linking makes the fill take Accent's colour, 0xFF00FF00.
  EXPECT_EQ(Box().GetFill()->GetResource()->GetResource(), &Accent());
  EXPECT_EQ(Box().GetFill()->GetSolidColor(), 0xFF00FF00u);
}

TEST_F(BrushDesign, TheListsAreReadableAndShowTheirSelectionUnfocused) {
  Box().GetFill()->SetStyle(vgBrushResource);
  Box().GetFill()->GetResource()->SetResource(&Accent());
  window->SetComp(&Box());
  window->Show();
  System.ProcessMessages();
  for (const char16_t* name : { u"brushList", u"resList" }) {
    SCOPED_TRACE(platform::Utf16ToUtf8(name));
    auto& list = Part<TvgListBox>(*window, name);
    ASSERT_GE(list.GetCount(), 1);
    EXPECT_EQ(list.GetItemIndex(), 0);
    EXPECT_FALSE(list.GetIsFocused());
    // The name is drawn light, on the dark list.
    TvgListBoxItem& item = *list.ItemByIndex(0);
    TvgLabel* label = LabelOf(item);
    ASSERT_NE(label, nullptr);
    auto* text = dynamic_cast<TvgText*>(label->FindResource(u"text"));
    ASSERT_NE(text, nullptr);
    const TvgColor color = text->GetFill()->GetSolidColor();
    // Each of the three low bytes of the label's text colour must be at least 0xC0.
    for (int shift : { 0, 8, 16 }) EXPECT_GE((color >> shift) & 0xFF, 0xC0u) << vgColorToStr(color);
    // The selected row shows the list's blue selection, though the list has no focus.
    const TvgRect row = item.GetAbsoluteRect();
    // Reads the headless window's pixel 8 pixels left of the row's right edge, halfway down the
    // row.
    const uint32_t shown = static_cast<platform::HeadlessWindow&>(*window->GetScene()->GetWindow())
                               .PixelAt(int(row.Right) - 8, int((row.Top + row.Bottom) / 2));
    // The low byte must exceed the byte at bit 16 by more than 40.
    EXPECT_GT(int(shown & 0xFF), int((shown >> 16) & 0xFF) + 40) << std::hex << shown;
  }
}

TEST_F(BrushDesign, TheDesignerClosedByItsOwnCloseButtonGoesAfterTheClick) {
  SelectInDesign(Box().GetFill(), &Box());
  const TWeakRef<TvgBrushDesign> designer(BrushDesignWindow());
  ASSERT_TRUE(designer);
  System.ProcessMessages();
  auto* close =
      dynamic_cast<TvgVisualObject*>(Part<TvgHudWindow>(*designer.Get(), u"HudWindow1").FindResource(u"close"));
  ASSERT_NE(close, nullptr) << "the default style gives the HUD window its close button";
  const TvgRect rect = close->GetAbsoluteRect();
  const TvgPoint at =
      designer->GetScene()->LocalToScreen({ (rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2 });
  System.PressMouse(platform::mbLeft, { int(at.X), int(at.Y) });
  System.ReleaseMouse(platform::mbLeft, { int(at.X), int(at.Y) });
  // After the click and message processing, the window is freed and BrushDesignWindow returns
  // null.
  System.ProcessMessages();
  EXPECT_FALSE(designer);
  EXPECT_EQ(BrushDesignWindow(), nullptr);
  // The next call makes a new window.
  SelectInDesign(nullptr, nullptr);
  ASSERT_NE(BrushDesignWindow(), nullptr);
  EXPECT_EQ(BrushDesignWindow()->GetBrush(), nullptr);
  BrushDesignWindow()->Close();
  System.ProcessMessages();
}

TEST_F(BrushDesign, AResourceIsMadeListedAndLinkedButNeverToItself) {
  TvgBrush& brush = *Box().GetFill();
  brush.SetSolidColor(0xFF808000);
  window->SetComp(&Box());
  fakes.textAnswers.push_back(u"Olive");
  // btnMakeResClick asks for a name through the fake text prompt. "Olive" creates a TvgBrushObject
  // component with that name and resource name, holding a copy of the brush's colour.
  window->btnMakeResClick(nullptr);
  ASSERT_EQ(fakes.textPrompts.size(), 1u);
  EXPECT_EQ(fakes.textPrompts[0], u"Enter resource name:");
  auto* olive = dynamic_cast<TvgBrushObject*>(host->FindComponent(u"Olive"));
  ASSERT_NE(olive, nullptr);
  EXPECT_EQ(olive->GetResourceName(), u"Olive");
  EXPECT_EQ(olive->GetBrush()->GetSolidColor(), 0xFF808000u);
  // A name a stream could not carry is refused and leaves nothing behind.
  const int components = host->GetComponentCount();
  // A name with a space, a name starting with a digit, and the name of an existing component each
  // throw platform::Exception and leave the component count unchanged.
  for (const char16_t* refused : { u"not a name", u"9lives", u"Olive" }) {
    fakes.textAnswers.push_back(refused);
    EXPECT_THROW(window->btnMakeResClick(nullptr), platform::Exception);
  }
  EXPECT_EQ(host->GetComponentCount(), components);
  // Editing Olive's own brush: Olive and a holder that links to Olive are left out.
  auto* linked = new TvgBrushObject(host.get());
  linked->SetName(u"Linked");
  linked->GetBrush()->SetStyle(vgBrushResource);
  linked->GetBrush()->GetResource()->SetResource(olive);
  Part<TvgObject>(*host, u"Root").AddObject(linked);
  // SetComp is given Olive's own brush as the brush to edit.
  window->SetComp(&Box(), { { u"Brush", olive->GetBrush() } });
  window->rebuilResList();
  auto& resources = Part<TvgListBox>(*window, u"resList");
  // Olive itself and Linked, which refers to Olive, are left out, so only Accent is offered.
  ASSERT_EQ(resources.GetCount(), 1);
  // Choosing the one offered links the brush to it.
  resources.SetItemIndex(0);
  EXPECT_EQ(olive->GetBrush()->GetStyle(), vgBrushResource);
  EXPECT_EQ(olive->GetBrush()->GetResource()->GetResource(), &Accent());
  EXPECT_EQ(olive->GetBrush()->GetSolidColor(), 0xFF00FF00u);
}

// A design environment's designer that counts what it hears.
class RecordingDesigner : public TvgDesigner {
 public:
  // The constructor installs this object as vgDesigner, so the designer window reports to it.
  RecordingDesigner() { vgDesigner = this; }
  void SelectObject(TComponent*, TvgObject*, std::span<TvgObject* const>) override {}
  void Modified(TComponent* form) override { modified.push_back(form); }
  // Appends "42" to the base name, so the name offered for a new resource can be recognised.
  UnicodeString UniqueName(TComponent*, const UnicodeString& base) override { return base + u"42"; }
  bool IsSelected(TComponent*, TObject*) override { return false; }
  void AddObject(TvgObject* object) override { added.push_back(object); }

  std::vector<TComponent*> modified;
  std::vector<TvgObject*> added;
};

TEST_F(BrushDesign, TheDesignerHearsOfEveryEditAndNamesNewResources) {
  RecordingDesigner designer;
  window->SetComp(&Box());
  // Each of the two edits reports one Modified, and the form reported is host.
  Type(*window, u"textSolidHex", u"#FF112233");
  Part<TvgPopupBox>(*window, u"tileModeList").SetItemIndex(vgWrapTileStretch);
  ASSERT_EQ(designer.modified.size(), 2u);
  EXPECT_EQ(designer.modified[0], host.get());
  // A nullopt answer cancels the prompt. The offered name was "Brush42", from UniqueName, and no
  // object is added.
  fakes.textAnswers.push_back(std::nullopt);
  window->btnMakeResClick(nullptr);
  ASSERT_EQ(fakes.textOffered.size(), 1u);
  EXPECT_EQ(fakes.textOffered[0], u"Brush42");
  EXPECT_TRUE(designer.added.empty()) << "cancelled";
  // With the answer "Made", one object named Made is passed to AddObject.
  fakes.textAnswers.push_back(u"Made");
  window->btnMakeResClick(nullptr);
  ASSERT_EQ(designer.added.size(), 1u);
  EXPECT_EQ(designer.added[0]->GetName(), u"Made");
  // A dialog edits copies: one notice, on OK.
  designer.modified.clear();
  TvgBrushDialog dialog(nullptr);
  dialog.SetComponent(&Box());
  WhenIdle([&] {
    // Index 1 selects the stroke, so the typed colour ends up on Box's stroke.
    Part<TvgListBox>(Modal(), u"brushList").SetItemIndex(1);
    Type(Modal(), u"textSolidHex", u"#FF445566");
    Click(Modal(), u"btnOK");
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(designer.modified, std::vector<TComponent*> { host.get() });
  EXPECT_EQ(Box().GetStroke()->GetSolidColor(), 0xFF445566u);
}

TEST_F(BrushDesign, HandlersIgnoreEmptyListsAndGradientsWithoutStops) {
  // The handlers are called before any component is set.
  window->brushListChange(nullptr);
  window->resListChange(nullptr);
  window->gradQuadChange(nullptr);
  TvgBrush& brush = *Box().GetFill();
  brush.SetStyle(vgBrushGradient);
  // The gradient's stops are all removed before the window shows it.
  brush.GetGradient()->GetPoints()->Clear();
  window->SetComp(&Box());
  Type(*window, u"textGradHex", u"#FF00FF00");
  Type(*window, u"textGradR", u"12");
  window->gradQuadChange(nullptr);
  // Typing into the gradient boxes and calling gradQuadChange adds no stop.
  EXPECT_EQ(brush.GetGradient()->GetPoints()->GetCount(), 0);
  Part<TvgListBox>(*window, u"resList").SetItemIndex(0);
  // Selecting index 0 in resList leaves the style as gradient.
  EXPECT_EQ(brush.GetStyle(), vgBrushGradient);
}

TEST_F(BrushDesign, TheBitmapPageTakesTheEditedPictureAndTheTileMode) {
  TvgBrush& brush = *Box().GetFill();
  brush.SetStyle(vgBrushBitmap);
  window->SetComp(&Box());
  int asked = 0;
  // The hook counts its calls, sizes the bitmap it gets to 4x3, and returns true only on the first
  // call.
  SetBrushBitmapEditor([&](TvgBitmap& bitmap) {
    ++asked;
    bitmap.SetSize(4, 3);
    return asked == 1;
  });
  window->btnSelectBitmapClick(nullptr);
  EXPECT_EQ(brush.GetBitmap()->GetBitmap()->GetWidth(), 4);
  // The page's preview image takes the new height of 3.
  EXPECT_EQ(Part<TvgImage>(*window, u"bitmapImage").GetBitmap()->GetHeight(), 3);
  window->btnSelectBitmapClick(nullptr);
  EXPECT_EQ(brush.GetBitmap()->GetBitmap()->GetWidth(), 4) << "a cancelled edit changes nothing";
  // Choosing a tile mode in the popup sets the brush's wrap mode.
  Part<TvgPopupBox>(*window, u"tileModeList").SetItemIndex(vgWrapTileOriginal);
  EXPECT_EQ(brush.GetBitmap()->GetWrapMode(), vgWrapTileOriginal);
  // Without a hook, "Select..." opens the bitmap editor; closing it changes nothing.
  SetBrushBitmapEditor({});
  bool editorOpened = false;
  WhenIdle([&] {
    editorOpened = dynamic_cast<TvgBitmapEditor*>(App.ModalForm()) != nullptr;
    App.ModalForm()->Close();
  });
  window->btnSelectBitmapClick(nullptr);
  EXPECT_TRUE(editorOpened);
  EXPECT_EQ(brush.GetBitmap()->GetBitmap()->GetWidth(), 4);
}

TEST_F(BrushDesign, TheGradientDialogShowsOnlyItsTabAndCancelLeavesTheGradient) {
  TvgGradient gradient;
  // Cancel comes first, then OK. With angle 0, OK moves the stop to (1, 0.5).
  for (const bool confirm : { false, true }) {
    bool onlyGradient = false, listHidden = false, noMakeResource = false;
    // The idle callback records what the modal dialog shows: only the gradient tab, no brush list
    // and no make-resource row.
    WhenIdle([&] {
      TvgBrushDesign& shown = Modal();
      onlyGradient = ShownTab(shown) == u"tabGradient" && !Part<TvgTabItem>(shown, u"tabSolid").GetVisible() &&
                     !Part<TvgTabItem>(shown, u"tabNone").GetVisible();
      listHidden = !Part<TvgListBox>(shown, u"brushList").GetVisible();
      noMakeResource = !Part<TvgVisualObject>(shown, u"makeResLayout").GetVisible();
      Part<TvgAngleButton>(shown, u"gradAngle").SetValue(0);
      Click(shown, confirm ? u"btnOK" : u"btnCancel");
    });
    EXPECT_EQ(ShowGradientDialog(gradient), confirm);
    EXPECT_TRUE(onlyGradient);
    EXPECT_TRUE(listHidden);
    EXPECT_TRUE(noMakeResource);
    // After Cancel, the stop keeps its y of 1.
    if (!confirm) EXPECT_EQ(gradient.GetStopPosition()->GetY(), 1) << "Cancel leaves the gradient";
  }
  EXPECT_NEAR(gradient.GetStopPosition()->GetY(), 0.5, 1e-5);
  EXPECT_NEAR(gradient.GetStopPosition()->GetX(), 1, 1e-5);
}

TEST_F(BrushDesign, TheDialogEditsCopiesOfAComponentsBrushesAndAppliesThemOnOk) {
  TvgBrushDialog dialog(nullptr);
  dialog.SetComponent(&Box());
  for (const bool confirm : { false, true }) {
    bool editsACopy = false;
    WhenIdle([&] {
      TvgBrushDesign& shown = Modal();
      auto& list = Part<TvgListBox>(shown, u"brushList");
      // Index 1 then index 0 selects the fill's copy. The check requires a brush that is not Box's
      // own fill.
      list.SetItemIndex(1);
      list.SetItemIndex(0);
      editsACopy = shown.GetBrush() && shown.GetBrush() != Box().GetFill();
      Type(shown, u"textSolidHex", u"#FF123456");
      Click(shown, confirm ? u"btnOK" : u"btnCancel");
    });
    EXPECT_EQ(dialog.Execute(), confirm);
    EXPECT_TRUE(editsACopy);
    // Cancel keeps kHost's colour, 0xFF0000FF; OK applies the typed one.
    EXPECT_EQ(Box().GetFill()->GetSolidColor(), confirm ? 0xFF123456u : 0xFF0000FFu);
    EXPECT_EQ(Box().GetFill()->GetStyle(), vgBrushSolid) << "opening the dialog sets no style from no tab";
  }
}

TEST_F(BrushDesign, TheColourDialogGivesTheColourTextOnlyOnOk) {
  // OK comes first, then Cancel. Only OK returns the typed text; Cancel returns nullopt.
  for (const bool confirm : { true, false }) {
    WhenIdle([&] {
      Type(Modal(), u"textSolidHex", u"#FFABCDEF");
      Click(Modal(), confirm ? u"btnOK" : u"btnCancel");
    });
    const std::optional<UnicodeString> chosen = ShowColorDialog(u"#FF000000");
    EXPECT_EQ(chosen.has_value(), confirm);
    if (chosen) EXPECT_EQ(*chosen, u"#FFABCDEF");
  }
}

TEST_F(BrushDesign, AColourButtonPicksInTheBrushDialogOrTheStandardOne) {
  TvgColorButton button(nullptr);
  WhenIdle([&] {
    // By default a click opens the brush dialog modally, and the colour typed there is applied on
    // OK.
    Type(Modal(), u"textSolidHex", u"#FF00AA00");
    Click(Modal(), u"btnOK");
  });
  button.Click();
  EXPECT_EQ(button.GetColor(), u"#FF00AA00");
  button.SetUseStandardDialog(true);
  // With the standard dialog, the fake answers 0x00112233. Its top byte is 00, yet the button
  // shows FF there.
  fakes.colorAnswers.push_back(0x00112233);
  button.Click();
  EXPECT_EQ(fakes.colorAsked, 1);
  EXPECT_EQ(button.GetColor(), u"#FF112233");
}

}  // namespace
}  // namespace scene
