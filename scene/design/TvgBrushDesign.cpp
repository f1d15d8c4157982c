/*
 * Runs the brush design window, with a shared instance reached through SelectInDesign. SetComp
 * lists a component's brush properties as rows, and SetBrush fills the tab for the brush's style.
 * The change handlers write the user's edits into the edited brush, and Edited then repaints the
 * component and tells the designer. TQuiet raises m_quiet around each programmatic fill, and each
 * change handler returns at once while it is set, so filling controls never writes back into the
 * brush. Resource rows list the scene's stored TvgBrushObject holders whose brushes do not lead
 * back to the edited brush.
 */
#include "scene/design/TvgBrushDesign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/base/Numbers.h"
#include "scene/controls/TvgAngleButton.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgColorBox.h"
#include "scene/controls/TvgColorPicker.h"
#include "scene/controls/TvgColorQuad.h"
#include "scene/controls/TvgGradientEdit.h"
#include "scene/controls/TvgLabel.h"
#include "scene/controls/TvgListBox.h"
#include "scene/controls/TvgNumberBox.h"
#include "scene/controls/TvgPopupBox.h"
#include "scene/controls/TvgTabControl.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/IvgScene.h"
#include "scene/design/DesignDialogs.h"
#include "scene/design/DesignLayouts.h"
#include "scene/design/DesignPart.h"
#include "scene/design/TvgBitmapEditor.h"
#include "scene/shapes/TvgImage.h"
#include "scene/shapes/TvgRectangle.h"
#include "scene/shapes/TvgText.h"
#include "scene/styles/TvgBrushObject.h"
#include "scene/visual/TvgDesigner.h"
#include "scene/visual/TvgScene.h"

namespace scene {

namespace {

// Height of each row in both lists; the brush list grows by this much per row.
constexpr float kBrushItemHeight = 23;
// Longest resource chain LinksBack follows.
constexpr int kMaxLinkDepth = 32;

// Hook set by SetBrushBitmapEditor; while it is empty, the built-in editor runs.
TvgBitmapEditorHook& BitmapEditor() {
  static TvgBitmapEditorHook editor;
  return editor;
}

// The shared window that SelectInDesign reuses; its destructor and FormClose clear it.
TWeakRef<TvgBrushDesign>& DesignWindow() {
  static TWeakRef<TvgBrushDesign> window;
  return window;
}

// The bitmap editor on the picture; it asks the design dialogs for files itself.
bool EditInBitmapEditor(TvgBitmap& bitmap) {
  std::unique_ptr<TvgBitmapEditor> editor = TvgBitmapEditor::Create();
  editor->AssignFromBitmap(bitmap);
  // On anything but OK the bitmap is left as it was.
  if (editor->ShowModal() != mrOk) return false;
  editor->AssignToBitmap(&bitmap);
  return true;
}

// Needs a letter or underscore first, then letters, digits or underscores, ASCII only: "Brush1"
// and "_x" pass, while "1Brush" and an empty name fail.
bool IsIdentifier(std::u16string_view name) {
  const auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
  if (name.empty() || !letter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [&](char16_t c) { return letter(c) || (c >= u'0' && c <= u'9'); });
}

// A stream names components by identifiers, one name once per owner: any
// other name would make the saved scene unreadable.
void CheckNewComponentName(const TComponent* owner, const UnicodeString& name) {
  if (!IsIdentifier(name))
    throw platform::Exception("\"" + platform::Utf16ToUtf8(name) + "\" is not a valid component name");
  // A null owner, as for a scene without one, leaves only the identifier rule.
  if (owner && owner->FindComponent(name))
    throw platform::Exception("a component named \"" + platform::Utf16ToUtf8(name) + "\" already exists");
}

// Truncates, then clamps to 0..255: 12.7 gives 12, 300 gives 255 and -3 gives 0.
uint8_t Channel(float value) { return uint8_t(std::clamp(std::trunc(value), 0.0f, 255.0f)); }

// Packs the channels as ARGB: a 255, r 16, g 32 and b 48 give 0xFF102030.
TvgColor ColorOfBoxes(float a, float r, float g, float b) {
  return TvgColor(Channel(a)) << 24 | TvgColor(Channel(r)) << 16 | TvgColor(Channel(g)) << 8 | Channel(b);
}

UnicodeString ColorText(TvgColor color) { return platform::Utf8ToUtf16(vgColorToStr(color)); }

// The factor of one direction component for gradAngleChange.
float AngleFactor(float value) {
  if (value == 0) return 1;
  const float inverse = std::fabs(1 / value);
  return inverse <= 1.42f ? inverse : 1;
}

// Sets a flag for the lifetime of the guard, restoring the old value.
class TQuiet {
 public:
  // Restoring the old value lets nested guards, such as SelectTabQuietly's inside SetBrush's, keep
  // the flag raised until the outermost guard ends.
  explicit TQuiet(bool& flag) : m_flag(flag), m_old(flag) { flag = true; }
  ~TQuiet() { m_flag = m_old; }
  TQuiet(const TQuiet&) = delete;
  TQuiet& operator=(const TQuiet&) = delete;

 private:
  bool& m_flag;
  bool m_old;
};

}  // namespace

// Looks the dynamic type up in the registry and collects, in Properties order, each object
// property declared as TvgBrush whose value is one. A null or unregistered component gives an
// empty list.
TvgBrushDesign::TNamedBrushes BrushPropertiesOf(TPersistent* comp) {
  TvgBrushDesign::TNamedBrushes brushes;
  const TClassInfo* info = comp ? Classes().Find(typeid(*comp)) : nullptr;
  if (!info) return brushes;
  for (const TPropInfo* prop : info->Properties())
    if (prop->IsObject() && prop->ValueType() == typeid(TvgBrush))
      if (auto* brush = dynamic_cast<TvgBrush*>(prop->GetObject(*comp))) brushes.emplace_back(prop->Name(), brush);
  return brushes;
}

// An empty hook brings back the built-in editor.
void SetBrushBitmapEditor(TvgBitmapEditorHook editor) { BitmapEditor() = std::move(editor); }

TvgBrushDesign::TvgBrushDesign(TComponent* owner) : TForm(owner) {}

// Clears the shared reference only when it points at this window.
TvgBrushDesign::~TvgBrushDesign() {
  if (DesignWindow().Get() == this) DesignWindow() = nullptr;
}

template <class T>
T& TvgBrushDesign::Part(std::u16string_view name) const {
  return DesignPart<T>(*this, name);
}

// Without a scene, clicks in the brush list, the resource list and new resources are ignored.
IvgScene* TvgBrushDesign::Scene() const {
  if (auto* scene = dynamic_cast<TvgScene*>(m_comp)) return scene;
  if (auto* object = dynamic_cast<TvgObject*>(m_comp)) return object->GetScene();
  return nullptr;
}

TPersistent* TvgBrushDesign::GetComp() const { return m_comp; }

// ---- brush list ----

void TvgBrushDesign::ClearBrushList() {
  for (TListedBrush& listed : m_brushes)
    if (TvgListBoxItem* item = listed.item.Get()) item->Free();
  m_brushes.clear();
  Part<TvgListBox>(u"brushList").SetHeight(4);
}

TvgLabel* TvgBrushDesign::MakeListLabel(const UnicodeString& text) {
  auto* label = new TvgLabel(this);
  label->SetAlign(vaClient);
  label->SetHitTest(false);
  // The lists are dark: their names are drawn light, as HUD labels are.
  label->SetResource(u"hudlabelstyle");
  label->SetTextAlign(vgTextAlignNear);
  label->GetPadding()->SetRect({ 4, 0, 0, 0 });
  label->SetText(text);
  return label;
}

// Each row adds one row height to the list; m_brushes keeps rows and brushes at matching
// positions.
void TvgBrushDesign::AddBrushItem(const UnicodeString& name, TvgBrush* brush) {
  auto& list = Part<TvgListBox>(u"brushList");
  auto* item = new TvgListBoxItem(this);
  item->SetHeight(kBrushItemHeight);
  item->AddObject(MakeListLabel(name));
  list.AddObject(item);
  list.SetHeight(list.GetHeight() + kBrushItemHeight);
  m_brushes.push_back({ TWeakRef<TvgListBoxItem>(item), brush });
}

void TvgBrushDesign::SetComp(TPersistent* comp) { SetComp(comp, BrushPropertiesOf(comp)); }

// The free notification moves from the old component to the new one, so Notification can drop the
// pointers. The brush is cleared before the rows are rebuilt; then the first listed brush is shown
// and its row is marked quietly.
void TvgBrushDesign::SetComp(TPersistent* comp, const TNamedBrushes& brushes) {
  if (m_compAsComponent) RemoveFreeNotification(m_compAsComponent);
  m_comp = comp;
  m_compAsComponent = dynamic_cast<TComponent*>(comp);
  if (m_compAsComponent) FreeNotification(m_compAsComponent);
  SetBrush(nullptr);
  ClearBrushList();
  auto& list = Part<TvgListBox>(u"brushList");
  const bool listed = comp && !brushes.empty();
  if (listed) {
    for (const auto& [name, brush] : brushes) AddBrushItem(name, brush);
    SetBrush(brushes.front().second);
  }
  if (!m_brushes.empty()) {
    const TQuiet quiet(m_quiet);
    list.SetItemIndex(0);
  }
  // The window grows by the list's height, once: a window reused for
  // another component trades the old list's room for the new one's.
  const int growth = listed && list.GetVisible() ? int(platform::Round(list.GetHeight())) : 0;
  if (growth == m_listGrowth) return;
  // Example: a three-row list is 4 + 3 x 23 = 73 high; if the window is reused for a one-row
  // component (27 high), the client height changes by 27 - 73.
  SetClientHeight(GetClientHeight() - m_listGrowth + growth);
  m_listGrowth = growth;
  // A scene whose window already exists is resized to the new height at once.
  if (TvgScene* scene = GetScene(); scene && scene->HandleAllocated())
    scene->SetBounds(scene->GetLeft(), scene->GetTop(), scene->GetWidth(), GetClientHeight());
}

// Only the removal of the edited component counts: pointers into it are dropped, and both row
// lists are forgotten without freeing their items.
void TvgBrushDesign::Notification(TComponent* component, TOperation operation) {
  TForm::Notification(component, operation);
  if (operation != TOperation::opRemove || !component || component != m_compAsComponent) return;
  m_comp = nullptr;
  m_compAsComponent = nullptr;
  m_brush = nullptr;
  m_brushes.clear();
  m_resources.clear();
}

// ---- showing a brush ----

void TvgBrushDesign::SelectTabQuietly(int tabIndex) {
  const TQuiet quiet(m_quiet);
  auto& tabs = Part<TvgTabControl>(u"brushTabControl");
  auto* tab = tabIndex >= 0 && tabIndex < int(std::size(kBrushStyleTabs)) ? &Part<TvgTabItem>(kBrushStyleTabs[tabIndex])
                                                                          : nullptr;
  tabs.SetItemIndex(tab && tab->GetVisible() ? tab->GetTabIndex() : -1);
  Part<TvgButton>(u"btnMakeRes").SetVisible(tabIndex != vgBrushResource && tabIndex != vgBrushNone);
}

// 0x80FF4000 fills A 128, R 255, G 64 and B 0.
void TvgBrushDesign::ShowSolidColor(TvgColor color) {
  const TQuiet quiet(m_quiet);
  Part<TvgNumberBox>(u"textSolidR").SetValue(float((color >> 16) & 0xFF));
  Part<TvgNumberBox>(u"textSolidG").SetValue(float((color >> 8) & 0xFF));
  Part<TvgNumberBox>(u"textSolidB").SetValue(float(color & 0xFF));
  Part<TvgNumberBox>(u"textSolidA").SetValue(float(color >> 24));
  Part<TvgTextBox>(u"textSolidHex").SetText(ColorText(color));
}

// Gives the angle in degrees from start to stop, with y pointing down: a stop right of start gives
// 0, and dx 1 with dy -1 gives 45. A stop left of start shifts the result by -180. A vertical
// gradient, with dx 0, leaves the shown angle unchanged.
void TvgBrushDesign::ShowGradientAngle() {
  const TvgGradient& gradient = *m_brush->GetGradient();
  const float dx = gradient.GetStopPosition()->GetX() - gradient.GetStartPosition()->GetX();
  const float dy = gradient.GetStopPosition()->GetY() - gradient.GetStartPosition()->GetY();
  if (dx == 0) return;
  float degrees = -std::atan(dy / dx) * 180 / std::numbers::pi_v<float>;
  if (dx < 0) degrees -= 180;
  Part<TvgAngleButton>(u"gradAngle").SetValue(degrees);
  Part<TvgLabel>(u"gradAngleLabel")
      .SetText(platform::Utf8ToUtf16(std::to_string(int(Part<TvgAngleButton>(u"gradAngle").GetValue()))));
}

// A null brush only clears m_brush, and the controls keep what they show. Solid and gradient
// brushes load both the solid and the gradient controls before the tab is chosen. The brush's row,
// if listed, is marked last.
void TvgBrushDesign::SetBrush(TvgBrush* brush) {
  m_brush = brush;
  if (!brush) return;
  {
    const TQuiet quiet(m_quiet);
    switch (brush->GetStyle()) {
      case vgBrushNone: SelectTabQuietly(vgBrushNone); break;
      case vgBrushSolid:
      case vgBrushGradient:
        Part<TvgColorPicker>(u"solidPicker").SetColor(brush->GetSolidColor());
        ShowSolidColor(brush->GetSolidColor());
        Part<TvgGradientEdit>(u"gradEditor").SetGradient(brush->GetGradient());
        if (brush->GetStyle() == vgBrushSolid) {
          SelectTabQuietly(vgBrushSolid);
          break;
        }
        Part<TvgPopupBox>(u"gradKind").SetItemIndex(int(brush->GetGradient()->GetStyle()));
        ShowGradientAngle();
        Part<TvgAngleButton>(u"gradAngle").SetVisible(brush->GetGradient()->GetStyle() == vgLinearGradient);
        SelectTabQuietly(vgBrushGradient);
        break;
      case vgBrushBitmap:
        SelectTabQuietly(vgBrushBitmap);
        Part<TvgImage>(u"bitmapImage").GetBitmap()->Assign(brush->GetBitmap()->GetBitmap());
        Part<TvgImage>(u"bitmapImage").Repaint();
        Part<TvgPopupBox>(u"tileModeList").SetItemIndex(int(brush->GetBitmap()->GetWrapMode()));
        break;
      case vgBrushResource:
        SelectTabQuietly(vgBrushResource);
        rebuilResList();
        break;
      case vgBrushVisual: SelectTabQuietly(-1); break;
    }
  }
  // Only shown: writing the square's colour back would round the stop through HSL.
  if (brush->GetStyle() == vgBrushGradient) ShowGradientStop();
  auto& list = Part<TvgListBox>(u"brushList");
  const TQuiet quiet(m_quiet);
  for (size_t i = 0; i < m_brushes.size(); ++i)
    if (m_brushes[i].brush == brush) list.SetItemIndex(int(i));
}

// The designer hears of an edit only when m_reportsEdits is set, a designer exists and the scene
// has an owner; that owner is the form marked modified.
void TvgBrushDesign::Edited() {
  if (auto* visual = dynamic_cast<TvgVisualObject*>(m_comp)) visual->Repaint();
  if (!m_reportsEdits || !vgDesigner) return;
  IvgScene* scene = Scene();
  if (TComponent* form = scene ? scene->GetOwner() : nullptr) vgDesigner->Modified(form);
}

// ---- handlers ----

void TvgBrushDesign::FormCreate(TObject*) {}

// Only the shared window asks to be freed on close; any other keeps the action it was given.
void TvgBrushDesign::FormClose(TObject*, TCloseAction& action) {
  if (DesignWindow().Get() == this) {
    DesignWindow() = nullptr;
    action = caFree;
  }
}

// The sender is matched against the rows' items, and its row's brush becomes the edited one.
void TvgBrushDesign::brushListChange(TObject* sender) {
  if (m_quiet || !sender || !Scene() || !m_comp) return;
  for (const TListedBrush& listed : m_brushes)
    if (listed.item.Get() == sender) SetBrush(listed.brush);
}

// The selected tab maps back to a style by its place in kBrushStyleTabs, and a tab not found there
// changes nothing. Choosing gradient pushes the quad's colour into the current stop at once.
// Choosing resource or none rebuilds the resource list.
void TvgBrushDesign::brushTabControlChange(TObject*) {
  if (m_quiet || !m_brush) return;
  auto& tabs = Part<TvgTabControl>(u"brushTabControl");
  const TvgTabItem* selected = tabs.TabItem(tabs.GetItemIndex());
  int style = -1;
  for (int i = 0; i < int(std::size(kBrushStyleTabs)); ++i)
    if (selected == &Part<TvgTabItem>(kBrushStyleTabs[i])) style = i;
  if (style < 0) return;
  m_brush->SetStyle(TvgBrushStyle(style));
  if (style == vgBrushGradient) gradQuadChange(nullptr);
  const bool makeResource = style != vgBrushResource && style != vgBrushNone;
  Part<TvgButton>(u"btnMakeRes").SetVisible(makeResource);
  if (!makeResource) rebuilResList();
  Edited();
}

// RGB comes from the quad's hue, saturation and luminance, while the brush's alpha is kept. The
// quad's alpha is matched under the guard so this handler is not re-entered.
void TvgBrushDesign::solidQuadChange(TObject*) {
  if (m_quiet || !m_brush) return;
  auto& quad = Part<TvgColorQuad>(u"solidQuad");
  const TvgColor alpha = m_brush->GetSolidColor() & 0xFF000000;
  {
    const TQuiet quiet(m_quiet);
    quad.SetAlpha(float(alpha >> 24) / 255);
  }
  const TvgColor color = (HSLtoRGB(quad.GetHue(), quad.GetSat(), quad.GetLum()) & 0x00FFFFFF) | alpha;
  m_brush->SetSolidColor(color);
  ShowSolidColor(color);
  Edited();
}

// Reads all four boxes, not only R, and ColorOfBoxes truncates and clamps each one.
void TvgBrushDesign::textSolidRChange(TObject*) {
  if (m_quiet || !m_brush) return;
  const TvgColor color =
      ColorOfBoxes(Part<TvgNumberBox>(u"textSolidA").GetValue(), Part<TvgNumberBox>(u"textSolidR").GetValue(),
                   Part<TvgNumberBox>(u"textSolidG").GetValue(), Part<TvgNumberBox>(u"textSolidB").GetValue());
  m_brush->SetSolidColor(color);
  // The picker shows the colour; its HSL round trip must not alter what was typed.
  const TQuiet quiet(m_quiet);
  Part<TvgColorPicker>(u"solidPicker").SetColor(color);
  Part<TvgTextBox>(u"textSolidHex").SetText(ColorText(color));
  Edited();
}

// vgStrToColor's result is written as is; ShowSolidColor then rewrites every box, hex included, in
// ColorText's form.
void TvgBrushDesign::textSolidHexChange(TObject*) {
  if (m_quiet || !m_brush) return;
  const TvgColor color = vgStrToColor(Part<TvgTextBox>(u"textSolidHex").GetText());
  m_brush->SetSolidColor(color);
  {
    const TQuiet quiet(m_quiet);
    Part<TvgColorPicker>(u"solidPicker").SetColor(color);
  }
  ShowSolidColor(color);
  Edited();
}

TvgGradientPoint* TvgBrushDesign::CurrentStop() const {
  auto& editor = Part<TvgGradientEdit>(u"gradEditor");
  TvgGradientPoints& stops = *editor.GetGradient()->GetPoints();
  const int current = editor.GetCurrentPoint();
  // A gradient without stops has no stop to edit.
  return current >= 0 && current < stops.GetCount() ? stops.GetPoint(current) : nullptr;
}

// Only RGB comes from the quad, and the stop's alpha is kept. The editor's gradient is then handed
// to the brush.
void TvgBrushDesign::gradQuadChange(TObject*) {
  if (m_quiet || !m_brush) return;
  TvgGradientPoint* stop = CurrentStop();
  if (!stop) return;
  auto& editor = Part<TvgGradientEdit>(u"gradEditor");
  auto& quad = Part<TvgColorQuad>(u"gradQuad");
  stop->ColorValue =
      (HSLtoRGB(quad.GetHue(), quad.GetSat(), quad.GetLum()) & 0x00FFFFFF) | (stop->ColorValue & 0xFF000000);
  m_brush->SetGradient(editor.GetGradient());
  ShowGradientStop();
  Edited();
}

// Reads the colour gradColorRect shows, not the stop itself, and fills the stop boxes quietly.
void TvgBrushDesign::ShowGradientStop() {
  const TvgColor shown = Part<TvgColorBox>(u"gradColorRect").GetColor();
  const TQuiet quiet(m_quiet);
  Part<TvgNumberBox>(u"textGradR").SetValue(float((shown >> 16) & 0xFF));
  Part<TvgNumberBox>(u"textGradG").SetValue(float((shown >> 8) & 0xFF));
  Part<TvgNumberBox>(u"textGradB").SetValue(float(shown & 0xFF));
  Part<TvgNumberBox>(u"textGradA").SetValue(float(shown >> 24));
  Part<TvgTextBox>(u"textGradHex").SetText(ColorText(shown));
  Part<TvgGradientEdit>(u"gradEditor").Repaint();
}

// Unlike gradQuadChange, this changes only the editor's current stop; the brush is not set in this
// handler.
void TvgBrushDesign::textGradRChange(TObject*) {
  if (m_quiet || !m_brush) return;
  TvgGradientPoint* stop = CurrentStop();
  if (!stop) return;
  stop->ColorValue =
      ColorOfBoxes(Part<TvgNumberBox>(u"textGradA").GetValue(), Part<TvgNumberBox>(u"textGradR").GetValue(),
                   Part<TvgNumberBox>(u"textGradG").GetValue(), Part<TvgNumberBox>(u"textGradB").GetValue());
  Part<TvgGradientEdit>(u"gradEditor").UpdateGradient();
}

void TvgBrushDesign::textGradHexChange(TObject*) {
  if (m_quiet || !m_brush) return;
  TvgGradientPoint* stop = CurrentStop();
  if (!stop) return;
  stop->ColorValue = vgStrToColor(Part<TvgTextBox>(u"textGradHex").GetText());
  Part<TvgGradientEdit>(u"gradEditor").UpdateGradient();
}

// The brush takes the editor's gradient on each editor change.
void TvgBrushDesign::gradEditorChange(TObject*) {
  if (m_quiet || !m_brush) return;
  m_brush->SetGradient(Part<TvgGradientEdit>(u"gradEditor").GetGradient());
  Edited();
}

// The item index is the gradient style, and the angle button is shown only for linear gradients.
// The brush is not set here.
void TvgBrushDesign::gradKindChange(TObject*) {
  if (m_quiet || !m_brush) return;
  const int kind = Part<TvgPopupBox>(u"gradKind").GetItemIndex();
  if (kind < 0) return;
  auto& editor = Part<TvgGradientEdit>(u"gradEditor");
  editor.GetGradient()->SetStyle(TvgGradientStyle(kind));
  editor.UpdateGradient();
  Part<TvgAngleButton>(u"gradAngle").SetVisible(kind == vgLinearGradient);
}

// Places start and stop symmetrically about (0.5, 0.5), with y pointing down. At 0 degrees, c is 1
// and s is 0, so k = 0.5, start is (0, 0.5) and stop is (1, 0.5). At 45 degrees, c = s ≈ 0.707, so
// the factor is about 1.414, k is about 0.707, and the points run from about (0, 1) to (1, 0),
// corner to corner.
void TvgBrushDesign::gradAngleChange(TObject*) {
  if (m_quiet || !m_brush) return;
  const float value = Part<TvgAngleButton>(u"gradAngle").GetValue();
  const float radians = value * std::numbers::pi_v<float> / 180;
  const float c = std::cos(radians), s = std::sin(radians);
  const float k = 0.5f * std::max(AngleFactor(c), AngleFactor(s));
  auto& editor = Part<TvgGradientEdit>(u"gradEditor");
  editor.GetGradient()->GetStartPosition()->SetPoint({ 0.5f - c * k, 0.5f + s * k });
  editor.GetGradient()->GetStopPosition()->SetPoint({ 0.5f + c * k, 0.5f - s * k });
  editor.UpdateGradient();
  Part<TvgLabel>(u"gradAngleLabel").SetText(platform::Utf8ToUtf16(std::to_string(int(value))));
}

// The item index is the wrap mode; -1 changes nothing.
void TvgBrushDesign::tileModeListChange(TObject*) {
  if (m_quiet || !m_brush) return;
  const int mode = Part<TvgPopupBox>(u"tileModeList").GetItemIndex();
  if (mode < 0) return;
  m_brush->GetBitmap()->SetWrapMode(TvgWrapMode(mode));
  Edited();
}

// A copy of the shown image is edited, so a cancel changes neither the image nor the brush; a
// confirmed copy goes into both.
void TvgBrushDesign::btnSelectBitmapClick(TObject*) {
  if (!m_brush) return;
  const TWeakRef<TvgBrushDesign> self(this);
  auto& image = Part<TvgImage>(u"bitmapImage");
  TvgBitmap edited(1, 1);
  edited.Assign(image.GetBitmap());
  const bool confirmed = BitmapEditor() ? BitmapEditor()(edited) : EditInBitmapEditor(edited);
  // The window may have been closed while the editor ran.
  if (!confirmed || !self || !m_brush) return;
  image.GetBitmap()->Assign(&edited);
  m_brush->GetBitmap()->GetBitmap()->Assign(&edited);
  Edited();
  image.Repaint();
}

// ---- resources ----

bool TvgBrushDesign::LinksBack(TvgBrushObject& holder) const {
  const TvgBrush* brush = holder.GetBrush();
  for (int depth = 0; brush && depth < kMaxLinkDepth; ++depth) {
    if (brush == m_brush) return true;
    if (brush->GetStyle() != vgBrushResource) return false;
    brush = brush->GetResource()->GetBrush();
  }
  return brush != nullptr;  // a chain too long to follow is treated as a loop
}

// Frees the old rows, then collects brush holders depth first from the root, in tree order.
// Holders that lead back to the edited brush are left out.
void TvgBrushDesign::rebuilResList() {
  IvgScene* scene = Scene();
  TvgObject* root = scene ? scene->GetRoot() : nullptr;
  if (!root || !m_brush) return;
  auto& list = Part<TvgListBox>(u"resList");
  const TQuiet quiet(m_quiet);
  for (TListedResource& listed : m_resources)
    if (TvgListBoxItem* item = listed.item.Get()) item->Free();
  m_resources.clear();
  std::vector<TvgBrushObject*> holders;
  const std::function<void(TvgObject&)> collect = [&](TvgObject& object) {
    // Copies of styles that controls wear are not stored: a link to a brush
    // in one would be lost with the scene's file.
    if (!object.GetStored()) return;
    if (auto* holder = dynamic_cast<TvgBrushObject*>(&object)) holders.push_back(holder);
    for (int i = 0; i < object.GetChildrenCount(); ++i) collect(*object.GetChild(i));
  };
  collect(*root);
  // The holder the brush links to now; its row is marked below.
  const TvgObject* linked = m_brush->GetResource()->GetResource();
  for (TvgBrushObject* holder : holders) {
    if (LinksBack(*holder)) continue;
    auto* item = new TvgListBoxItem(this);
    item->SetHeight(kBrushItemHeight);
    item->AddObject(MakeListLabel(holder->GetResourceName()));
    // The swatch paints through a resource link to its holder, so it shows that holder's brush.
    auto* swatch = new TvgRectangle(this);
    swatch->SetAlign(vaLeft);
    swatch->SetHitTest(false);
    swatch->GetPadding()->SetRect({ 2, 2, 2, 2 });
    swatch->GetFill()->SetStyle(vgBrushResource);
    swatch->GetFill()->GetResource()->SetResource(holder);
    swatch->GetStroke()->SetSolidColor(0x80FFFFFF);
    item->AddObject(swatch);
    list.AddObject(item);
    m_resources.push_back({ TWeakRef<TvgListBoxItem>(item), TWeakRef<TvgBrushObject>(holder) });
  }
  // Only the resource the brush links to shows selected: a row that shows
  // selected already could not be chosen by a click.
  list.SetItemIndex(-1);
  for (size_t i = 0; i < m_resources.size(); ++i)
    if (m_resources[i].holder.Get() == linked) list.SetItemIndex(int(i));
}

// Rows whose holder is gone are skipped. The holder's brush is copied in first; then the brush is
// linked to the holder and given the resource style.
void TvgBrushDesign::resListChange(TObject* sender) {
  IvgScene* scene = Scene();
  if (m_quiet || !sender || !m_brush || !scene || !scene->GetRoot()) return;
  for (const TListedResource& listed : m_resources) {
    TvgBrushObject* holder = listed.holder.Get();
    if (listed.item.Get() != sender || !holder) continue;
    m_brush->Assign(holder->GetBrush());
    m_brush->GetResource()->SetResource(holder);
    m_brush->SetStyle(vgBrushResource);
    Edited();
    return;
  }
}

// When a designer is present, it picks the name, in the scene's owner or else in this window.
// Otherwise Tag counts up across calls: with Tag 2 and Brush3 taken, the result is Brush4. Without
// an owner, the first candidate is taken unchecked.
UnicodeString TvgBrushDesign::UniqueName(const UnicodeString& base) {
  IvgScene* scene = Scene();
  TComponent* owner = scene ? scene->GetOwner() : nullptr;
  if (vgDesigner) return vgDesigner->UniqueName(owner ? owner : this, base);
  UnicodeString name;
  do {
    SetTag(GetTag() + 1);
    name = base + platform::Utf8ToUtf16(std::to_string(GetTag()));
  } while (owner && owner->FindComponent(name));
  return name;
}

// The window, the brush and the scene are checked again after the dialog, which may outlast them.
// A refused name throws out of this handler.
void TvgBrushDesign::btnMakeResClick(TObject*) {
  IvgScene* scene = Scene();
  TvgObject* root = scene ? scene->GetRoot() : nullptr;
  if (!m_brush || !root) return;
  const TWeakRef<TvgBrushDesign> self(this);
  UnicodeString name = UniqueName(u"Brush");
  if (!DesignDialogs().textInput()->Execute(u"New TvgBrushObject", u"Enter resource name:", name)) return;
  if (!self || !m_brush || Scene() != scene) return;
  // Checked before anything is made, so that a refused name leaves nothing behind.
  CheckNewComponentName(scene->GetOwner(), name);
  // The holder is held by unique_ptr until the owner takes it, so a throw during naming or
  // insertion frees it. After that it goes under the root and to the designer.
  auto holder = std::make_unique<TvgBrushObject>(nullptr);
  holder->SetName(name);
  holder->SetResourceName(name);
  holder->SetBrush(m_brush);
  if (TComponent* owner = scene->GetOwner()) owner->InsertComponent(holder.get());
  TvgBrushObject* made = holder.release();
  root->AddObject(made);
  if (vgDesigner) vgDesigner->AddObject(made);
  rebuilResList();
  Edited();
}

void TvgBrushDesign::btnOKClick(TObject*) { SetModalResult(mrOk); }

void TvgBrushDesign::btnCancelClick(TObject*) { SetModalResult(mrCancel); }

// ---- the single designer ----

TvgBrushDesign* BrushDesignWindow() { return DesignWindow().Get(); }

// Makes the shared window from its layout on first use. A brush is edited among its owner's
// brushes, and a null object empties the window. An object that is neither a brush nor a TvgObject
// leaves the window as it was. The window is shown each time.
void SelectInDesign(TPersistent* obj, TPersistent* owner) {
  TvgBrushDesign* window = DesignWindow().Get();
  if (!window) {
    auto made = std::make_unique<TvgBrushDesign>(nullptr);
    ReadDesignLayout(*made, u"TVGBRUSHDESIGN");
    window = made.release();
    DesignWindow() = window;
  }
  if (!obj) {
    window->SetComp(nullptr);
    window->SetBrush(nullptr);
  } else if (auto* brush = dynamic_cast<TvgBrush*>(obj)) {
    window->SetComp(owner);
    window->SetBrush(brush);
  } else if (dynamic_cast<TvgObject*>(obj)) {
    // The brush SetComp chose stays the edited one.
    window->SetComp(obj);
  }
  window->Show();
}

}  // namespace scene
