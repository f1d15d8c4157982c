#include "scene/visual/TvgCustomScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/base/Exceptions.h"
#include "platform/base/Numbers.h"
#include "platform/base/TimerService.h"
#include "platform/window/WindowSystem.h"
#include "scene/animation/TvgAniThread.h"
#include "scene/core/FlagGuard.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/core/TvgTimer.h"
#include "scene/visual/FreeLater.h"
#include "scene/visual/SceneHosts.h"
#include "scene/visual/TvgDesigner.h"
#include "scene/visual/TvgFrame.h"

// The scene window: life cycle, root objects, invalidation and drawing.
// Input routing and drag and drop live in their own files.

namespace scene {

namespace {

int& SceneCounter() {
  static int count = 0;
  return count;
}

constexpr int kMaxSeparateRects = 20;
// Update rectangles are clamped to this range before they become integers.
constexpr float kCoordinateLimit = 1 << 22;

float Clamped(float value) { return std::clamp(value, -kCoordinateLimit, kCoordinateLimit); }

TvgRect SceneRect(const platform::IntRect& r) {
  return { float(r.left), float(r.top), float(r.right), float(r.bottom) };
}

// The pixels a rectangle of the buffer covers, within the buffer.
platform::IntRect PixelsOf(const TvgRect& r, int width, int height) {
  const platform::IntRect pixels { platform::Trunc(r.Left), platform::Trunc(r.Top), platform::Trunc(r.Right),
                                   platform::Trunc(r.Bottom) };
  return pixels.Intersected(platform::IntRect::OfSize(0, 0, width, height));
}

// A copier the scene lends its tree for as long as this lives.
class TLentCopier {
 public:
  explicit TLentCopier(TvgObjectCopier*& slot) : m_slot(slot) { m_slot = &m_copier; }
  ~TLentCopier() { m_slot = nullptr; }
  TLentCopier(const TLentCopier&) = delete;
  TLentCopier& operator=(const TLentCopier&) = delete;

 private:
  TvgObjectCopier*& m_slot;
  TvgObjectCopier m_copier;
};

// Places the object and every shown object below it, as painting would on
// reaching them: a matrix left stale by a realign is made afresh here. The
// rows of a long list are left to catch up when painting reaches them, as
// most of them never are.
void PlaceShownObjects(TvgVisualObject& object) {
  object.GetAbsoluteMatrix();
  if (object.DefersChildGeometry()) return;
  for (int i = 0; i < object.GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(object.GetChild(i)); child && child->GetVisible()) PlaceShownObjects(*child);
}

}  // namespace

int vgSceneCount() { return SceneCounter(); }

THintWindowMaker HintWindowClass = nullptr;

TvgCustomScene::TvgCustomScene(TComponent* owner) : TComponent(owner) {
  AddScene(this);
  m_designTime = IsDesigning();
  m_canvas = DefaultCanvasClass->CreateBuffered(GetWidth(), GetHeight());
  m_fill = std::make_unique<TvgBrush>(vgBrushNone, 0xFF000000);
  m_fill->SetOnChange(TNotifyEvent::Bind<&TvgCustomScene::FillChanged>(this));
  ++SceneCounter();
  if (vgDesigner) vgDesigner->AddScene(this);
}

TvgCustomScene::~TvgCustomScene() {
  Destroying();
  if (vgDesigner) vgDesigner->RemoveScene(this);
  CancelHint();
  // The animation clock goes with the last scene.
  if (--SceneCounter() == 0) FreeAniThread();
  SetStyle(nullptr);
  EndObjectDrag(false, 0, 0);
  OleDragLeave();
  if (m_embeddedTimer)
    if (platform::TimerService* service = platform::TimerService::Current()) service->KillTimer(m_embeddedTimer);
  if (TvgFrame* frame = m_hostFrame.Get()) frame->SetSceneObject(nullptr);
  DeleteChildren();
  NotifyFreeListeners();
  DestroyHandle();
  RemoveScene(this);
}

// ---- the window ----

void TvgCustomScene::CreateHandle(platform::WindowSystem& system, platform::WindowOptions options) {
  DestroyHandle();
  options.bounds = m_bounds;
  options.transparent = options.transparent || m_transparency;
  options.minWidth = std::max(options.minWidth, m_minWidth);
  options.minHeight = std::max(options.minHeight, m_minHeight);
  m_window = system.CreateWindow(options, *this);
  m_bounds = m_window->Bounds();
  ResizeBuffer();
  RealignRoot();
  AddUpdateRect({ 0, 0, float(GetWidth()), float(GetHeight()) });
}

void TvgCustomScene::DestroyHandle() {
  if (!m_window) return;
  CancelHint();
  EndObjectDrag(false, 0, 0);
  m_window.reset();
}

void TvgCustomScene::Show() {
  if (m_window) m_window->Show();
}

void TvgCustomScene::Hide() {
  if (m_window) m_window->Hide();
}

void TvgCustomScene::SetBounds(int left, int top, int width, int height) {
  width = std::max(width, m_minWidth);
  height = std::max(height, m_minHeight);
  const platform::IntRect bounds = platform::IntRect::OfSize(left, top, width, height);
  if (m_window) {
    m_window->SetBounds(bounds);
    m_bounds = m_window->Bounds();
  } else {
    m_bounds = bounds;
  }
  ResizeBuffer();
  RealignRoot();
}

void TvgCustomScene::SetStreamedBounds(platform::IntRect bounds) {
  if (m_designTime) m_streamedBounds = bounds;
  else SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
}

void TvgCustomScene::SetMinSize(int width, int height) {
  m_minWidth = std::max(width, 1);
  m_minHeight = std::max(height, 1);
  if (m_window) m_window->SetMinSize(m_minWidth, m_minHeight);
  if (GetWidth() < m_minWidth || GetHeight() < m_minHeight)
    SetBounds(GetLeft(), GetTop(), std::max(GetWidth(), m_minWidth), std::max(GetHeight(), m_minHeight));
}

void TvgCustomScene::ResizeBuffer() {
  m_bufferCurrent = false;
  if (m_canvas && (m_window || IsEmbedded())) m_canvas->ResizeBuffer(GetWidth(), GetHeight());
}

void TvgCustomScene::CreateEmbedded(int width, int height, const TNotifyEvent& flush) {
  m_onFlush = flush;
  m_bounds = platform::IntRect::OfSize(m_bounds.left, m_bounds.top, std::max(width, 1), std::max(height, 1));
  m_canvas->ResizeBuffer(GetWidth(), GetHeight());
  RealignRoot();
  AddUpdateRect({ 0, 0, float(GetWidth()), float(GetHeight()) });
}

TvgPoint TvgCustomScene::LocalToScreen(TvgPoint point) {
  const platform::IntPoint client { platform::Trunc(point.X), platform::Trunc(point.Y) };
  const platform::IntPoint screen =
      m_window ? m_window->ClientToScreen(client) : platform::IntPoint { client.x + GetLeft(), client.y + GetTop() };
  return { float(screen.x), float(screen.y) };
}

// ---- root objects ----

void TvgCustomScene::AddObject(TvgObject* object) {
  if (!object) return;
  if (object->GetParent()) object->SetParent(nullptr);
  if (IvgScene* old = object->GetScene(); old && old != this) old->RemoveObject(object);
  if (std::find(m_roots.begin(), m_roots.end(), object) == m_roots.end()) m_roots.push_back(object);
  object->SetNewScene(this);
  TvgVisualObject* visual = AsVisual(object);
  if (!visual || IsDestroying()) return;
  visual->RecalcUpdateRect();
  visual->RecalcAbsolute();
  visual->Repaint();
  RealignRoot();
}

void TvgCustomScene::RemoveObject(TvgObject* object) {
  const auto found = std::find(m_roots.begin(), m_roots.end(), object);
  if (found == m_roots.end()) return;
  AddUpdateRect({ 0, 0, float(GetWidth()), float(GetHeight()) });
  object->SetNewScene(nullptr);
  Notification(object, TOperation::opRemove);
  std::erase(m_roots, object);
}

void TvgCustomScene::DeleteChildren() {
  while (!m_roots.empty()) {
    TvgObject* root = m_roots.front();
    m_roots.erase(m_roots.begin());
    root->SetNewScene(nullptr);
    root->Free();
  }
}

TvgObject* TvgCustomScene::GetChildrenObject(int index) const {
  if (index < 0 || index >= GetCount()) throw platform::EListError("List index error");
  return m_roots[size_t(index)];
}

void TvgCustomScene::RealignRoot() {
  TvgVisualObject* root = AsVisual(GetRoot());
  if (!root) return;
  const TvgPoint scale = root->GetScale()->GetPoint();
  if (scale.X == 0 || scale.Y == 0 || !std::isfinite(scale.X) || !std::isfinite(scale.Y)) return;
  root->SetBounds(0, 0, float(GetWidth()) / scale.X, float(GetHeight()) / scale.Y);
}

void TvgCustomScene::EmptyObjects() {
  m_captured = nullptr;
  m_hovered = nullptr;
  m_focused = nullptr;
  m_design.EmptyObjects();
}

void TvgCustomScene::GetChildren(const TGetChildProc& proc, TComponent* root) {
  TComponent::GetChildren(proc, root);
  for (TvgObject* object : std::vector<TvgObject*>(m_roots))
    if (object->GetStored()) proc(object);
}

// ---- invalidation ----

bool TvgCustomScene::QueueMode() const { return IsEmbedded() || (m_transparency && m_window && !m_designTime); }

void TvgCustomScene::AddUpdateRect(const TvgRect& rect) {
  if (m_disableUpdate || IsLoading() || IsDestroying()) {
    // A change no pass will paint: the buffer may no longer show the scene.
    m_bufferCurrent = false;
    return;
  }
  if (!IsEmbedded() && !m_window) return;
  if (!m_canvas || (m_canvas->IsBuffered() && !m_canvas->GetBufferBits())) return;
  // A rectangle from a broken matrix never reaches integer conversion.
  if (std::isnan(rect.Left) || std::isnan(rect.Top) || std::isnan(rect.Right) || std::isnan(rect.Bottom)) return;
  TvgRect r { Clamped(rect.Left), Clamped(rect.Top), Clamped(rect.Right), Clamped(rect.Bottom) };
  r = { float(platform::Trunc64(r.Left)), float(platform::Trunc64(r.Top)), float(platform::Trunc64(r.Right) + 1),
        float(platform::Trunc64(r.Bottom) + 1) };
  if (!vgIntersectRect(r, TvgRect { 0, 0, float(GetWidth()), float(GetHeight()) })) return;
  if (QueueMode()) {
    (m_drawing ? m_pendingRects : m_updateRects).push_back(r);
    if (!m_drawing) PostDraw();
    return;
  }
  // Requests made while drawing land in the window's next update region.
  m_window->Invalidate(
      { platform::Trunc(r.Left), platform::Trunc(r.Top), platform::Trunc(r.Right), platform::Trunc(r.Bottom) });
}

// A queued rectangle counts even inside another: only the window's region
// swallows one.
bool TvgCustomScene::IsWhollyDue() { return !QueueMode() && m_window && m_window->WhollyInvalid(); }

namespace {

// The scene pixels a rectangle names when its edges lie on whole pixels.
std::optional<platform::IntRect> WholePixels(const TvgRect& r) {
  const auto whole = [](float v) { return std::isfinite(v) && std::abs(v) < kCoordinateLimit && std::trunc(v) == v; };
  if (!whole(r.Left) || !whole(r.Top) || !whole(r.Right) || !whole(r.Bottom)) return std::nullopt;
  return platform::IntRect { int(r.Left), int(r.Top), int(r.Right), int(r.Bottom) };
}

platform::IntRect Shifted(platform::IntRect r, int dy) { return { r.left, r.top + dy, r.right, r.bottom + dy }; }

float AreaOf(const TvgRect& r) { return vgRectWidth(r) * vgRectHeight(r); }

// Two rectangles become their union when it is at most this much larger
// than the two together.
constexpr float kMergedAreaAllowance = 1.25f;

std::vector<TvgRect> MergedWhereTheyOverlap(std::vector<TvgRect> rects) {
  for (size_t i = 0; i < rects.size(); ++i) {
    for (size_t j = i + 1; j < rects.size();) {
      const TvgRect united = vgUnionRect(rects[i], rects[j]);
      if (AreaOf(united) > kMergedAreaAllowance * (AreaOf(rects[i]) + AreaOf(rects[j]))) {
        ++j;
        continue;
      }
      rects[i] = united;
      rects.erase(rects.begin() + std::ptrdiff_t(j));
      j = i + 1;
    }
  }
  return rects;
}

}  // namespace

bool TvgCustomScene::ScrollPixels(TvgVisualObject& object, const TvgRect& area, float dy) {
  const std::optional<platform::IntRect> rect = WholePixels(area);
  const int rows = int(dy);
  if (!rect || float(rows) != dy || !CanMovePixels(*rect, rows) || !NothingPaintedOver(object, area)) return false;
  // What was due inside the area is due where its pixels go.
  std::vector<platform::IntRect> carried;
  for (const platform::IntRect& due : m_window->UpdateRegion())
    if (const platform::IntRect part = due.Intersected(*rect); !part.Empty())
      carried.push_back(Shifted(part, rows).Intersected(*rect));
  m_canvas->ScrollBufferRows(rect->left, rect->top, rect->right, rect->bottom, rows);
  for (const platform::IntRect& r : carried) m_window->Invalidate(r);
  m_window->Invalidate(rows > 0 ? platform::IntRect { rect->left, rect->top, rect->right, rect->top + rows }
                                : platform::IntRect { rect->left, rect->bottom + rows, rect->right, rect->bottom });
  if (std::ranges::none_of(m_movedRegion, [&](const platform::IntRect& r) { return r.Contains(*rect); }))
    m_movedRegion.push_back(*rect);
  return true;
}

// Only a window's own paints keep its buffer current wherever nothing is due:
// not while a pass runs or another scene's frame shows this one. While
// updates are held nothing moves, as nothing would be repainted; overlays
// of the design state and of the update rectangles lie over everything.
// With the whole window due there is nothing to gain.
bool TvgCustomScene::CanMovePixels(const platform::IntRect& rect, int rows) {
  if (QueueMode() || !m_window || m_drawing || m_disableUpdate || m_designTime || m_showUpdateRects || m_hostFrame ||
      vgDesigner || !m_canvas->GetBufferBits())
    return false;
  const platform::IntRect buffer = platform::IntRect::OfSize(0, 0, m_canvas->GetWidth(), m_canvas->GetHeight());
  return rows != 0 && !rect.Empty() && buffer.Contains(rect) && std::abs(rows) < rect.Height() &&
         !m_window->WhollyInvalid();
}

// Nothing painted after the object, outside it, reaches the area: no later
// sibling of it or of an ancestor, no later root, nothing an ancestor paints
// over its children; and no ancestor clips the area.
bool TvgCustomScene::NothingPaintedOver(TvgVisualObject& object, const TvgRect& area) {
  const auto reaches = [&](TvgObject* later) { return MayPaintInside(later, area); };
  TvgVisualObject* branch = &object;
  for (TvgVisualObject* parent = branch->GetVisualParent(); parent; parent = branch->GetVisualParent()) {
    if (!PaintsOwnBeforeChildren(*parent)) return false;
    if (parent->GetClipChildren() && !vgContainsRect(parent->LocalToAbsoluteBounds(parent->GetClipRect()), area))
      return false;
    for (int i = branch->GetIndex() + 1; i < parent->GetChildrenCount(); ++i)
      if (reaches(parent->GetChild(i))) return false;
    branch = parent;
  }
  const auto root = std::ranges::find(m_roots, static_cast<TvgObject*>(branch));
  return root != m_roots.end() && std::none_of(root + 1, m_roots.end(), reaches);
}

void TvgCustomScene::PostDraw() {
  if (m_window) {
    m_window->System().Post(m_window->Id(), kAddUpdateRectMessage);
    return;
  }
  // An embedded scene without a window draws on the next timer turn.
  if (m_embeddedTimer) return;
  platform::TimerService* service = platform::TimerService::Current();
  if (!service) return;
  m_embeddedTimer = service->SetTimer(1, [this, service](platform::TimerId id) {
    service->KillTimer(id);
    m_embeddedTimer = 0;
    Draw();
  });
}

void TvgCustomScene::WindowPosted(uint32_t message, intptr_t) {
  if (message != kAddUpdateRectMessage) return;
  // Every further request of this turn is served by this one pass.
  if (m_window) m_window->System().RemovePosted(m_window->Id(), kAddUpdateRectMessage);
  Draw();
}

void TvgCustomScene::WindowPaint(std::span<const platform::IntRect> rects) {
  if (rects.empty()) return;
  if (BufferShowsScene()) {
    PutBuffer(rects);
    return;
  }
  if (m_drawing) {
    // A paint from a loop run inside a pass: the window gets it back for later.
    for (const platform::IntRect& r : rects) m_window->Invalidate(r);
    return;
  }
  m_updateRects.clear();
  for (const platform::IntRect& r : rects) m_updateRects.push_back(SceneRect(r));
  m_paintRegion.assign(rects.begin(), rects.end());
  const FlagGuard flushing(m_flushToWindow);
  Draw();
}

void TvgCustomScene::EndUpdate() {
  m_disableUpdate = false;
  AddUpdateRect({ 0, 0, float(GetWidth()), float(GetHeight()) });
}

void TvgCustomScene::UpdateBuffer() {
  m_updateRects.assign(1, TvgRect { 0, 0, float(GetWidth()), float(GetHeight()) });
  Draw();
}

void TvgCustomScene::FillChanged(TObject*) {
  m_updateRects.clear();
  AddUpdateRect({ 0, 0, float(GetWidth()), float(GetHeight()) });
}

void TvgCustomScene::SetTransparency(bool value) {
  if (m_transparency == value) return;
  m_transparency = value;
  AddUpdateRect({ 0, 0, 10000, 10000 });
}

// ---- drawing ----

TvgFrame* TvgCustomScene::GetHostFrame() const { return m_hostFrame.Get(); }

void TvgCustomScene::SetHostFrame(TvgFrame* frame) { m_hostFrame = frame; }

void TvgCustomScene::Draw() {
  if (m_drawing || m_updateRects.empty() || (m_hostFrame && !m_designTime)) return;
  m_drawing = true;
  const auto finish = [this] {
    m_updateRects.clear();
    m_drawing = false;
    if (m_pendingRects.empty()) return;
    m_updateRects = std::move(m_pendingRects);
    m_pendingRects.clear();
    PostDraw();
  };
  try {
    if (m_updateRects.size() > size_t(kMaxSeparateRects)) {
      TvgRect united = m_updateRects.front();
      for (const TvgRect& r : m_updateRects) united = vgUnionRect(united, r);
      m_updateRects.assign(1, united);
    }
    const bool firstFrame = m_drawCount == 0;
    ++m_drawCount;
    const TvgRect whole { 0, 0, float(GetWidth()), float(GetHeight()) };
    const bool wholeFrame =
        std::ranges::any_of(m_updateRects, [&](const TvgRect& r) { return vgContainsRect(r, whole); });
    if (m_canvas->BeginScene()) {
      m_bufferCurrent = m_bufferCurrent || wholeFrame;
      if (firstFrame) SettleFirstRootBeforePainting();
      if (m_movedRegion.empty() || m_updateRects.size() == 1) PaintUpdateRects();
      else PaintEachUpdateRect();
      if (firstFrame) RepaintWhatTheFirstPassMoved();
      m_canvas->EndScene();
    }
    Flush();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TvgCustomScene::PaintUpdateRects() {
  m_canvas->SetMatrix(IdentityMatrix);
  m_canvas->SetClipRects(m_updateRects);
  PaintBackground();
  m_canvas->SetStrokeThickness(1);
  m_canvas->SetStrokeCap(vgCapFlat);
  m_canvas->SetStrokeJoin(vgJoinMiter);
  m_canvas->SetStrokeDash(vgDashSolid);
  m_canvas->GetStroke()->SetStyle(vgBrushSolid);
  m_canvas->GetFill()->SetStyle(vgBrushSolid);
  PaintRoots();
  m_design.PaintOverlays();
  if (m_showUpdateRects) PaintUpdateRectFrames();
}

// Cairo fills an edge pixel under a clip of several rectangles a unit apart
// from the same pixel under one: beside pixels that were moved, not painted,
// each rectangle is painted alone so that it matches a whole repaint. Those
// that mostly overlap (a caret on a strip) are painted as one.
void TvgCustomScene::PaintEachUpdateRect() {
  const std::vector<TvgRect> rects = std::move(m_updateRects);
  for (const TvgRect& r : MergedWhereTheyOverlap(rects)) {
    m_updateRects.assign(1, r);
    PaintUpdateRects();
  }
  m_updateRects = rects;
}

// The first frame styles its controls as it reaches them, and a styled control
// realigns, asking for the old and new places of what moved to be repainted.
// The first root is styled and placed before anything is painted: this pass
// then paints it as it settled, and its requests inside the pass's area need
// no second pass. Requests made once painting began still get one.
void TvgCustomScene::SettleFirstRootBeforePainting() {
  if (!m_flushToWindow || !m_window || m_designTime) return;
  TvgVisualObject* root = nullptr;
  for (size_t i = 0; i < m_roots.size() && !root; ++i) root = PaintedRoot(i);
  if (!root) return;
  const TWeakRef<TvgVisualObject> alive(root);
  m_canvas->SetMatrix(root->GetAbsoluteMatrix());
  {
    // Many controls of a frame take the same style (tabs, buttons): each is
    // written out once for all of them.
    const TLentCopier styleCopier(m_styleCopier);
    root->BeforePaint();
  }
  if (alive) PlaceShownObjects(*root);
  for (const platform::IntRect& r : m_window->TakeUpdateRegion()) {
    const bool served = std::ranges::any_of(m_paintRegion, [&](const platform::IntRect& p) { return p.Contains(r); });
    if (!served) m_window->Invalidate(r);
  }
}

// Controls styled while the first frame paints realign, and so move what was
// painted before them. Their repaint joins this frame, which then goes to the
// window once, rather than a first frame and at once a whole second one.
void TvgCustomScene::RepaintWhatTheFirstPassMoved() {
  if (!m_flushToWindow || !m_window || !m_window->HasUpdateRegion()) return;
  m_updateRects.clear();
  for (const platform::IntRect& r : m_window->TakeUpdateRegion()) {
    m_updateRects.push_back(SceneRect(r));
    const bool alreadyPut =
        std::ranges::any_of(m_paintRegion, [&](const platform::IntRect& p) { return p.Contains(r); });
    if (!alreadyPut) m_paintRegion.push_back(r);
  }
  PaintUpdateRects();
}

void TvgCustomScene::PaintBackground() {
  const TvgRect whole { -1, -1, float(GetWidth()) + 1, float(GetHeight()) + 1 };
  const TvgBrushStyle style = m_fill->GetStyle();
  const TvgColor color = m_fill->GetSolidColor();
  const bool clears = style == vgBrushNone || (style == vgBrushSolid && color < 0x01000000);
  if (m_transparency && !m_window) {
    // Embedded and see-through: the host shows what lies below.
    if (style == vgBrushNone) {
      m_canvas->ClearBeforePaint(m_updateRects, 0);
      return;
    }
  } else if (clears) {
    // An opaque scene stays opaque whatever the alpha of its colour.
    const TvgColor clear = m_transparency ? 0 : (color | 0xFF000000);
    m_canvas->ClearBeforePaint(m_updateRects, clear);
    return;
  }
  m_canvas->GetFill()->Assign(m_fill.get());
  m_canvas->FillRect(whole, 0, 0, AllCorners, 1.0f, vgCornerRound);
}

// The root at the index when this pass paints it, else null.
TvgVisualObject* TvgCustomScene::PaintedRoot(size_t index) {
  TvgVisualObject* root = AsVisual(m_roots[index]);
  if (!root || !root->GetVisible() || !root->HasUsableMatrix()) return nullptr;
  const TvgRect area = root->GetUpdateRect();
  const bool meets = std::any_of(m_updateRects.begin(), m_updateRects.end(),
                                 [&](const TvgRect& r) { return vgIntersectRect(r, area); });
  return meets ? root : nullptr;
}

void TvgCustomScene::PaintRoots() {
  for (size_t i = 0; i < m_roots.size(); ++i) {
    TvgVisualObject* root = PaintedRoot(i);
    if (!root) continue;
    const TWeakRef<TvgVisualObject> alive(root);
    m_canvas->SetMatrix(root->GetAbsoluteMatrix());
    root->BeforePaint();
    if (!alive) continue;
    root->Paint();
    root->AfterPaint();
    root->PaintChildren();
    if (alive && root->GetOnPaint()) {
      m_canvas->SetMatrix(root->GetAbsoluteMatrix());
      root->GetOnPaint()(root, m_canvas.get(), root->GetLocalRect());
    }
  }
}

void TvgCustomScene::PaintUpdateRectFrames() {
  m_canvas->ResetClipRect();
  m_canvas->SetMatrix(IdentityMatrix);
  m_canvas->GetStroke()->SetStyle(vgBrushSolid);
  m_canvas->GetStroke()->SetSolidColor(0x9000FF00);
  m_canvas->SetStrokeThickness(1);
  m_canvas->GetFill()->SetStyle(vgBrushNone);
  for (const TvgRect& r : m_updateRects) m_canvas->DrawRect(r, 0, 0, AllCorners, 0.5f, vgCornerRound);
}

// A see-through window is given every change as a request of the scene's
// own, and each pass puts what it painted: once the buffer holds a whole
// frame, a window uncovered or shown again only needs its pixels put back.
bool TvgCustomScene::BufferShowsScene() const {
  return m_bufferCurrent && QueueMode() && m_window && !m_drawing && !m_disableUpdate && m_updateRects.empty() &&
         m_canvas->GetBufferBits();
}

platform::PixelView TvgCustomScene::BufferPixels() const {
  return { reinterpret_cast<const uint8_t*>(m_canvas->GetBufferBits()), m_canvas->GetWidth(), m_canvas->GetHeight(),
           m_canvas->GetWidth() * 4 };
}

void TvgCustomScene::PutBuffer(std::span<const platform::IntRect> rects) { m_window->PutImage(BufferPixels(), rects); }

void TvgCustomScene::Flush() {
  if (IsEmbedded()) {
    m_onFlush(this);
    return;
  }
  if (!m_window || !m_canvas->GetBufferBits()) return;
  const platform::PixelView pixels = BufferPixels();
  if (QueueMode()) {
    std::vector<platform::IntRect> rects;
    for (const TvgRect& r : m_updateRects) {
      const platform::IntRect pixelsOf = PixelsOf(r, pixels.width, pixels.height);
      if (!pixelsOf.Empty()) rects.push_back(pixelsOf);
    }
    m_window->PutImage(pixels, rects);
    return;
  }
  // Outside a paint of the window there is nothing to put.
  if (!m_flushToWindow) return;
  if (m_movedRegion.empty()) {
    m_window->PutImage(pixels, m_paintRegion);
    return;
  }
  m_window->PutImage(pixels, PaintAndMovedRegion());
  m_movedRegion.clear();
}

std::vector<platform::IntRect> TvgCustomScene::PaintAndMovedRegion() const {
  std::vector<platform::IntRect> region = m_movedRegion;
  for (const platform::IntRect& painted : m_paintRegion)
    if (std::ranges::none_of(m_movedRegion, [&](const platform::IntRect& moved) { return moved.Contains(painted); }))
      region.push_back(painted);
  return region;
}

// ---- window notices ----

void TvgCustomScene::WindowShowChanged(bool shown) {
  if (shown && BufferShowsScene()) {
    const platform::IntRect whole[] = { platform::IntRect::OfSize(0, 0, GetWidth(), GetHeight()) };
    PutBuffer(whole);
  } else if (shown) {
    AddUpdateRect({ 0, 0, float(GetWidth()), float(GetHeight()) });
  } else CancelHint();
}

void TvgCustomScene::WindowResized(int width, int height) {
  m_bounds = platform::IntRect::OfSize(m_bounds.left, m_bounds.top, width, height);
  ResizeBuffer();
  RealignRoot();
  AddUpdateRect({ 0, 0, float(width), float(height) });
}

void TvgCustomScene::WindowMoved(int left, int top) {
  m_bounds = platform::IntRect::OfSize(left, top, GetWidth(), GetHeight());
}

void TvgCustomScene::WindowCloseQuery() {
  if (!m_inputEnabled) return;
  if (IvgHostForm* form = FindHostForm()) form->CloseQuery();
}

IvgHostForm* TvgCustomScene::FindHostForm() const {
  for (TComponent* owner = TComponent::GetOwner(); owner; owner = owner->GetOwner())
    if (auto* form = dynamic_cast<IvgHostForm*>(owner)) return form;
  return nullptr;
}

// ---- style, focus, active control ----

void TvgCustomScene::SetStyle(TComponent* value) {
  if (value == m_style) return;
  if (m_style) {
    if (auto* sheet = dynamic_cast<IvgStyleSheet*>(m_style)) sheet->RemoveSceneUpdater(this);
    RemoveFreeNotification(m_style);
  }
  m_style = value;
  if (m_style) {
    // Told when the sheet goes, whoever owns it.
    FreeNotification(m_style);
    if (auto* sheet = dynamic_cast<IvgStyleSheet*>(m_style)) sheet->AddSceneUpdater(this);
  }
  // A dying scene is not restyled: its objects' handlers may already be gone.
  if (!IsDestroying()) UpdateResource();
}

void TvgCustomScene::UpdateResource() {
  TvgObject* root = GetRoot();
  if (!root) return;
  // Before its first frame a window may change its sheet again (it reads its
  // layout, then loads its own sheet), and that frame styles every control it
  // paints: each then copies a style once. A scene shown by a frame of
  // another scene never draws itself, so it restyles at once.
  const FlagGuard restyling(m_restylingAtPaint, m_drawCount == 0 && !m_designTime && !m_hostFrame);
  root->UpdateResource();
}

void TvgCustomScene::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != TOperation::opRemove || !component) return;
  if (component == m_style) {
    // The sheet is going: it needs no farewell, only the controls a new look.
    m_style = nullptr;
    if (!IsDestroying()) UpdateResource();
  }
  // The weak references forget destroyed objects by themselves; objects that
  // merely leave the scene are forgotten here.
  for (TWeakRef<TvgVisualObject>* reference :
       { &m_activeControl, &m_captured, &m_hovered, &m_focused, &m_pendingAutoMove }) {
    if (reference->Get() && static_cast<TComponent*>(reference->Get()) == component) *reference = nullptr;
  }
  m_design.Forget(component);
  if (component == static_cast<TComponent*>(m_hostFrame.Get())) m_hostFrame = nullptr;
}

void TvgCustomScene::SetFocused(TvgVisualObject* object) {
  if (object == m_focused.Get()) return;
  const TWeakRef<TvgVisualObject> next(object);
  if (TvgVisualObject* old = m_focused.Get()) {
    m_focused = nullptr;
    old->KillFocus();
  }
  m_focused = next;
  if (next) next->EnterFocus();
  UpdateImeSpot();
}

// The control asked for takes the focus even when it is the active control
// already. Returning early here would leave the keys wherever they went since
// it was set: a dialog shown again would keep them on the button last
// clicked, not on the control it names.
void TvgCustomScene::SetActiveControl(TvgVisualObject* control) {
  m_activeControl = control;
  if (control && !IsLoading()) control->SetFocus();
}

// ---- loading ----

namespace {

// Updating an action may hide, show or free objects: each step looks again.
void WalkActions(TvgVisualObject& object) {
  const TWeakRef<TvgVisualObject> self(&object);
  if (!object.CheckParentVisible()) return;
  for (int i = 0; self && i < object.GetChildrenCount(); ++i) {
    const TWeakRef<TvgVisualObject> child(AsVisual(object.GetChild(i)));
    if (!child) continue;
    if (child->GetVisible()) child->InitiateAction();
    if (child) WalkActions(*child.Get());
  }
}

}  // namespace

void TvgCustomScene::InitiateAction() {
  if (TvgVisualObject* root = AsVisual(GetRoot())) WalkActions(*root);
}

void TvgCustomScene::DefineProperties(TFiler& filer) {
  TPersistent::DefineProperties(filer);
  m_design.DefineProperties(filer);
}

void TvgCustomScene::Loaded() {
  TComponent::Loaded();
  m_design.Loaded();
  m_showTimer = new TvgTimer(this);
  m_showTimer->SetInterval(1);
  m_showTimer->SetOnTimer(TNotifyEvent::Bind<&TvgCustomScene::DoShowTimer>(this));
}

void TvgCustomScene::DoShowTimer(TObject*) {
  TvgTimer* timer = m_showTimer;
  m_showTimer = nullptr;
  if (!timer) return;
  timer->SetEnabled(false);
  AddUpdateRect({ 0, 0, 65535, 65535 });
  // The timer is still ticking on the stack: it goes once the tick returned.
  FreeLater(timer);
}

}  // namespace scene
