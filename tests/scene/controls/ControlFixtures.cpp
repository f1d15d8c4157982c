/*
 * Provides the shared test fixtures for the control tests. StartControlTests starts the fonts and
 * the toolkit once per process. ControlScene builds a form, a style sheet and a 400 x 300 scene
 * with a root layout, and offers placement, mouse and key helpers that pump after each step.
 * TEventLog records "Name.event" lines and can free senders from inside their own handlers, and
 * TTestForm counts close queries and frees one chosen component. The sheet holds one minimal style
 * per control, so a test can see exactly which parts a control changes.
 */
#include "tests/scene/controls/ControlFixtures.h"

#include <mutex>

#include "platform/base/UnicodeText.h"
#include "scene/controls/TvgMenuItem.h"
#include "scene/controls/TvgPopupMenu.h"
#include "scene/core/TvgWideStringList.h"
#include "scene/toolkit/Toolkit.h"
#include "tests/support/PrivateFonts.h"

namespace scene::testing {

namespace {

// One small style per control: layouts and rectangles with the parts each
// control drives, so tests see exactly what a control does to its parts.
const char16_t* const kTestSheet =
    u"object TvgLayout\r\n"
    // Indicator room: 200 wide bar - 2 x 1 track margin - 2 x 2 padding = 194.
    u"  object TvgLayout\r\n"
    u"    ResourceName = 'progressbarstyle'\r\n"
    u"    object TvgRectangle\r\n"
    u"      ResourceName = 'htrack'\r\n"
    u"      HitTest = False\r\n"
    u"      Align = vaClient\r\n"
    u"      Margins.Rect = '(1,1,1,1)'\r\n"
    u"      object TvgRectangle\r\n"
    u"        ResourceName = 'hindicator'\r\n"
    u"        HitTest = False\r\n"
    u"        Align = vaLeft\r\n"
    u"        Padding.Rect = '(2,2,2,2)'\r\n"
    u"      end\r\n"
    u"    end\r\n"
    u"    object TvgRectangle\r\n"
    u"      ResourceName = 'vtrack'\r\n"
    u"      HitTest = False\r\n"
    u"      Align = vaClient\r\n"
    u"      object TvgRectangle\r\n"
    u"        ResourceName = 'vindicator'\r\n"
    u"        HitTest = False\r\n"
    u"        Align = vaBottom\r\n"
    u"      end\r\n"
    u"    end\r\n"
    u"  end\r\n"
    u"  object TvgRectangle\r\n"
    u"    ResourceName = 'buttonstyle'\r\n"
    u"    HitTest = False\r\n"
    u"    object TvgText\r\n"
    u"      ResourceName = 'text'\r\n"
    u"      Align = vaClient\r\n"
    u"      HitTest = False\r\n"
    u"    end\r\n"
    u"  end\r\n"
    u"  object TvgLayout\r\n"
    u"    ResourceName = 'cornerbuttonstyle'\r\n"
    u"    object TvgRectangle\r\n"
    u"      ResourceName = 'Background'\r\n"
    u"      HitTest = False\r\n"
    u"      Align = vaClient\r\n"
    u"    end\r\n"
    u"  end\r\n"
    u"  object TvgRectangle\r\n"
    u"    ResourceName = 'speedbuttonstyle'\r\n"
    u"    HitTest = False\r\n"
    u"  end\r\n"
    u"  object TvgRectangle\r\n"
    u"    ResourceName = 'closebuttonstyle'\r\n"
    u"    HitTest = False\r\n"
    u"  end\r\n"
    u"  object TvgLayout\r\n"
    u"    ResourceName = 'checkboxstyle'\r\n"
    u"    object TvgRectangle\r\n"
    u"      ResourceName = 'background'\r\n"
    u"      HitTest = False\r\n"
    u"      Align = vaLeft\r\n"
    u"      Width = 15\r\n"
    u"    end\r\n"
    u"    object TvgText\r\n"
    u"      ResourceName = 'text'\r\n"
    u"      Align = vaClient\r\n"
    u"      HitTest = False\r\n"
    u"    end\r\n"
    u"  end\r\n"
    u"  object TvgLayout\r\n"
    u"    ResourceName = 'pathcheckboxstyle'\r\n"
    u"    object TvgPath\r\n"
    u"      ResourceName = 'checkmark'\r\n"
    u"      HitTest = False\r\n"
    u"      Align = vaLeft\r\n"
    u"      Width = 15\r\n"
    u"    end\r\n"
    u"  end\r\n"
    u"  object TvgLayout\r\n"
    u"    ResourceName = 'radiobuttonstyle'\r\n"
    u"    object TvgText\r\n"
    u"      ResourceName = 'text'\r\n"
    u"      Align = vaClient\r\n"
    u"      HitTest = False\r\n"
    u"    end\r\n"
    u"  end\r\n"
    u"  object TvgLayout\r\n"
    u"    ResourceName = 'labelstyle'\r\n"
    u"    object TvgText\r\n"
    u"      ResourceName = 'text'\r\n"
    u"      HitTest = False\r\n"
    u"      Align = vaClient\r\n"
    u"    end\r\n"
    u"  end\r\n"
    // A style that is itself the caption.
    u"  object TvgText\r\n"
    u"    ResourceName = 'valuelabelstyle'\r\n"
    u"    HitTest = False\r\n"
    u"  end\r\n"
    u"  object TvgLayout\r\n"
    u"    ResourceName = 'statusbarstyle'\r\n"
    u"    object TvgSizeGrip\r\n"
    u"      ResourceName = 'sizegrip'\r\n"
    u"      Align = vaRight\r\n"
    u"      Width = 16\r\n"
    u"      HitTest = False\r\n"
    u"    end\r\n"
    u"  end\r\n"
    u"  object TvgRectangle\r\n"
    u"    ResourceName = 'trackbarstyle'\r\n"
    u"    HitTest = False\r\n"
    u"    object TvgThumb\r\n"
    u"      ResourceName = 'thumb'\r\n"
    u"    end\r\n"
    u"  end\r\n"
    u"  object TvgRectangle\r\n"
    u"    ResourceName = 'trackstyle'\r\n"
    u"    HitTest = False\r\n"
    u"    object TvgThumb\r\n"
    u"      ResourceName = 'thumb'\r\n"
    u"    end\r\n"
    u"  end\r\n"
    // Step buttons 20 wide at both ends of a horizontal bar, the track between.
    u"  object TvgLayout\r\n"
    u"    ResourceName = 'scrollbarstyle'\r\n"
    u"    object TvgSpeedButton\r\n"
    u"      ResourceName = 'leftbutton'\r\n"
    u"      Align = vaLeft\r\n"
    u"      Width = 20\r\n"
    u"    end\r\n"
    u"    object TvgSpeedButton\r\n"
    u"      ResourceName = 'rightbutton'\r\n"
    u"      Align = vaRight\r\n"
    u"      Width = 20\r\n"
    u"    end\r\n"
    u"    object TvgTrack\r\n"
    u"      ResourceName = 'htrack'\r\n"
    u"      Align = vaClient\r\n"
    u"    end\r\n"
    u"    object TvgSpeedButton\r\n"
    u"      ResourceName = 'topbutton'\r\n"
    u"      Align = vaTop\r\n"
    u"      Height = 20\r\n"
    u"    end\r\n"
    u"    object TvgSpeedButton\r\n"
    u"      ResourceName = 'bottombutton'\r\n"
    u"      Align = vaBottom\r\n"
    u"      Height = 20\r\n"
    u"    end\r\n"
    u"    object TvgTrack\r\n"
    u"      ResourceName = 'vtrack'\r\n"
    u"      Orientation = vgVertical\r\n"
    u"      Align = vaClient\r\n"
    u"    end\r\n"
    u"  end\r\n"
    u"end\r\n";

}  // namespace

// Safe to call from every test: call_once runs the setup a single time, and later calls return at
// once.
void StartControlTests() {
  static std::once_flag started;
  std::call_once(started, [] {
    // The private fonts are made available before the toolkit starts.
    testing_support::UsePrivateFonts();
    StartToolkit();
  });
}

// ---- test form ----

void TTestForm::CloseQuery() {
  // Counts every close query; the component is freed at most once.
  ++CloseQueries;
  if (TComponent* doomed = FreeOnClose) {
    // The pointer is cleared before Free, so a later close query, or one raised while the
    // component is being freed, finds nothing to free twice.
    FreeOnClose = nullptr;
    doomed->Free();
  }
}

// ---- event log ----

void TEventLog::Add(TObject* sender, const char* what) {
  // A sender that is not a TComponent is logged as "?", so a log line reads, for example,
  // "ok.Click" or "?.Click".
  auto* component = dynamic_cast<TComponent*>(sender);
  m_lines.push_back((component ? platform::Utf16ToUtf8(component->GetName()) : std::string("?")) + "." + what);
}

void TEventLog::FreeSender(TObject* sender) {
  // Logs before freeing, because the name can no longer be read once the component is gone.
  Add(sender, "Free");
  // The sender must be a TComponent, because the cast is not checked.
  static_cast<TComponent*>(sender)->Free();
}

void TEventLog::FreeOnKey(uint16_t&, char16_t&, TShiftState) {
  // Does nothing when no key victim is set.
  if (m_keyVictim) FreeSender(m_keyVictim.Get());
}

// Matches the mouse-event signature, so it can be hooked straight onto a mouse handler.
void TEventLog::FreeSenderOnMouse(TObject* sender, TMouseButton, TShiftState, float, float) { FreeSender(sender); }

std::string TEventLog::Take() {
  std::string all;
  // Joins the lines with single spaces, so lines "a.Click" and "b.Free" give "a.Click b.Free", and
  // an empty log gives "".
  for (const std::string& line : m_lines) all += (all.empty() ? "" : " ") + line;
  // Clearing after the join means each call returns only the events since the previous Take.
  m_lines.clear();
  return all;
}

// ---- scene ----

ControlScene::ControlScene(std::u16string_view moreStyles) {
  // The classes must be registered before the sheet text is parsed, because the text names them.
  StartControlTests();
  Form = new TTestForm();
  Sheet = new TvgResources(Form);
  // The further styles join the sheet's root object, before its last "end".
  std::u16string sheet = kTestSheet;
  // rfind finds the root object's own closing "end", the last one, so the extra styles become
  // siblings of the built-in ones. An empty argument leaves the sheet unchanged.
  sheet.insert(sheet.rfind(u"end\r\n"), moreStyles);
  TvgWideStringList lines;
  lines.SetTextStr(sheet);
  Sheet->SetResource(&lines);
  Scene = new TvgScene(Form);
  Scene->SetBounds(0, 0, 400, 300);
  // The style sheet is attached before the handle is created and the scene shown.
  Scene->SetStyle(Sheet);
  Scene->CreateHandle(System);
  Scene->Show();
  // Controls placed by tests go under this layout, which covers the whole 400 x 300 scene.
  Root = new TvgLayout(nullptr);
  Root->SetBounds(0, 0, 400, 300);
  Scene->AddObject(Root);
  Pump();
}

// The sheet and the scene were created with Form as their owner, and only Form is deleted here.
ControlScene::~ControlScene() { delete Form; }

// Names the control from ASCII, so it shows under that name in the event log, then pumps so the
// control is laid out before the test goes on.
void ControlScene::Place(TvgVisualObject* control, float x, float y, float width, float height, const char* name) {
  control->SetName(platform::FromAscii(name));
  control->SetBounds(x, y, width, height);
  Root->AddObject(control);
  Pump();
}

// Far enough from the last press that it never makes a double click.
void ControlScene::Click(float x, float y) {
  System.Advance(1000);
  // Hovers first, then presses and releases at the same point.
  Hover(x, y);
  Press(x, y);
  Release(x, y);
}

// A press followed at once by a release, with no time advanced in between.
void ControlScene::Key(uint16_t key) {
  System.PressKey(key);
  System.ReleaseKey(key);
}

// The sheet names the toolkit's classes: they are registered first.
TDefaultStyles::TDefaultStyles() {
  StartControlTests();
  LoadDefaultStyles();
}

// Lists the display captions of the enabled items in menu order, joined by ", ", for example "Cut,
// Paste"; a menu with none enabled gives "".
std::string EnabledItems(TvgPopupMenu& menu) {
  std::string names;
  for (int i = 0; i < menu.GetItems()->GetCount(); ++i) {
    const TvgMenuItem& item = *menu.GetItems()->GetItem(i);
    if (item.GetEnabled()) names += (names.empty() ? "" : ", ") + Utf8(item.GetDisplayCaption());
  }
  return names;
}

}  // namespace scene::testing
