/*
 * Lists one component's writable properties as tree rows and edits them in place. AddObject,
 * MakeRow and MakeValueLabel build a row per listed property, with a value label on its right
 * half, and recurse into owned value objects. Four editors are made once, hidden, and shown over
 * the selected row by RebuildEditor and PrepareEditor, which record the value they were given in
 * m_preparedText or m_preparedIndex and arm m_editorArmed. DoEditorChange sends a change to
 * WriteText, WriteName, WriteLines or OpenEditWindow, and only a value that differs from the
 * recorded one is written. A pending edit is committed before the selection, the selected object
 * or the rows change, and its error is rethrown only after the rebuild.
 */
#include "scene/design/TvgInspector.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/base/Exceptions.h"
#include "platform/base/UnicodeText.h"
#include "platform/window/InputTypes.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgLabel.h"
#include "scene/controls/TvgMemo.h"
#include "scene/controls/TvgPopupBox.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/core/IvgScene.h"
#include "scene/core/TvgPathData.h"
#include "scene/core/TvgWideStrings.h"
#include "scene/design/InspectorEditWindows.h"
#include "scene/design/InspectorValues.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/drawing/TvgFont.h"
#include "scene/drawing/TvgGradient.h"
#include "scene/visual/TvgDesigner.h"

namespace scene {
namespace {

// Value labels carry this resource name as well as the editors, and ValueLabelOf finds a row's
// value label by it.
constexpr const char16_t* kEditorResourceName = u"inspectorEditor";
// The memo covers its row and the rows below it, this many in all.
constexpr float kMemoRows = 6;

// The component a designer knows the edit by: the form that owns the edited
// scene, else the component's own owner.
TComponent* DesignFormOf(TComponent* component) {
  if (auto* object = dynamic_cast<TvgObject*>(component); object && object->GetScene()) {
    IvgScene* scene = object->GetScene();
    return scene->GetOwner() ? scene->GetOwner() : scene->GetComponent();
  }
  // Outside a scene, a component with no owner stands for itself, and nullptr stays nullptr.
  return component && component->GetOwner() ? component->GetOwner() : component;
}

// The property a row shows, found again by its name on the row's instance.
struct TRowProperty {
  TPersistent* Instance { nullptr };
  const TPropInfo* Prop { nullptr };
  // Only Prop is tested, because PropertyOf looks a property up only through a non-null Instance's
  // class info.
  explicit operator bool() const { return Prop != nullptr; }
};

// The property is looked up by name on every call. A null row, a user object that is not a
// TPersistent, or a name the class does not declare gives an empty result.
TRowProperty PropertyOf(TvgTreeViewItem* row) {
  auto* instance = row ? dynamic_cast<TPersistent*>(row->GetUserObject()) : nullptr;
  const TClassInfo* info = instance ? instance->ClassInfo() : nullptr;
  return { instance, info ? info->FindProperty(row->GetUserText()) : nullptr };
}

// A property's row: its name ends where the value column starts, cut with an
// ellipsis when long, rather than running under the value.
class TInspectorRow final : public TvgTreeViewItem {
 public:
  // nameEnd is fixed here. MakeRow passes half the inspector's width at the time the row is made.
  TInspectorRow(TComponent* owner, float nameEnd) : TvgTreeViewItem(owner), m_nameEnd(nameEnd) {
    StoreResource(u"treeviewitemstyle");
  }

  // The name padding is set again after the base's layout on both paths, so it holds for the style
  // object as it is now.
  void Realign() override {
    TvgTreeViewItem::Realign();
    FitName();
  }

 protected:
  void ApplyStyle() override {
    TvgTreeViewItem::ApplyStyle();
    FitName();
  }

 private:
  void FitName() {
    TvgObject* style = GetStyleObject();
    auto* name = style ? dynamic_cast<TvgVisualObject*>(style->FindResource(u"text")) : nullptr;
    // Worked example: a width of 300 with nameEnd 150 gives a right padding of 152. A width of 100
    // gives max(2, -48), which is 2, so the name keeps at least the gap.
    if (name) name->GetPadding()->SetRight(std::max(kNameGap, GetWidth() - m_nameEnd + kNameGap));
  }

  static constexpr float kNameGap = 2;
  float m_nameEnd;  // in the row's coordinates: where its value label starts
};

// The row's property as a path of the rows above it ("Fill.Color"), so that
// a refusal says which value it refused.
UnicodeString RowPath(const TvgTreeViewItem& row) {
  // The walk stops at the first parent that is not a tree item, which is the inspector itself. A
  // Color row under a Fill row gives "Fill.Color".
  UnicodeString path = row.GetText();
  for (const TvgObject* at = row.GetParent(); auto* item = dynamic_cast<const TvgTreeViewItem*>(at);
       at = at->GetParent())
    path = item->GetText() + u"." + path;
  return path;
}

// A value label is one line high: a text's line breaks show as pilcrows
// rather than lines drawn over the rows below.
UnicodeString OneLine(const UnicodeString& text) {
  UnicodeString line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair becomes one pilcrow: "a\r\nb" gives "a¶b". A lone CR or LF gives one pilcrow
    // each, so "\n\n" gives two.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    line += text[i] == u'\r' || text[i] == u'\n' ? u'\u00B6' : text[i];
  }
  return line;
}

// A modal design window edits a copy, so that nothing it does reaches a value
// whose component went away while it was open. The copy when it was changed.
template <class V>
std::unique_ptr<TPersistent> EditCopy(V& value, std::unique_ptr<V> copy, IInspectorEditWindows& windows,
                                      bool (IInspectorEditWindows::*edit)(V&)) {
  // The window edits only the copy. Whoever calls this assigns the result to the live value.
  copy->Assign(&value);
  // A false return from the window leaves nothing to write.
  if (!(windows.*edit)(*copy)) return nullptr;
  return copy;
}

// Tries four value types in turn. Any other type gives nullptr, so nothing is written back.
std::unique_ptr<TPersistent> EditInModalWindow(IInspectorEditWindows& windows, TObject* value) {
  using W = IInspectorEditWindows;
  if (auto* gradient = dynamic_cast<TvgGradient*>(value))
    return EditCopy(*gradient, std::make_unique<TvgGradient>(), windows, &W::EditGradient);
  if (auto* bitmap = dynamic_cast<TvgBitmap*>(value))
    return EditCopy(*bitmap, std::make_unique<TvgBitmap>(0, 0), windows, &W::EditBitmap);
  if (auto* path = dynamic_cast<TvgPathData*>(value))
    return EditCopy(*path, std::make_unique<TvgPathData>(), windows, &W::EditPathData);
  if (auto* font = dynamic_cast<TvgFont*>(value))
    return EditCopy(*font, std::make_unique<TvgFont>(), windows, &W::EditFont);
  return nullptr;
}

// EndUpdate also when the rows cannot be made.
class TUpdateScope {
 public:
  // The box is held weakly, so that EndUpdate is skipped if the box is gone when the scope ends.
  explicit TUpdateScope(TvgScrollBox& box) : m_box(&box) { box.BeginUpdate(); }
  ~TUpdateScope() {
    if (m_box) m_box->EndUpdate();
  }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  TWeakRef<TvgScrollBox> m_box;
};

}  // namespace

TvgInspector::TvgInspector(TComponent* owner) : TvgTreeView(owner) {
  SetHearsSiblings(true);  // the inspected object may be a sibling
  SetResource(u"treeviewstyle");
  SetHideSelectionUnfocused(false);
  // The editors are made once here and reused for every row.
  CreateEditors();
}

TvgInspector::~TvgInspector() {
  // Editors that lose the focus while they go must not write back.
  if (m_textBoxEditor) m_textBoxEditor->SetOnChange({});
  if (m_popupBoxEditor) {
    m_popupBoxEditor->SetOnChange({});
    m_popupBoxEditor->SetOnKeyDown({});
  }
  if (m_buttonEditor) m_buttonEditor->SetOnClick({});
  if (m_memoEditor) {
    m_memoEditor->SetOnChange({});
    m_memoEditor->SetOnKeyDown({});
  }
}

// ---- editors ----

template <class E>
E* TvgInspector::MakeEditor() {
  // Owned by the inspector and added as one of the tree view's own children, not a row's. It stays
  // hidden and parked at x 2000 until PrepareEditor shows it and PlaceEditor sets its bounds.
  auto* editor = new E(this);
  editor->SetResourceName(kEditorResourceName);
  editor->SetDisableFocusEffect(true);
  editor->SetStored(false);
  TvgTreeView::AddObject(editor);
  editor->SetVisible(false);
  editor->GetPosition()->SetX(2000);
  return editor;
}

void TvgInspector::CreateEditors() {
  // All four editors share this handler, and DoEditorChange tells them apart by sender.
  const TNotifyEvent onChange = TNotifyEvent::Bind<&TvgInspector::DoEditorChange>(this);
  m_buttonEditor = MakeEditor<TvgButton>();
  m_buttonEditor->SetOnClick(onChange);
  m_textBoxEditor = MakeEditor<TvgTextBox>();
  m_textBoxEditor->GetPadding()->SetRect({ 0, 0, 0, 0 });
  m_textBoxEditor->SetOnChange(onChange);
  m_popupBoxEditor = MakeEditor<TvgPopupBox>();
  m_popupBoxEditor->SetTextAlign(vgTextAlignNear);
  m_popupBoxEditor->SetOnChange(onChange);
  // The popup box tracks typed names through NamesKeyDown. The memo takes Ctrl+Enter through
  // MemoKeyDown.
  m_popupBoxEditor->SetOnKeyDown(TvgKeyEvent::Bind<&TvgInspector::NamesKeyDown>(this));
  m_memoEditor = MakeEditor<TvgMemo>();
  m_memoEditor->SetOnChange(onChange);
  m_memoEditor->SetOnKeyDown(TvgKeyEvent::Bind<&TvgInspector::MemoKeyDown>(this));
}

TvgVisualObject* TvgInspector::Editor() const {
  if (m_popupBoxEditor && m_popupBoxEditor->GetVisible()) return m_popupBoxEditor.Get();
  if (m_textBoxEditor && m_textBoxEditor->GetVisible()) return m_textBoxEditor.Get();
  if (m_memoEditor && m_memoEditor->GetVisible()) return m_memoEditor.Get();
  // When no editor shows, the hidden button is returned. HasPendingEdit is false then, so
  // CommitPendingEdit never hands it to DoEditorChange.
  return m_buttonEditor.Get();
}

// ---- properties ----

void TvgInspector::SetSelectedObject(TComponent* value) {
  // A component already being destroyed is treated as none, so no free notification is registered
  // on it.
  if (value && value->IsDestroying()) value = nullptr;
  if (value == m_selectedObject) return;
  // The pending edit belongs to the old object.
  const std::exception_ptr failed = CommitPendingEdit();
  if (m_selectedObject && m_selectedObject != this) RemoveFreeNotification(m_selectedObject);
  m_selectedObject = value;
  if (value) FreeNotification(value);
  RebuildList();
  RebuildEditor();
  if (failed) std::rethrow_exception(failed);
}

void TvgInspector::SetShowProperties(bool value) {
  if (value == m_showProperties) return;
  m_showProperties = value;
  RebuildList();
  RebuildEditor();
}

void TvgInspector::SetShowEvents(bool value) {
  if (value == m_showEvents) return;
  m_showEvents = value;
  RebuildList();
  RebuildEditor();
}

void TvgInspector::Notification(TComponent* component, TOperation operation) {
  TvgTreeView::Notification(component, operation);
  // Only the removal of the inspected object concerns the rows.
  if (operation != TOperation::opRemove || !component || component != m_selectedObject) return;
  // The rows point into the object that goes: forget them and its edit.
  m_selectedObject = nullptr;
  // Disarming first makes the CommitPendingEdit inside RebuildList find no pending edit, so
  // nothing is written into the component that is going away.
  m_editorArmed = false;
  // While the inspector is itself being destroyed, no rows are made again.
  if (IsDestroying()) return;
  RebuildList();
  RebuildEditor();
}

// ---- rows ----

void TvgInspector::RebuildList() {
  // The pending edit is committed before Clear removes the rows it refers to.
  const std::exception_ptr failed = CommitPendingEdit();
  {
    // While the update count is raised, DoEditorChange ignores the change events that building
    // rows may fire.
    const TUpdateScope update(*this);
    m_coveredLabel = nullptr;
    // The covered label and the armed editor belonged to the rows that Clear removes.
    m_editorArmed = false;
    Clear();
    if (auto* instance = dynamic_cast<TPersistent*>(m_selectedObject)) AddObject(this, instance);
  }
  // Rethrown after the scope ends, so EndUpdate has already run and the new rows stand.
  if (failed) std::rethrow_exception(failed);
}

void TvgInspector::AddObject(TvgObject* parent, TPersistent* instance) {
  const TClassInfo* info = instance ? instance->ClassInfo() : nullptr;
  if (!info) return;
  // A property skipped by Lists gets no row and no nested rows either. A value object found by
  // NestedValueOf gets its own properties as children of its row.
  for (const TPropInfo* prop : InspectorProperties(*info)) {
    if (!Lists(*instance, *prop)) continue;
    TvgTreeViewItem* row = MakeRow(parent, *instance, *prop);
    if (TPersistent* value = NestedValueOf(*instance, *prop); value && !IsNestedAlready(parent, value))
      AddObject(row, value);
  }
}

bool TvgInspector::Lists(const TPersistent& instance, const TPropInfo& prop) const {
  // A property in the disabled list, or one that cannot be written, is never listed at any level.
  if (m_disabledProperties->IndexOf(prop.Name()) >= 0 || !prop.IsWritable()) return false;
  if (prop.Kind() == TPropKind::Method)
    return m_showEvents && &instance == static_cast<const TPersistent*>(m_selectedObject);
  return m_showProperties;
}

TvgTreeViewItem* TvgInspector::MakeRow(TvgObject* parent, TPersistent& instance, const TPropInfo& prop) {
  auto* row = new TInspectorRow(this, GetWidth() / 2);
  row->SetText(prop.Name());
  // The row keeps its instance and property name, which is how PropertyOf finds the property again
  // later.
  row->SetLocked(true);
  row->SetStored(false);
  row->SetUserObject(&instance);
  row->SetUserText(prop.Name());
  MakeValueLabel(*row, instance, prop);
  // Top-level rows go through the tree view's own item adding. Nested rows go under their parent
  // row.
  if (parent == this) TvgTreeView::AddObject(row);
  else parent->AddObject(row);
  return row;
}

TvgLabel* TvgInspector::MakeValueLabel(TvgTreeViewItem& row, const TPersistent& instance, const TPropInfo& prop) {
  auto* label = new TvgLabel(this);
  // A value is shown as it is, never through the language table.
  label->SetAutoTranslate(false);
  label->SetResourceName(kEditorResourceName);
  label->SetLocked(true);
  label->SetStored(false);
  // The label starts at the value column, half the inspector's width, and is two units taller than
  // the row.
  label->SetBounds(GetWidth() / 2, 0, GetWidth(), row.GetHeight() + 2);
  label->SetTextAlign(vgTextAlignNear);
  label->SetWordWrap(false);
  label->SetText(OneLine(ValueText(instance, prop)));
  row.AddObject(label);
  return label;
}

// An event shows the name of its handler, which only a designer knows.
UnicodeString TvgInspector::ValueText(const TPersistent& instance, const TPropInfo& prop) const {
  if (prop.Kind() != TPropKind::Method) return PropertyValueText(instance, prop);
  // Without an installed designer, an event shows as empty text.
  return vgDesigner ? vgDesigner->GetMethodName(prop.GetMethod(instance)) : UnicodeString();
}

// An owned value object is never its own ancestor; the check keeps even a
// class that declares otherwise from nesting without end.
bool TvgInspector::IsNestedAlready(TvgObject* parent, const TPersistent* value) const {
  // The selected object is never listed again below itself. Otherwise the walk checks every row
  // from parent up to the inspector.
  if (value == static_cast<const TPersistent*>(m_selectedObject)) return true;
  for (TvgObject* above = parent; above && above != this; above = above->GetParent())
    if (TvgTreeViewItem* row = AsTreeItem(above); row && row->GetUserObject() == value) return true;
  return false;
}

TvgLabel* TvgInspector::ValueLabelOf(TvgTreeViewItem* row) {
  // The first label child with the editor resource name is the value label. A null row gives
  // nullptr.
  for (int i = 0; row && i < row->GetChildrenCount(); ++i)
    if (auto* label = dynamic_cast<TvgLabel*>(row->GetChild(i));
        label && platform::SameText(label->GetResourceName(), kEditorResourceName))
      return label;
  return nullptr;
}

void TvgInspector::RefreshLabels(TvgTreeViewItem& row) {
  if (const TRowProperty shown = PropertyOf(&row))
    if (TvgLabel* label = ValueLabelOf(&row)) label->SetText(OneLine(ValueText(*shown.Instance, *shown.Prop)));
  // Children are refreshed as well, because a value replaced by an edit window changes what its
  // nested rows show.
  for (int i = 0; i < row.GetCount(); ++i)
    if (TvgTreeViewItem* child = row.GetItem(i)) RefreshLabels(*child);
}

// ---- the editor of the selected row ----

void TvgInspector::RebuildEditor() {
  // Read before the editors are hidden, because it tells whether the keys were in an editor.
  const bool editing = EditorHasFocus();
  HideEditors();
  TvgTreeViewItem* row = GetSelected();
  const TRowProperty shown = PropertyOf(row);
  if (!shown) return;
  // The label the last editor covered shows again before a new editor covers another.
  ShowCoveredLabel();
  // On a row without an editor the inspector keeps the keys, so that they
  // go on moving between rows.
  if (!PrepareEditor(*row, *shown.Instance, *shown.Prop) && editing) SetFocus();
}

bool TvgInspector::EditorHasFocus() {
  IvgScene* scene = GetScene();
  TvgVisualObject* focused = scene ? scene->GetFocused() : nullptr;
  return focused && (focused == m_textBoxEditor.Get() || focused == m_popupBoxEditor.Get() ||
                     focused == m_buttonEditor.Get() || focused == m_memoEditor.Get());
}

void TvgInspector::HideEditors() {
  m_editorArmed = false;
  if (m_buttonEditor) m_buttonEditor->SetVisible(false);
  if (m_textBoxEditor) m_textBoxEditor->SetVisible(false);
  if (m_popupBoxEditor) m_popupBoxEditor->SetVisible(false);
  if (m_memoEditor) m_memoEditor->SetVisible(false);
}

void TvgInspector::ShowCoveredLabel() {
  if (TvgLabel* label = m_coveredLabel.Get()) label->SetVisible(true);
  m_coveredLabel = nullptr;
}

bool TvgInspector::PrepareEditor(TvgTreeViewItem& row, TPersistent& instance, const TPropInfo& prop) {
  TvgVisualObject* editor = nullptr;
  // The property decides the editor through EditorKindOf. A kind without a usable editor returns
  // false, and no label is covered.
  switch (EditorKindOf(instance, prop)) {
    case TInspectorEditorKind::Text: {
      TvgTextBox* box = m_textBoxEditor.Get();
      if (!box) return false;
      box->SetText(ValueText(instance, prop));
      // String and event texts are selected whole, so typing replaces them. Other kinds keep the
      // box's own caret.
      if (prop.Kind() == TPropKind::String || prop.Kind() == TPropKind::Method) box->SelectAll();
      // The box's text after SetText is the baseline that WriteText and HasPendingEdit compare
      // against.
      m_preparedText = box->GetText();
      editor = box;
      break;
    }
    case TInspectorEditorKind::Names: {
      TvgPopupBox* box = m_popupBoxEditor.Get();
      if (!box) return false;
      box->GetItems()->Clear();
      // The old index is cleared before the new names go in, so it cannot pick an item of this
      // list.
      box->SetItemIndex(-1);
      const TEnumInfo* names = ValueNamesOf(prop);
      for (int i = 0; names && i < names->Count(); ++i) box->GetItems()->Add(names->NameOf(i));
      // The ordinal selects the item at the same position. A value of 5 with three names leaves
      // the index at -1. WriteName writes the index back as the ordinal.
      if (const int64_t value = prop.GetOrd(instance); value >= 0 && value < box->GetItems()->GetCount())
        box->SetItemIndex(int(value));
      m_preparedIndex = box->GetItemIndex();
      m_typedName.clear();
      editor = box;
      break;
    }
    case TInspectorEditorKind::Lines: {
      TvgMemo* memo = m_memoEditor.Get();
      auto* lines = dynamic_cast<TvgWideStrings*>(prop.GetObject(instance));
      if (!memo || !lines) return false;
      // The memo holds a copy of the lines. The property's list changes only in WriteLines.
      memo->GetLines()->Assign(lines);
      m_preparedText = memo->GetText();
      // Over the rows below its own.
      memo->BringToFront();
      editor = memo;
      break;
    }
    case TInspectorEditorKind::EditButton:
      if (!m_buttonEditor) return false;
      m_buttonEditor->SetText(u"Edit...");
      editor = m_buttonEditor.Get();
      break;
    case TInspectorEditorKind::None: return false;
  }
  editor->SetVisible(true);
  editor->SetLocked(true);
  editor->SetStored(false);
  // The label under the editor is hidden and remembered, so ShowCoveredLabel can show it again.
  m_coveredLabel = ValueLabelOf(&row);
  if (TvgLabel* label = m_coveredLabel.Get()) label->SetVisible(false);
  // Armed only after the set-up above. A change fired by SetText or SetItemIndex while the editor
  // is not armed is not written.
  m_editorArmed = true;
  PlaceEditor();
  editor->SetFocus();
  return true;
}

// Over the right half of the row, one unit inside it at the top and the
// bottom, ending one unit left of the viewport's right edge.
void TvgInspector::PlaceEditor() {
  TvgVisualObject* viewport = GetContentLayout();
  TvgScrollContent* content = GetContent();
  TvgTreeViewItem* row = GetSelected();
  TvgVisualObject* editor = Editor();
  if (!viewport || !content || !row || !editor) return;
  // Each level indents by one row height: level 2 with a row height of 20 gives 40.
  const float indent = float(row->Level()) * row->GetHeight();
  // The memo spans kMemoRows rows: a row height of 20 gives 120, then 118 after the insets.
  const float height = row->GetHeight() * (editor == m_memoEditor.Get() ? kMemoRows : 1);
  const float half = GetWidth() / 2;
  const float top = GetItemRect(row).Top;
  // Worked example: a width of 300 gives half 150. Level 1 at height 20 gives x 170. A viewport
  // 290 wide at x 0, with content at x 0, gives a width of 290 - 150 - 0 + 0 - 20 - 1 = 119.
  editor->SetBounds(
      indent + half, top + 1,
      viewport->GetWidth() - half - content->GetPosition()->GetX() + viewport->GetPosition()->GetX() - indent - 1,
      height - 2);
}

void TvgInspector::VScrollChange(TObject* sender) {
  TvgTreeView::VScrollChange(sender);
  // Keeps the editor over its row while the list scrolls.
  if (GetSelected()) PlaceEditor();
}

// ---- writing back ----

bool TvgInspector::HasPendingEdit() const {
  if (!m_editorArmed) return false;
  // The same order as Editor(). The button never holds a pending value.
  if (m_popupBoxEditor && m_popupBoxEditor->GetVisible()) return m_popupBoxEditor->GetItemIndex() != m_preparedIndex;
  if (m_textBoxEditor && m_textBoxEditor->GetVisible()) return m_textBoxEditor->GetText() != m_preparedText;
  if (m_memoEditor && m_memoEditor->GetVisible()) return m_memoEditor->GetText() != m_preparedText;
  return false;
}

void TvgInspector::CommitEdit() {
  // Turns the held error of CommitPendingEdit into a throw for callers that do not rebuild.
  if (const std::exception_ptr failed = CommitPendingEdit()) std::rethrow_exception(failed);
}

std::exception_ptr TvgInspector::CommitPendingEdit() {
  if (!HasPendingEdit()) return nullptr;
  try {
    DoEditorChange(Editor());
    return nullptr;
  } catch (...) {
    return std::current_exception();
  }
}

void TvgInspector::DoEditorChange(TObject* sender) {
  // Destruction and a running update, such as rows being built, make change events do nothing.
  if (IsDestroying() || GetUpdateCount() > 0) return;
  TvgTreeViewItem* row = GetSelected();
  const TRowProperty shown = PropertyOf(row);
  if (!shown) return;
  // Only the visible editor that sent the event acts. A stray event from a hidden editor is
  // ignored.
  if (sender == m_buttonEditor.Get() && m_buttonEditor->GetVisible())
    OpenEditWindow(*row, *shown.Instance, *shown.Prop);
  else if (sender == m_textBoxEditor.Get() && m_textBoxEditor->GetVisible())
    WriteText(*row, *shown.Instance, *shown.Prop);
  else if (sender == m_popupBoxEditor.Get() && m_popupBoxEditor->GetVisible())
    WriteName(*row, *shown.Instance, *shown.Prop);
  else if (sender == m_memoEditor.Get() && m_memoEditor->GetVisible()) WriteLines(*row, *shown.Instance, *shown.Prop);
}

// Only an edited text is written; the label then shows the value as the
// property gives it back.
void TvgInspector::WriteText(TvgTreeViewItem& row, TPersistent& instance, const TPropInfo& prop) {
  const UnicodeString text = m_textBoxEditor->GetText();
  if (!m_editorArmed || text == m_preparedText) return;
  // Writing an event needs a designer to turn the text into a handler.
  if (prop.Kind() == TPropKind::Method && !vgDesigner) return;
  // The setter may remove the inspector or the row's label. The weak references tell afterwards
  // whether they are still there.
  const TWeakRef<TvgInspector> self(this);
  const TWeakRef<TvgLabel> label(ValueLabelOf(&row));
  const UnicodeString previous = m_preparedText;
  // Marked written first: a setter that rebuilds the list must not write it again.
  m_preparedText = text;
  try {
    if (prop.Kind() == TPropKind::Method) prop.SetMethod(instance, vgDesigner->AddMethod(text), prop.ValueType());
    else SetPropertyFromText(instance, prop, text);
  } catch (const std::exception& error) {
    // The refused text goes at once: the row shows the value the property kept.
    if (self) {
      m_preparedText = previous;
      if (TvgTextBox* box = m_textBoxEditor.Get()) {
        box->SetText(previous);
        box->SelectAll();
      }
    }
    // Only a std::exception is caught here, and it is rethrown as a conversion error naming the
    // row, such as "Fill.Color: " followed by the setter's message.
    throw platform::EConvertError(RowPath(row) + u": " + platform::Utf8ToUtf16Lenient(error.what()));
  }
  if (!self) return;
  if (label) label->SetText(OneLine(ValueText(instance, prop)));
  ReportModified();
}

void TvgInspector::WriteName(TvgTreeViewItem& row, TPersistent& instance, const TPropInfo& prop) {
  const int index = m_popupBoxEditor->GetItemIndex();
  // An index of -1 (nothing chosen) or the index the editor was given is not written.
  if (!m_editorArmed || index < 0 || index == m_preparedIndex) return;
  const TWeakRef<TvgInspector> self(this);
  const TWeakRef<TvgLabel> label(ValueLabelOf(&row));
  const int previous = m_preparedIndex;
  m_preparedIndex = index;
  try {
    prop.SetOrd(instance, index);
  } catch (...) {
    // The box shows the value the property kept.
    if (self && m_popupBoxEditor) m_popupBoxEditor->SetItemIndex(previous);
    // The original exception goes on to the caller, after the box is put back.
    throw;
  }
  if (!self) return;
  if (label) label->SetText(OneLine(ValueText(instance, prop)));
  ReportModified();
}

// Only edited lines are written, into the list the property holds.
void TvgInspector::WriteLines(TvgTreeViewItem& row, TPersistent& instance, const TPropInfo& prop) {
  TvgMemo* memo = m_memoEditor.Get();
  auto* lines = dynamic_cast<TvgWideStrings*>(prop.GetObject(instance));
  if (!m_editorArmed || !lines || memo->GetText() == m_preparedText) return;
  const TWeakRef<TvgInspector> self(this);
  m_preparedText = memo->GetText();
  // Replaces all the lines of the list the property holds, in place.
  lines->Assign(memo->GetLines());
  if (!self) return;
  if (TvgLabel* label = ValueLabelOf(&row)) label->SetText(OneLine(ValueText(instance, prop)));
  ReportModified();
}

void TvgInspector::MemoKeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  // Zeroing key and keyChar keeps the memo from also breaking the line.
  if (key == platform::vk::Return && shift.Contains(platform::ssCtrl)) {
    key = 0;
    keyChar = 0;
    DoEditorChange(m_memoEditor.Get());
    return;
  }
  // Its other keys reach whoever listens to the inspector's (a save key).
  GetOnKeyDown()(key, keyChar, shift);
}

void TvgInspector::NamesKeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  const bool plain = !shift.Contains(platform::ssCtrl) && !shift.Contains(platform::ssAlt);
  // A printable key without Ctrl or Alt extends the typed name. Backspace drops its last letter,
  // and Escape clears it.
  if (plain && keyChar >= u' ' && key != platform::vk::Return) {
    m_typedName += keyChar;
  } else if (key == platform::vk::Back && !m_typedName.empty()) {
    m_typedName.pop_back();
  } else if (key == platform::vk::Escape) {
    m_typedName.clear();
  } else if (key == platform::vk::Return && !m_typedName.empty()) {
    key = 0;
    keyChar = 0;
    // The typed name is emptied before the choice, so a refused name also starts over.
    ChooseTypedName(std::exchange(m_typedName, UnicodeString()));
    return;
  }
  GetOnKeyDown()(key, keyChar, shift);
}

void TvgInspector::ChooseTypedName(const UnicodeString& typed) {
  TvgPopupBox* box = m_popupBoxEditor.Get();
  TvgTreeViewItem* row = GetSelected();
  const TRowProperty shown = PropertyOf(row);
  if (!box || !shown) return;
  // A name found among the box's items selects it and writes it straight away through
  // DoEditorChange.
  if (const int index = ValueNameIndex(*shown.Prop, typed); index >= 0 && index < box->GetItems()->GetCount()) {
    box->SetItemIndex(index);
    DoEditorChange(box);
    return;
  }
  UnicodeString offered;
  // Lists every offered name, separated by ", ", for the error message.
  for (int i = 0; i < box->GetItems()->GetCount(); ++i) offered += (i ? u", " : u"") + box->GetItems()->Get(i);
  throw platform::EConvertError(RowPath(*row) + u": '" + typed + u"' is none of " + offered);
}

void TvgInspector::OpenEditWindow(TvgTreeViewItem& row, TPersistent& instance, const TPropInfo& prop) {
  TObject* value = prop.GetObject(instance);
  IInspectorEditWindows* windows = m_editWindows;
  if (!windows || !value) return;
  if (auto* brush = dynamic_cast<TvgBrush*>(value)) {
    // A brush is edited in its own window, live and with the selected object passed. No copy is
    // made, and no labels are refreshed here.
    windows->EditBrush(*brush, m_selectedObject);
    return;
  }
  const TWeakRef<TvgInspector> self(this);
  const TWeakRef<TvgTreeViewItem> shownRow(&row);
  const std::unique_ptr<TPersistent> edited = EditInModalWindow(*windows, value);
  // The row lives as long as the inspected component and its value do.
  if (!edited || !self || !shownRow) return;
  // EditInModalWindow returns a copy only for the four value types it handles, so value is one of
  // them here.
  dynamic_cast<TPersistent*>(value)->Assign(edited.get());
  RefreshLabels(*shownRow.Get());
  ReportModified();
}

void TvgInspector::ReportModified() {
  // The designer is told about the form that holds the component, found by DesignFormOf.
  if (vgDesigner && m_selectedObject) vgDesigner->Modified(DesignFormOf(m_selectedObject));
}

// ---- selection and keys ----

void TvgInspector::SetSelected(TvgTreeViewItem* item) {
  if (item == GetSelected()) return;
  // A refused value throws here, before the selection moves, so the row stays selected.
  CommitEdit();
  const TWeakRef<TvgInspector> self(this);
  TvgTreeView::SetSelected(item);
  // The base's selection change may remove the inspector, and then no editor is built.
  if (self) RebuildEditor();
}

void TvgInspector::DialogKey(uint16_t& key, TShiftState shift) {
  namespace vk = platform::vk;
  const TWeakRef<TvgInspector> self(this);
  // The base handles the key first. Rows are moved here only while the current editor has the
  // focus.
  TvgTreeView::DialogKey(key, shift);
  TvgTreeViewItem* row = self ? GetSelected() : nullptr;
  IvgScene* scene = row ? GetScene() : nullptr;
  if (GetCount() == 0 || !scene || scene->GetFocused() != Editor()) return;
  // The memo keeps its keys: they move its caret between its lines.
  if (Editor() == m_memoEditor.Get()) return;
  const int index = row->GetGlobalIndex();
  const bool textEditing = Editor() == m_textBoxEditor.Get();
  switch (key) {
    // Add and Subtract expand and collapse the selected row.
    case vk::Add: key = 0, row->SetIsExpanded(true); break;
    case vk::Subtract: key = 0, row->SetIsExpanded(false); break;
    case vk::Down:
      key = 0;
      // Down and Up always take the key, even at the last or first row.
      if (index < GetGlobalCount() - 1) SetSelected(ItemByGlobalIndex(index + 1));
      break;
    case vk::Up:
      key = 0;
      if (index > 0) SetSelected(ItemByGlobalIndex(index - 1));
      break;
    case vk::End:
      // In the text box, End and Home stay with the box to move its caret. Other editors jump to
      // the last or first row.
      if (!textEditing) key = 0, SetSelected(ItemByGlobalIndex(GetGlobalCount() - 1));
      break;
    case vk::Home:
      if (!textEditing) key = 0, SetSelected(ItemByGlobalIndex(0));
      break;
    default: break;
  }
}

void DeclareInspectorClass(TClassRegistry& registry) {
  using T = TvgInspector;
  // The declared defaults, ShowProperties true and ShowEvents false, match the member initial
  // values.
  registry.Class<T, TvgTreeView>(u"TvgInspector")
      .Prop(u"DisabledProperties", &T::GetDisabledProperties, &T::SetDisabledProperties)
      .Prop(u"SelectedObject", &T::GetSelectedObject, &T::SetSelectedObject)
      .Prop(u"ShowProperties", &T::GetShowProperties, &T::SetShowProperties)
      .Default(true)
      .Prop(u"ShowEvents", &T::GetShowEvents, &T::SetShowEvents)
      .Default(false);
}

}  // namespace scene
