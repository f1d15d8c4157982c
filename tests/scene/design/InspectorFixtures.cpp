/*
 * These are the test doubles behind the inspector tests. Registration adds the test enum and
 * classes to the class registry once per process, so their published properties and the
 * PingHandler method can be found by name. The designer hands out handlers bound to its own
 * THandlerForm and names only those. The edit windows change the copy they are given and then
 * report Accept. InspectorScene registers the classes before it creates Thing and pumps after it
 * selects Thing, so the rows exist before a test looks them up by a dotted path.
 */
#include "tests/scene/design/InspectorFixtures.h"

#include <mutex>

#include "platform/base/UnicodeText.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgLabel.h"
#include "scene/controls/TvgMemo.h"
#include "scene/controls/TvgPopupBox.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/design/DesignClasses.h"
#include "scene/forms/TForm.h"
#include "tests/scene/controls/ContainerStyles.h"

namespace scene::testing {

// ---- test classes ----

TInspected::TInspected(TComponent* owner) : TvgObject(owner) {}

// The write is logged before it is stored, as in the inline setters. The UTF-16 value is converted
// so that Writes holds "Caption=..." in UTF-8.
void TInspected::SetCaption(const UnicodeString& value) {
  Log("Caption", platform::Utf16ToUtf8(value));
  m_caption = value;
}

void RegisterInspectorTestClasses() {
  // std::call_once lets every InspectorScene, and any other caller, ask for registration without
  // registering the classes twice.
  static std::once_flag registered;
  std::call_once(registered, [] {
    StartControlTests();
    RegisterFormClasses();
    RegisterDesignClasses();
    TClassRegistry& r = Classes();
    // The value names are given in the order the enum declares them.
    r.Enum<TShade>(u"TShade", { u"shLight", u"shDark", u"shDeep" });
    r.Class<TInspectedValue, TPersistent>(u"TInspectedValue")
        .Prop(u"Depth", &TInspectedValue::GetDepth, &TInspectedValue::SetDepth)
        .Prop(u"Width", &TInspectedValue::GetWidth, &TInspectedValue::SetWidth)
        .Prop(u"OnChange", &TInspectedValue::GetOnChange, &TInspectedValue::SetOnChange);
    using T = TInspected;
    // Area is registered with a getter only, so the inspector sees it as read-only; its value is
    // Width squared, e.g. 100 for the default 10.
    r.Class<T, TvgObject>(u"TInspected")
        .Prop(u"Count", &T::GetCount, &T::SetCount)
        .Prop(u"Width", &T::GetWidth, &T::SetWidth)
        .Prop(u"Area", &T::GetArea)
        .Prop(u"Ratio", &T::GetRatio, &T::SetRatio)
        .Prop(u"Scale", &T::GetScale, &T::SetScale)
        .Prop(u"Caption", &T::GetCaption, &T::SetCaption)
        .Prop(u"Enabled", &T::GetEnabled, &T::SetEnabled)
        .Prop(u"Shade", &T::GetShade, &T::SetShade)
        .Prop(u"Shades", &T::GetShades, &T::SetShades)
        .Prop(u"Letter", &T::GetLetter, &T::SetLetter)
        .Prop(u"Big", &T::GetBig, &T::SetBig)
        .Prop(u"Fill", &T::GetFill, &T::SetFill)
        .Prop(u"Font", &T::GetFont, &T::SetFont)
        .Prop(u"Gradient", &T::GetGradient, &T::SetGradient)
        .Prop(u"Picture", &T::GetPicture, &T::SetPicture)
        .Prop(u"Outline", &T::GetOutline, &T::SetOutline)
        .Prop(u"Value", &T::GetValue, &T::SetValue)
        .Prop(u"Buddy", &T::GetBuddy, &T::SetBuddy)
        .Prop(u"OnPing", &T::GetOnPing, &T::SetOnPing);
    r.Class<TLinked, TComponent>(u"TLinked")
        .Prop(u"Partner", &TLinked::GetPartner, &TLinked::SetPartner)
        .Prop(u"Value", &TLinked::GetValue, &TLinked::SetValue);
    // PingHandler is published by name so that AddMethod and GetMethodName can find it through the
    // registry.
    r.Class<THandlerForm, TComponent>(u"THandlerForm").Handler<&THandlerForm::PingHandler>(u"PingHandler");
  });
}

// ---- designer ----

TRecordingDesigner::TRecordingDesigner() { vgDesigner = this; }

TRecordingDesigner::~TRecordingDesigner() = default;

// A known name gives a method bound to this designer's Form, e.g. "PingHandler", which counts
// Pings when called. An unknown name gives an empty TMethod.
TMethod TRecordingDesigner::AddMethod(const UnicodeString& name) {
  const TMethodInfo* handler = Classes().Of<THandlerForm>().FindMethod(name);
  return handler ? TMethod { &Form, handler->Code } : TMethod {};
}

UnicodeString TRecordingDesigner::GetMethodName(const TMethod& method) {
  // A method bound to any object other than Form, or code that is not a published handler, gets an
  // empty name.
  const TMethodInfo* handler = method.Data == &Form ? Classes().Of<THandlerForm>().FindMethod(method.Code) : nullptr;
  return handler ? handler->Name : UnicodeString();
}

// ---- design windows ----

bool TFakeEditWindows::Close(const char* name) {
  // Each edit has already changed its copy before Close runs, so Accept decides only what the
  // caller is told.
  Calls.push_back(name);
  // FreeWhileOpen is cleared before Free, so only the first window closed afterwards frees the
  // component.
  if (TComponent* doomed = FreeWhileOpen) {
    FreeWhileOpen = nullptr;
    doomed->Free();
  }
  return Accept;
}

// EditBrush has no result to report; it stores the brush and component for the test to check
// instead of changing them.
void TFakeEditWindows::EditBrush(TvgBrush& brush, TComponent* component) {
  Calls.push_back("Brush");
  EditedBrush = &brush;
  BrushComponent = component;
}

bool TFakeEditWindows::EditGradient(TvgGradient& gradient) {
  gradient.SetStyle(vgRadialGradient);
  return Close("Gradient");
}

bool TFakeEditWindows::EditBitmap(TvgBitmap& bitmap) {
  bitmap.SetSize(5, 6);
  return Close("Bitmap");
}

bool TFakeEditWindows::EditPathData(TvgPathData& path) {
  path.SetPathString("M 0 0 L 10 10");
  return Close("Path");
}

bool TFakeEditWindows::EditFont(TvgFont& font) {
  font.SetSize(30);
  return Close("Font");
}

// ---- scene ----

namespace {

// The tree view's styles, and a text box and a popup box that show their text.
std::u16string InspectorStyles() {
  // The added styles are streamed object text with CRLF line ends: a text box style whose content
  // fills it, and a popup box style whose text part shows its value. Neither takes mouse hits.
  return std::u16string(kContainerStyles) +
         u"  object TvgLayout\r\n"
         u"    ResourceName = 'textboxstyle'\r\n"
         u"    object TvgContent\r\n"
         u"      ResourceName = 'content'\r\n"
         u"      Align = vaClient\r\n"
         u"      HitTest = False\r\n"
         u"    end\r\n"
         u"  end\r\n"
         u"  object TvgRectangle\r\n"
         u"    ResourceName = 'popupboxstyle'\r\n"
         u"    HitTest = False\r\n"
         u"    object TvgText\r\n"
         u"      ResourceName = 'text'\r\n"
         u"      Align = vaClient\r\n"
         u"      HitTest = False\r\n"
         u"    end\r\n"
         u"  end\r\n";
}

}  // namespace

// Registration must come before the inspector reads TInspected's published properties. The pump
// lets the rows for the selected object be built.
InspectorScene::InspectorScene() : ControlScene(InspectorStyles()) {
  RegisterInspectorTestClasses();
  Thing = new TInspected(Form);
  Thing->SetName(u"Thing");
  Inspector = Add<TvgInspector>(0, 0, 300, 300, "Inspector");
  Inspector->SetSelectedObject(Thing);
  Pump();
}

// Row walks the path one dot-separated name at a time. Each name must exactly equal the text of a
// child of the previous match, or of a top-level row for the first name. For "Fill.Color", the
// top-level "Fill" row is found, then its "Color" child. A missing name, or an empty one after a
// trailing dot, returns nullptr unless a row has empty text.
TvgTreeViewItem* InspectorScene::Row(const std::string& path) {
  TvgTreeViewItem* found = nullptr;
  size_t start = 0;
  while (start <= path.size()) {
    // With no further dot, find returns npos and min clamps it to the path's end, so the last name
    // runs to the end. The loop stops once start passes the end.
    const size_t dot = std::min(path.find('.', start), path.size());
    const UnicodeString name = platform::Utf8ToUtf16(path.substr(start, dot - start));
    const int count = found ? found->GetCount() : Inspector->GetCount();
    TvgTreeViewItem* next = nullptr;
    for (int i = 0; i < count && !next; ++i) {
      TvgTreeViewItem* row = found ? found->GetItem(i) : Inspector->GetItem(i);
      if (row->GetText() == name) next = row;
    }
    if (!next) return nullptr;
    found = next;
    start = dot + 1;
  }
  return found;
}

std::string InspectorScene::LabelOf(const std::string& path) {
  TvgLabel* label = TvgInspector::ValueLabelOf(Row(path));
  // "<no label>" stands in when ValueLabelOf yields none, so the mismatch shows in an assertion
  // message instead of failing on a null label.
  return label ? platform::Utf16ToUtf8(label->GetText()) : "<no label>";
}

std::vector<std::string> InspectorScene::Names(TvgTreeViewItem* parent) {
  std::vector<std::string> names;
  // A null parent means the top level, as in Row.
  const int count = parent ? parent->GetCount() : Inspector->GetCount();
  for (int i = 0; i < count; ++i)
    names.push_back(platform::Utf16ToUtf8((parent ? parent->GetItem(i) : Inspector->GetItem(i))->GetText()));
  return names;
}

std::string InspectorScene::SelectedName() {
  TvgTreeViewItem* row = Inspector->GetSelected();
  return row ? platform::Utf16ToUtf8(row->GetText()) : "none";
}

std::string InspectorScene::ShownEditor() {
  int shown = 0;
  std::string name = "none";
  const auto note = [&](TvgVisualObject* editor, const char* what) {
    // The comma expression both counts a visible editor and remembers its name; the last visible
    // one wins.
    if (editor->GetVisible()) ++shown, name = what;
  };
  note(Inspector->GetTextBoxEditor(), "text");
  note(Inspector->GetPopupBoxEditor(), "names");
  note(Inspector->GetButtonEditor(), "button");
  note(Inspector->GetMemoEditor(), "lines");
  // Two or more visible editors report "several", so a test catches editors left showing beside
  // the new one.
  return shown > 1 ? "several" : name;
}

void InspectorScene::Select(const std::string& path) {
  Inspector->SetSelected(Row(path));
  Pump();
}

// Only the text is set; nothing here commits it, so a test must commit the edit separately.
void InspectorScene::Type(const std::u16string& text) { Inspector->GetTextBoxEditor()->SetText(text); }

}  // namespace scene::testing
