#include <exception>

#include "platform/base/Numbers.h"
#include "platform/window/WindowSystem.h"
#include "scene/visual/TvgCustomScene.h"

// Drag and drop: drops from other programs, and scene objects dragged to
// targets of this process. One drag at a time for the whole process, so the
// state below is shared by all scenes; every reference in it is weak, so an
// object freed during a drag is never reached.

namespace scene {

namespace {

struct ProcessDragState {
  TWeakRef<TvgVisualObject> Target;    // the object under the drag
  TWeakRef<TObject> Source;            // the scene object being dragged
  TWeakRef<TvgCustomScene> FromScene;  // the scene it is dragged from
  bool Accepted { false };             // the last answer of the target
};

ProcessDragState& DragState() {
  static ProcessDragState state;
  return state;
}

TvgDragObject RecordOf(const platform::DropData& data) {
  TvgDragObject record;
  if (!data.files.empty()) {
    record.Files = data.files;
    record.Data = Variant(data.files.front());
  } else if (data.text) {
    record.Data = Variant(*data.text);
  }
  return record;
}

// Makes target the object under the drag: the old one hears it left first.
void SwitchTarget(TvgVisualObject* target, const TvgDragObject& record, TvgPoint point) {
  ProcessDragState& state = DragState();
  if (target == state.Target.Get()) return;
  const TWeakRef<TvgVisualObject> next(target);
  if (TvgVisualObject* old = state.Target.Get()) {
    state.Target = nullptr;
    old->DragLeave();
  }
  state.Target = next;
  if (next) next->DragEnter(record, point);
}

void LeaveTarget() {
  if (TvgVisualObject* old = DragState().Target.Get()) {
    DragState().Target = nullptr;
    old->DragLeave();
  }
}

}  // namespace

// ---- drops from other programs ----

bool TvgCustomScene::OleDragOver(const platform::DropData& data, TvgPoint point) {
  TvgVisualObject* root = AsVisual(GetRoot());
  // A scene without a visual root refuses the drag.
  if (!root) return false;
  m_oleDragActive = true;
  try {
    const TvgDragObject record = RecordOf(data);
    SwitchTarget(root->FindTarget(point, record), record, point);
  } catch (const std::exception&) {
    return false;
  }
  return DragState().Target.Get() != nullptr;
}

void TvgCustomScene::OleDragLeave() {
  if (!m_oleDragActive) return;
  m_oleDragActive = false;
  LeaveTarget();
}

bool TvgCustomScene::OleDrop(const platform::DropData& data, TvgPoint point) {
  if (!m_oleDragActive) return false;
  m_oleDragActive = false;
  TvgVisualObject* target = DragState().Target.Get();
  DragState().Target = nullptr;
  if (!target) return false;
  // Only a drop a target took is reported as taken: the source must not
  // delete its originals for a drop that went nowhere.
  target->DragDrop(RecordOf(data), point);
  return true;
}

bool TvgCustomScene::WindowDragOver(const platform::DropData& data, int x, int y) {
  return OleDragOver(data, { float(x), float(y) });
}

bool TvgCustomScene::WindowDrop(const platform::DropData& data, int x, int y) {
  return OleDrop(data, { float(x), float(y) });
}

// ---- dragging scene objects ----

bool TvgCustomScene::IsDraggingObject() { return DragState().FromScene.Get() != nullptr; }

void TvgCustomScene::BeginVCLDrag(TObject* source) {
  if (IsDraggingObject() || !source) return;
  ProcessDragState& state = DragState();
  state.Source = source;
  state.FromScene = this;
  state.Accepted = false;
  if (m_window) m_window->SetCursor(platform::crNoDrop);
}

bool TvgCustomScene::DragObjectOver(TObject* source, TvgPoint point) {
  TvgVisualObject* root = AsVisual(GetRoot());
  if (!root) return false;
  TvgDragObject record;
  record.Source = source;
  ProcessDragState& state = DragState();
  const TWeakRef<TvgVisualObject> found(root->FindTarget(point, record));
  // An object is never dropped on itself.
  if (found && static_cast<TObject*>(found.Get()) == state.Source.Get()) return false;
  bool accept = false;
  // The answer comes from the target the drag was over until now.
  if (TvgVisualObject* current = state.Target.Get()) current->DragOver(record, point, accept);
  SwitchTarget(found.Get(), record, point);
  return accept && state.Target.Get() != nullptr;
}

void TvgCustomScene::DragObjectDrop(TObject* source, TvgPoint point) {
  TvgVisualObject* target = DragState().Target.Get();
  DragState().Target = nullptr;
  if (!target) return;
  TvgDragObject record;
  record.Source = source;
  target->DragDrop(record, point);
}

namespace {

// The scene whose window shows a screen point: the given one first.
TvgCustomScene* SceneAt(TvgCustomScene& first, platform::IntPoint screen) {
  const auto shows = [&](TvgCustomScene& scene) {
    platform::Window* window = scene.GetWindow();
    return window && window->IsVisible() && window->Bounds().Contains(screen);
  };
  if (shows(first)) return &first;
  for (IvgScene* candidate : SceneList())
    if (auto* scene = dynamic_cast<TvgCustomScene*>(candidate->GetComponent()); scene && shows(*scene)) return scene;
  return nullptr;
}

}  // namespace

void TvgCustomScene::ObjectDragMove(float x, float y) {
  ProcessDragState& state = DragState();
  if (!m_window) return;
  const platform::IntPoint screen = m_window->ClientToScreen({ platform::Trunc(x), platform::Trunc(y) });
  TvgCustomScene* over = SceneAt(*this, screen);
  if (!over) {
    state.Accepted = false;
    LeaveTarget();
  } else {
    const platform::IntPoint client = over->GetWindow()->ScreenToClient(screen);
    const TWeakRef<TvgCustomScene> self(this);
    state.Accepted = over->DragObjectOver(state.Source.Get(), { float(client.x), float(client.y) });
    if (!self) return;
  }
  m_window->SetCursor(state.Accepted ? platform::crDrag : platform::crNoDrop);
}

void TvgCustomScene::EndObjectDrag(bool drop, float x, float y) {
  ProcessDragState& state = DragState();
  if (state.FromScene.Get() != this) return;
  const TWeakRef<TObject> source(state.Source.Get());
  const TWeakRef<TvgCustomScene> self(this);
  const bool accepted = state.Accepted;
  state.FromScene = nullptr;
  state.Source = nullptr;
  state.Accepted = false;
  TvgCustomScene* over = nullptr;
  platform::IntPoint client;
  if (drop && accepted && m_window) {
    const platform::IntPoint screen = m_window->ClientToScreen({ platform::Trunc(x), platform::Trunc(y) });
    over = SceneAt(*this, screen);
    if (over) client = over->GetWindow()->ScreenToClient(screen);
  }
  if (over) over->DragObjectDrop(source.Get(), { float(client.x), float(client.y) });
  else LeaveTarget();
  if (!self) return;
  if (m_window) m_window->SetCursor(m_defaultCursor);
  // The drag took the button's release: the source gets it, without a click.
  if (TvgVisualObject* dragged = AsVisual(dynamic_cast<TvgObject*>(source.Get()))) {
    const TvgPoint p = dragged->AbsoluteToLocal({ x, y });
    dragged->MouseCancel(m_pressButton, p.X, p.Y);
  }
}

}  // namespace scene
