/*
 * Turns the scene window's design-time mouse events into edits of its object tree. A press first
 * tries the handles of the selected object, then selects the object under the pointer, with Ctrl
 * adding it to a side list. Each move then drags the object, a resize handle or the rotation
 * handle, snapping to the grid and to siblings' lines, and may offer or carry out a new parent.
 * The release realigns, and reports a change only when the object's place differs from where the
 * press found it. Insertion and deletion use the same selection state, every change goes to the
 * global designer when one is installed, and objects are held by weak references that are checked
 * again after calls into objects or the designer.
 */
#include "scene/visual/SceneDesignEditor.h"

#include <cmath>
#include <numbers>

#include "platform/base/Numbers.h"
#include "platform/window/WindowSystem.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TReader.h"
#include "scene/core/TWriter.h"
#include "scene/visual/IvgDesignMenu.h"
#include "scene/visual/TvgCustomScene.h"
#include "scene/visual/TvgDesigner.h"

// Design mode of the scene window: its settings, selecting, moving, resizing
// and rotating objects with the mouse, putting them into another parent,
// inserting and deleting them. Every change is reported to the designer.

namespace scene {

// Set from outside; while it is null, OpenDesignPopup shows nothing.
IvgDesignMenu* vgDesignMenu = nullptr;

namespace {

// Closer to the centre than this, a pointer gives no usable rotation angle.
constexpr float kMinRotationRadius = 0.5f;

// Half-open: a point on the right or bottom edge is outside, so two touching rects never both hold
// it.
bool InRect(const TvgRect& r, TvgPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

// Only such a Text property receives the class name in InsertObject.
bool IsWritableString(const TPropInfo& prop) { return prop.Kind() == TPropKind::String && prop.IsWritable(); }

}  // namespace

// Each handle is a 6x6 square centred on a corner or an edge midpoint, and the rotation handle is
// centred 10 above the top edge. For width 100 and height 40, dhRightCenter gives {97, 17, 103,
// 23}. dhNone falls through to a default rect.
TvgRect SceneDesignEditor::DesignHandleRect(TDesignHandle handle, float width, float height) {
  const float cx = width / 2;
  const float cy = height / 2;
  switch (handle) {
    case dhRotate: return { cx - 3, -13, cx + 3, -7 };
    case dhTopLeft: return { -3, -3, 3, 3 };
    case dhTopRight: return { width - 3, -3, width + 3, 3 };
    case dhBottomLeft: return { -3, height - 3, 3, height + 3 };
    case dhBottomRight: return { width - 3, height - 3, width + 3, height + 3 };
    case dhTopCenter: return { cx - 3, -3, cx + 3, 3 };
    case dhBottomCenter: return { cx - 3, height - 3, cx + 3, height + 3 };
    case dhLeftCenter: return { -3, cy - 3, 3, cy + 3 };
    case dhRightCenter: return { width - 3, cy - 3, width + 3, cy + 3 };
    case dhNone: break;
  }
  return {};
}

// ---- settings ----

void SceneDesignEditor::SetSnapGridShow(bool value) {
  if (value == m_snapGridShow) return;
  m_snapGridShow = value;
  // The pending update areas are dropped and replaced by one covering the whole window, since the
  // grid spans all of it.
  m_scene.m_updateRects.clear();
  m_scene.AddUpdateRect({ 0, 0, float(m_scene.GetWidth()), float(m_scene.GetHeight()) });
}

void SceneDesignEditor::SetSnapGridSize(float value) {
  if (value == m_snapGridSize) return;
  // Values below 0.01, zero and negatives included, become 0.01, so the grid step stays positive.
  m_snapGridSize = std::max(value, 0.01f);
  // A hidden grid needs no repaint for a new size.
  if (m_snapGridShow) m_scene.AddUpdateRect({ 0, 0, float(m_scene.GetWidth()), float(m_scene.GetHeight()) });
}

float SceneDesignEditor::SnapToGridValue(float value) const {
  if (!m_snapToGrid || m_snapGridSize == 0) return value;
  // trunc cuts towards zero: with size 8, 13.5 gives 8 and -13.5 gives -8.
  return std::trunc(value / m_snapGridSize) * m_snapGridSize;
}

void SceneDesignEditor::DefineProperties(TFiler& filer) {
  // Each setting is a boolean property that is always written; on reading it is ANDed with
  // keepRead, so a false keepRead forces it off whatever the stream holds.
  const auto setting = [&filer](std::u16string_view name, bool& field, bool keepRead) {
    filer.DefineProperty(
        name, [&field, keepRead](TReader& reader) { field = reader.ReadBoolean() && keepRead; },
        [&field](TWriter& writer) { writer.WriteBoolean(field); }, true);
  };
  // GetDesignTime is taken when the properties are defined, so a stream read outside design mode
  // loads a hidden grid even if it was saved shown.
  setting(u"DesignSnapGridShow", m_snapGridShow, m_scene.GetDesignTime());
  setting(u"DesignSnapToGrid", m_snapToGrid, true);
  setting(u"DesignSnapToLines", m_snapToLines, true);
}

void SceneDesignEditor::Loaded() {
  // Checked only after loading; the setters leave both snaps on together.
  if (m_snapToLines) m_snapToGrid = false;
}

// ---- selection ----

std::vector<TvgVisualObject*> SceneDesignEditor::GetDesignSelection() const {
  std::vector<TvgVisualObject*> objects;
  // Entries whose objects are gone are skipped, so the result can be shorter than the list.
  for (const TWeakRef<TvgVisualObject>& object : m_designSelection)
    if (object) objects.push_back(object.Get());
  return objects;
}

std::vector<TvgVisualObject*> SceneDesignEditor::GetSnapGuides() const {
  std::vector<TvgVisualObject*> objects;
  for (const TWeakRef<TvgVisualObject>& object : m_snapGuides)
    if (object) objects.push_back(object.Get());
  return objects;
}

void SceneDesignEditor::ReportDesignSelection() {
  if (!vgDesigner) return;
  const std::vector<TvgVisualObject*> extra = GetDesignSelection();
  // The designer takes base-class pointers, so the list is copied as TvgObject*; the primary
  // selection is passed separately.
  const std::vector<TvgObject*> objects(extra.begin(), extra.end());
  vgDesigner->SelectObject(m_scene.GetOwner(), m_selected.Get(), objects);
}

void SceneDesignEditor::DesignModified() {
  if (vgDesigner) vgDesigner->Modified(m_scene.GetOwner());
}

void SceneDesignEditor::SetSelected(TvgVisualObject* object) {
  if (object == m_selected.Get()) return;
  // The old object repaints while still selected, and its update rect is recomputed only after
  // m_selected has moved off it.
  if (TvgVisualObject* old = m_selected.Get()) {
    old->Repaint();
    m_selected = object;
    old->RecalcUpdateRect();
  }
  m_selected = object;
  if (object) {
    object->RecalcUpdateRect();
    object->Repaint();
  }
  m_onDesignSelectionChange(&m_scene);
  // The whole window is queued and drawn at once, not just the two objects.
  m_scene.AddUpdateRect({ 0, 0, float(m_scene.GetWidth()), float(m_scene.GetHeight()) });
  m_scene.Draw();
}

void SceneDesignEditor::Forget(const TComponent* component) {
  for (TWeakRef<TvgVisualObject>* reference : { &m_selected, &m_designPlaceObject }) {
    // Only these two references are cleared; the Ctrl list and the guides skip dead entries when
    // they are read.
    if (reference->Get() && static_cast<const TComponent*>(reference->Get()) == component) *reference = nullptr;
  }
}

void SceneDesignEditor::EmptyObjects() {
  m_selected = nullptr;
  m_designPlaceObject = nullptr;
  m_designSelection.clear();
  m_snapGuides.clear();
}

void SceneDesignEditor::DoDesignSelect(TObject* object) {
  TvgVisualObject* visual = dynamic_cast<TvgVisualObject*>(object);
  // Non-visual objects and objects of other scenes are ignored.
  if (!visual || visual->GetScene() != &m_scene) return;
  m_selected = visual;
  visual->DesignSelect();
  // A fixed large area, not the window size, is queued for repaint.
  m_scene.AddUpdateRect({ 0, 0, 10000, 10000 });
  m_scene.Draw();
}

// ---- press ----

void SceneDesignEditor::CreateDesignRoot() {
  // The class is looked up by name in the registry; if it is missing or cannot be created, the
  // scene stays empty.
  const TClassInfo* background = GetClass(u"TvgBackground");
  if (!background || !background->CanCreate()) return;
  auto* root = dynamic_cast<TvgObject*>(background->Create(m_scene.GetOwner()));
  if (!root) return;
  // Without a designer the root keeps its default name.
  if (vgDesigner) root->SetName(vgDesigner->UniqueName(m_scene.GetOwner(), u"Root"));
  m_scene.AddObject(root);
  // Realigned before the press that follows looks for an object under the pointer.
  m_scene.RealignRoot();
}

void SceneDesignEditor::MouseDown(TMouseButton button, TShiftState shift) {
  // Guides belong to a single drag, so a new press starts with none.
  m_snapGuides.clear();
  // An empty scene gets a root first, so the press that follows has something to select.
  if (m_scene.GetCount() == 0) CreateDesignRoot();
  // The weak reference tells whether the scene survived the press before the popup is opened on
  // it.
  const TWeakRef<TvgCustomScene> self(&m_scene);
  DesignPress(shift);
  // The menu is built after the press has selected: its items show, and act
  // on, the object pressed.
  if (self && button == platform::mbRight) OpenDesignPopup();
}

void SceneDesignEditor::DesignPress(TShiftState shift) {
  const TWeakRef<TvgCustomScene> self(&m_scene);
  // A handle of the selected object wins over whatever lies under the pointer; objects with design
  // resize disabled have no handles.
  if (TvgVisualObject* selected = m_selected.Get(); selected && !selected->GetDisableDesignResize())
    if (GrabDesignHandle(*selected)) return;
  // Held weakly and checked again after DesignClick, which calls into the object.
  const TWeakRef<TvgVisualObject> object(m_scene.ObjectByPoint(m_scene.m_rawMousePos.X, m_scene.m_rawMousePos.Y));
  // A double click on the object already selected is passed on to it, and the selection below
  // still runs.
  if (object && object.Get() == m_selected.Get() && shift.Contains(platform::ssDouble)) object->DesignClick();
  if (!self || !object) return;
  // With nothing selected yet, a Ctrl-click makes the primary selection.
  if (shift.Contains(platform::ssCtrl) && m_selected && object.Get() != m_selected.Get())
    DesignCtrlSelect(*object.Get());
  else DesignSelectForMove(*object.Get());
}

bool SceneDesignEditor::GrabDesignHandle(TvgVisualObject& selected) {
  // Handles are tested in the selected object's own coordinates, so they follow its rotation.
  const TvgPoint p = selected.AbsoluteToLocal(m_scene.m_rawMousePos);
  // Handles are tested in enum order and the first hit wins: on an object 4 wide, dhTopLeft
  // {-3..3} is taken before dhTopCenter {-1..5} where their squares overlap.
  for (int i = 0; i < kDesignHandleCount; ++i) {
    const auto handle = TDesignHandle(i);
    if (!InRect(DesignHandleRect(handle, selected.GetWidth(), selected.GetHeight()), p)) continue;
    m_designDragHandle = handle;
    // A handle drag is not a move; MouseMove picks rotation or resize from m_designDragHandle.
    m_designMoving = false;
    // Recorded so that MouseUp can tell whether the drag changed anything.
    m_dragStart = PlaceOf(selected);
    // Grabbing a handle ends any Ctrl multi-selection.
    m_designSelection.clear();
    ReportDesignSelection();
    m_onDesignSelectionChange(&m_scene);
    return true;
  }
  return false;
}

void SceneDesignEditor::DesignCtrlSelect(TvgVisualObject& object) {
  TvgVisualObject* selected = m_selected.Get();
  auto listed = std::find_if(m_designSelection.begin(), m_designSelection.end(),
                             [&](const TWeakRef<TvgVisualObject>& entry) { return entry.Get() == &object; });
  if (listed != m_designSelection.end()) *listed = selected;
  else m_designSelection.emplace_back(&object);
  object.Repaint();
  ReportDesignSelection();
  m_onDesignSelectionChange(&m_scene);
}

void SceneDesignEditor::DesignSelectForMove(TvgVisualObject& object) {
  // Weak, because DesignSelect and the selection callbacks call out, and the object is checked
  // after them.
  const TWeakRef<TvgVisualObject> target(&object);
  // A plain press drops the Ctrl selection.
  m_designSelection.clear();
  if (TvgVisualObject* old = m_selected.Get()) {
    old->Repaint();
    m_selected = target.Get();
    old->RecalcUpdateRect();
    old->Repaint();
  }
  m_selected = target.Get();
  target->DesignSelect();
  if (!target) return;
  ReportDesignSelection();
  m_onDesignSelectionChange(&m_scene);
  if (!target) return;
  target->RecalcUpdateRect();
  target->Repaint();
  // From here on, each MouseMove with the left button drags the object.
  m_designMoving = true;
  m_dragStart = PlaceOf(*target.Get());
}

// ---- move ----

void SceneDesignEditor::UpdateDesignHover(TvgVisualObject& selected) {
  // Without handles there is no hover to track.
  if (selected.GetDisableDesignResize()) return;
  const TvgPoint p = selected.AbsoluteToLocal(m_scene.m_rawMousePos);
  for (int i = 0; i < kDesignHandleCount; ++i) {
    const TvgRect r = DesignHandleRect(TDesignHandle(i), selected.GetWidth(), selected.GetHeight());
    const bool over = InRect(r, p);
    // Only handles whose hover state flips are queued for repaint, inflated by 2 on each side.
    if (over == m_designHover[size_t(i)]) continue;
    m_designHover[size_t(i)] = over;
    TvgRect area = selected.LocalToAbsoluteBounds(r);
    m_scene.AddUpdateRect(vgInflateRect(area, 2, 2));
  }
}

void SceneDesignEditor::MouseMove(TShiftState shift) {
  // Weak: the move, rotate and resize calls below may change the tree, so the selection is checked
  // between them.
  const TWeakRef<TvgVisualObject> selected(m_selected.Get());
  if (!selected) return;
  // Hover is tracked even when no button is held.
  UpdateDesignHover(*selected.Get());
  if (!shift.Contains(platform::ssLeft)) return;
  if (m_designMoving) DesignMoveSelected(*selected.Get(), shift);
  if (selected && m_designDragHandle == dhRotate) DesignRotateSelected(*selected.Get());
  else if (selected && m_designDragHandle != dhNone) DesignResizeSelected(*selected.Get());
  // The next move measures its delta from here, so each delta covers one move, not the whole drag
  // since the press.
  m_scene.m_downPos = m_scene.m_mousePos;
}

TvgVisualObject* SceneDesignEditor::DesignPlaceTarget(TvgVisualObject& selected) {
  // The moved object and everything inside it are no place for itself.
  const bool hidden = selected.GetDesignHide();
  // Hidden quietly during the hit test so ObjectByPoint finds what lies beneath it; its previous
  // hide state is restored afterwards.
  selected.SetDesignHideQuietly(true);
  TvgVisualObject* target = m_scene.ObjectByPoint(m_scene.m_rawMousePos.X, m_scene.m_rawMousePos.Y);
  selected.SetDesignHideQuietly(hidden);
  // An object inside the moved one cannot become its parent.
  if (target && target->IsOrHasAncestor(&selected)) return nullptr;
  return target;
}

void SceneDesignEditor::DesignMoveSelected(TvgVisualObject& selected, TShiftState shift) {
  // The pointer's travel since the last move, in absolute coordinates.
  TvgPoint d { m_scene.m_rawMousePos.X - m_scene.m_downPos.X, m_scene.m_rawMousePos.Y - m_scene.m_downPos.Y };
  TvgVisualObject* parent = selected.GetVisualParent();
  // Converted into the parent's coordinates, where the position lives, so the child follows the
  // pointer under a rotated or scaled parent; a root uses its own transform.
  d = (parent ? parent : &selected)->AbsoluteToLocalVector(d);
  TvgPosition& position = *selected.GetPosition();
  // Each axis snaps to the grid on its own; with grid snapping off, the value passes through
  // unchanged.
  position.SetX(SnapToGridValue(position.GetX() + d.X));
  position.SetY(SnapToGridValue(position.GetY() + d.Y));
  // Line snapping runs after the grid, so a sibling's line can override the grid position.
  SnapToGridLines(true);
  TvgVisualObject* target = DesignPlaceTarget(selected);
  // Over nothing, or over the current parent, no new parent is offered and the label goes away.
  if (!target || target == selected.GetParent()) {
    SetDesignPlaceObject(nullptr);
    return;
  }
  SetDesignPlaceObject(target);
  // Window managers keep Alt-drags for themselves: Ctrl+Shift does the same.
  const bool place =
      shift.Contains(platform::ssAlt) || (shift.Contains(platform::ssCtrl) && shift.Contains(platform::ssShift));
  if (!place) return;
  // The absolute origin is taken before the parent changes and then expressed in the new parent's
  // coordinates, so the object stays where it is on screen.
  const TvgPoint origin = selected.LocalToAbsolute({ 0, 0 });
  selected.SetParent(target);
  // SetParent may refuse, and then the position is left alone.
  if (selected.GetParent() != target) return;
  selected.GetPosition()->SetPoint(target->AbsoluteToLocal(origin));
}

void SceneDesignEditor::DesignRotateSelected(TvgVisualObject& selected) {
  // Both points are taken in the object's own coordinates and measured from its centre.
  const TvgPoint centre { selected.GetWidth() / 2, selected.GetHeight() / 2 };
  const TvgPoint from = selected.AbsoluteToLocal(m_scene.m_downPos);
  const TvgPoint to = selected.AbsoluteToLocal(m_scene.m_mousePos);
  const double ax = from.X - centre.X, ay = from.Y - centre.Y;
  const double bx = to.X - centre.X, by = to.Y - centre.Y;
  // Close to the centre, a tiny pointer motion swings the angle widely, so such moves do nothing.
  if (std::hypot(ax, ay) < kMinRotationRadius || std::hypot(bx, by) < kMinRotationRadius) return;
  // atan2(cross, dot) is the signed angle from the old vector to the new one: from (10, 0) to (0,
  // 10) the cross product is 100 and the dot product 0, giving 90 degrees.
  const double degrees = std::atan2(ax * by - ay * bx, ax * bx + ay * by) * 180 / std::numbers::pi;
  if (degrees == 0 || !std::isfinite(degrees)) return;
  // Added to the current angle, since each move turns the object only by the step since the
  // previous move.
  selected.SetRotateAngle(float(selected.GetRotateAngle() + degrees));
}

void SceneDesignEditor::DesignResizeSelected(TvgVisualObject& selected) {
  // The pointer in the object's coordinates, pulled onto nearby guide edges.
  const TvgPoint p = SnapPointToGridLines(selected.AbsoluteToLocal(m_scene.m_mousePos));
  const float r = selected.GetWidth();
  const float b = selected.GetHeight();
  TvgRect bounds { 0, 0, r, b };
  // The dragged handle's edges follow the pointer while the opposite edges stay at 0 or at the
  // current size: with size 100x40, dhTopLeft at (10, 5) gives {10, 5, 100, 40}, a 90x35 box. The
  // rotation handle and dhNone change nothing here.
  switch (m_designDragHandle) {
    case dhTopLeft: bounds = { p.X, p.Y, r, b }; break;
    case dhTopRight: bounds = { 0, p.Y, p.X, b }; break;
    case dhBottomLeft: bounds = { p.X, 0, r, p.Y }; break;
    case dhBottomRight: bounds = { 0, 0, p.X, p.Y }; break;
    case dhTopCenter: bounds = { 0, p.Y, r, b }; break;
    case dhBottomCenter: bounds = { 0, 0, r, p.Y }; break;
    case dhLeftCenter: bounds = { p.X, 0, r, b }; break;
    case dhRightCenter: bounds = { 0, 0, p.X, b }; break;
    default: return;
  }
  selected.SetBoundsRect(bounds);
}

void SceneDesignEditor::SetDesignPlaceObject(TvgVisualObject* object) {
  TvgVisualObject* old = m_designPlaceObject.Get();
  if (object == old) return;
  // Same order as SetSelected: repaint while still the place object, then recompute once it no
  // longer is.
  if (old) {
    old->Repaint();
    m_designPlaceObject = nullptr;
    old->RecalcUpdateRect();
  }
  m_designPlaceObject = object;
  if (object) {
    object->RecalcUpdateRect();
    object->Repaint();
  }
}

// ---- release ----

SceneDesignEditor::TDesignPlace SceneDesignEditor::PlaceOf(const TvgVisualObject& object) {
  // Parent, position, size and angle are all compared, and any difference counts as a change.
  const TvgPosition& position = *object.GetPosition();
  return { object.GetParent(), position.GetX(),    position.GetY(),
           object.GetWidth(),  object.GetHeight(), object.GetRotateAngle() };
}

void SceneDesignEditor::MouseUp() {
  SetDesignPlaceObject(nullptr);
  // The guide areas are queued before the guides are cleared, so the lines painted last are
  // repainted away.
  AddUpdateRectsFromGridLines();
  m_snapGuides.clear();
  // Taken before the flags are reset, because DesignDragging reads them.
  const bool dragged = DesignDragging();
  m_designMoving = false;
  m_designDragHandle = dhNone;
  TvgVisualObject* selected = m_selected.Get();
  // A release after a press that grabbed no object and no handle ends here.
  if (!selected || !dragged) return;
  const TWeakRef<TvgVisualObject> alive(selected);
  // The parent's realign may move or resize the object, so its place is compared afterwards.
  if (TvgVisualObject* parent = selected->GetVisualParent()) parent->Realign();
  // A press that moved nothing (a click that selects) changed nothing.
  if (alive && PlaceOf(*alive.Get()) != m_dragStart) DesignModified();
  // A root has no parent to realign it, so the scene realigns it.
  if (alive && !alive->GetParent()) m_scene.RealignRoot();
}

// ---- delete and insert ----

void SceneDesignEditor::DeleteSelected() {
  TvgVisualObject* selected = m_selected.Get();
  // A root holds the whole tree: it is never deleted here.
  if (!selected || !selected->GetParent()) return;
  // The selection falls back to the visual parent, or else to the scene's root.
  TvgVisualObject* next = selected->GetVisualParent();
  if (!next) next = AsVisual(m_scene.GetRoot());
  // Checked after the selection callbacks and the designer call, since both call out before the
  // free.
  const TWeakRef<TvgVisualObject> doomed(selected);
  m_designSelection.clear();
  m_snapGuides.clear();
  SetDesignPlaceObject(nullptr);
  m_designMoving = false;
  m_designDragHandle = dhNone;
  selected->Repaint();
  // m_selected moves off the object before the object is freed.
  m_selected = next;
  if (next) next->DesignSelect();
  ReportDesignSelection();
  m_onDesignSelectionChange(&m_scene);
  // The designer hears of the deletion while the object still exists; the free comes after.
  if (vgDesigner && doomed) vgDesigner->DeleteObject(doomed.Get());
  if (doomed) doomed->Free();
  if (TvgVisualObject* now = m_selected.Get()) {
    now->RecalcUpdateRect();
    now->Repaint();
  }
  DesignModified();
}

void SceneDesignEditor::PlaceInserted(TvgVisualObject& object, TvgVisualObject* into) {
  platform::Window* window = m_scene.GetWindow();
  // An X at or below 0 means there is no popup position, and the object keeps its own.
  if (m_designPopupPos.X <= 0 || !window) return;
  const platform::IntPoint client =
      window->ScreenToClient({ platform::Trunc(m_designPopupPos.X), platform::Trunc(m_designPopupPos.Y) });
  const TvgPoint at { float(client.x), float(client.y) };
  if (!into) {
    // A new root takes the client point as it is.
    object.GetPosition()->SetPoint(at);
    return;
  }
  // A child is placed only when the popup opened inside the scene; otherwise it keeps its own
  // position.
  if (client.x < 0 || client.y < 0 || client.x >= m_scene.GetWidth() || client.y >= m_scene.GetHeight()) return;
  // The client point is taken as absolute and converted into the new parent's coordinates.
  object.GetPosition()->SetPoint(into->AbsoluteToLocal(at));
}

void SceneDesignEditor::InsertObject(const UnicodeString& className) {
  const TClassInfo* info = GetClass(className);
  // Only registered, creatable classes derived from TvgObject are accepted; anything else returns
  // without a word.
  if (!info || !info->CanCreate() || !info->InheritsFrom(Classes().Of<TvgObject>())) return;
  TvgVisualObject* selected = m_selected.Get();
  // With no selection, insertion works only in an empty scene, where the object becomes the root.
  if (!selected && m_scene.GetCount() != 0) return;
  // Weak, so later steps can tell whether the object still exists.
  TWeakRef<TvgObject> object;
  try {
    object = dynamic_cast<TvgObject*>(info->Create(m_scene.GetOwner()));
    if (!object) return;
    if (selected) selected->AddObject(object.Get());
    else m_scene.AddObject(object.Get());
    if (vgDesigner) {
      // The unique name is built from the class name, and then the designer adds and selects the
      // object.
      object->SetName(vgDesigner->UniqueName(m_scene.GetOwner(), info->Name()));
      vgDesigner->AddObject(object.Get());
      vgDesigner->SelectObject(m_scene.GetOwner(), object.Get(), {});
    }
    DesignModified();
    TvgVisualObject* visual = AsVisual(object.Get());
    if (!visual) return;
    if (selected) {
      if (const TPropInfo* text = GetPropInfo(*visual, u"Text"); text && IsWritableString(*text))
        text->SetString(*visual, className.substr(std::min<size_t>(3, className.size())));
      // Classes whose name contains Item keep the position their parent gives them.
      if (info->Name().find(u"Item") == UnicodeString::npos) PlaceInserted(*visual, selected);
    } else {
      PlaceInserted(*visual, nullptr);
    }
    // Reset so that the next insertion does not reuse this popup's point.
    m_designPopupPos = { -1, -1 };
    SetSelected(visual);
    if (object) visual->DesignSelect();
    if (object && selected) visual->DesignInsert();
  } catch (const std::exception&) {
    // A half-made object stays as far as it got; the scene goes on.
  }
}

// ---- the environment's questions ----

int SceneDesignEditor::DesignHitTest(TvgPoint point) {
  // Returns 1 while the scene is empty, so a press can create its root, and throughout a move.
  if (m_scene.GetCount() == 0 || m_designMoving) return 1;
  // Only the four corner handles fall in this range; the rotation and edge-centre handles are not
  // counted.
  if (m_designDragHandle >= dhTopLeft && m_designDragHandle <= dhBottomRight) return 1;
  if (m_scene.ObjectByPoint(point.X, point.Y)) return 1;
  // The selected object's absolute rect counts too, even where ObjectByPoint finds nothing.
  if (TvgVisualObject* selected = m_selected.Get(); selected && InRect(selected->GetAbsoluteRect(), point)) return 1;
  return 0;
}

void SceneDesignEditor::OpenDesignPopup() {
  if (!m_designPopupEnabled || !vgDesignMenu) return;
  if (platform::Window* window = m_scene.GetWindow()) {
    // The cursor position comes from the window system in screen coordinates.
    const platform::IntPoint cursor = window->System().CursorPos();
    m_designPopupPos = { float(cursor.x), float(cursor.y) };
  } else {
    // Without a window, the last raw pointer position is turned into screen coordinates.
    m_designPopupPos = m_scene.LocalToScreen(m_scene.m_rawMousePos);
  }
  // m_designPopupPos stays set for PlaceInserted, which places an object inserted from this menu.
  vgDesignMenu->OpenDesignPopup(m_scene);
}

}  // namespace scene
