#include "scene/controls/TvgMemo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <typeinfo>

#include "platform/base/Numbers.h"
#include "scene/controls/ItemRows.h"
#include "scene/controls/TextPositions.h"
#include "scene/controls/TvgPopupMenu.h"
#include "scene/controls/TvgScrollBar.h"
#include "scene/core/IvgScene.h"
#include "scene/core/ObjectVariants.h"
#include "scene/drawing/CanvasStateGuard.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/shapes/TvgRectangle.h"
#include "scene/styles/TvgBrushObject.h"
#include "scene/visual/TvgLayout.h"
#include "scene/visual/UpdateHold.h"

namespace scene {

namespace {

// Text is measured in a box this wide, so it never wraps.
constexpr float kMeasureExtent = 10000;
// Room kept right of the widest line.
constexpr float kWidestLineMargin = 10;
// The caret stays this far inside the viewport's right edge.
constexpr float kCaretMargin = 5;
// An edit that lays out at most this many lines measures them at once.
constexpr int kMeasuredAtOnce = 64;
// A line's text is drawn in a box this share of a line taller than the line.
constexpr float kLineOverhang = 0.25f;

}  // namespace

// ---- lines as a list ----

WideString TvgMemoLines::Get(int index) const {
  if (index < 0 || index >= GetCount()) Error("list index error", index);
  return m_memo.GetLine(index);
}

int TvgMemoLines::GetCount() const { return m_memo.GetLineCount(); }

void TvgMemoLines::Insert(int index, const WideString& text) {
  if (index < 0 || index > GetCount()) Error("list index error", index);
  const TWeakRef<TvgMemo> memo(&m_memo);
  m_memo.InsertLine(index, text);
  if (memo) m_memo.Change();
}

void TvgMemoLines::Delete(int index) {
  if (index < 0 || index >= GetCount()) Error("list index error", index);
  const TWeakRef<TvgMemo> memo(&m_memo);
  m_memo.DeleteLine(index);
  if (memo) m_memo.Change();
}

void TvgMemoLines::Clear() {
  const TWeakRef<TvgMemo> memo(&m_memo);
  m_memo.ClearLines();
  if (memo) m_memo.Change();
}

// A long memo read from a stream would otherwise be laid out and grown once a
// line; its lines are joined as they are read, not kept one string each first.
void TvgMemoLines::ReadStringList(TReader& reader) {
  if (!m_memo.TakesLinesWhole()) return TvgWideStrings::ReadStringList(reader);
  TvgMemo::TJoinedLines joined = TvgMemo::ReadJoinedLines(reader);
  const TvgUpdateScope update(*this);
  m_memo.TakeJoinedLines(std::move(joined));
}

void TvgMemoLines::SetUpdateState(bool updating) {
  TvgWideStrings::SetUpdateState(updating);
  m_memo.SetUpdateState(updating);
}

// ---- memo ----

TvgMemo::TvgMemo(TComponent* owner) : TvgScrollBox(owner) {
  m_lines = std::make_unique<TvgMemoLines>(*this);
  m_font->SetOnChange(TNotifyEvent::Bind<&TvgMemo::FontChanged>(this));
  SetCanFocused(true);
  SetCursor(platform::crIBeam);
  SetAutoCapture(true);
  SetWidth(100);
  CreatePopupMenu();
  m_boundFont.Measure = [this](std::u16string_view text) { return MeasureWidth(text); };
  m_boundFont.HasCharacter = [this](char32_t c) { return GetCanvas() && GetCanvas()->FontHasCharacter(c); };
}

TvgMemo::~TvgMemo() {
  m_font->SetOnChange({});
  if (auto* viewport = m_viewport.Get()) viewport->SetOnPaint({});
}

void TvgMemo::SetWordWrap(bool value) {
  if (value == m_wordWrap) return;
  m_wordWrap = value;
  StorePositions();
  UpdateLines();
  RestorePositions();
  Realigned();
  UpdateCaretPosition(false);
}

void TvgMemo::SetHideSelection(bool value) {
  if (value == m_hideSelection) return;
  m_hideSelection = value;
  Repaint();
}

void TvgMemo::SetUpdateState(bool updating) {
  m_updating = updating;
  if (!updating) Realign();
}

bool TvgMemo::TakeNewExtent() {
  const TvgRect bounds = GetContentBounds();
  const TvgPoint extent { vgRectWidth(bounds), vgRectHeight(bounds) };
  if (m_updating || extent == m_realignedExtent) return false;
  m_realignedExtent = extent;
  return true;
}

// A realignment moves the style's parts, which draws their effects anew: it
// waits for a change of the text's extent.
void TvgMemo::RealignToExtent() {
  if (TakeNewExtent()) Realign();
}

void TvgMemo::Realigned() {
  RealignToExtent();
  if (TvgVisualObject* viewport = m_viewport.Get()) viewport->Repaint();
  else Repaint();
}

// After an edit only the lines it laid out again are drawn anew, and the
// selection as it was drawn and as it is now. When lines came or went, the
// lines below them are moved, or else drawn anew too.
void TvgMemo::Realigned(const TMemoLineChange& change) {
  RealignUnseen();
  const bool linesMoved = change.Moved && MoveLinesAfter(change);
  RepaintLines(change.First, change.Moved && !linesMoved ? INT_MAX : change.First + change.Count - 1);
  RenumberShownSelection(change);
  RepaintSelection();
}

// The changed lines are drawn anew whatever they were numbered.
void TvgMemo::RenumberShownSelection(const TMemoLineChange& change) {
  if (m_shownSelectionFirst < 0) return;
  const int shift = change.Count - change.Replaced;
  const auto renumbered = [&](int line, int inChange) {
    if (line < change.First) return line;
    return line >= change.First + change.Replaced ? line + shift : inChange;
  };
  m_shownSelectionFirst = renumbered(m_shownSelectionFirst, change.First);
  m_shownSelectionLast = renumbered(m_shownSelectionLast, change.First + change.Count - 1);
}

void TvgMemo::RepaintSelection() {
  if (m_shownSelectionFirst >= 0) RepaintLines(m_shownSelectionFirst, m_shownSelectionLast);
  if (m_selectionActive && SelectionShown()) RepaintLines(GetSelBeg().Line, GetSelEnd().Line);
}

// The viewport's strip from line first through line last (INT_MAX: to its
// bottom); the whole viewport where its place is not plain (design time).
void TvgMemo::RepaintLines(int first, int last) {
  TvgVisualObject* viewport = m_viewport.Get();
  IvgScene* scene = GetScene();
  if (!viewport || !scene || scene->GetDesignTime()) {
    if (viewport) viewport->Repaint();
    else Repaint();
    return;
  }
  if (last < first) return;
  const float height = GetLineHeight();
  const float scroll = VScrollBarValue();
  const TvgRect local = viewport->GetLocalRect();
  // A line's text may reach a quarter line below it (see DrawLines).
  TvgRect strip { local.Left, height * float(first) - scroll - 1, local.Right,
                  last == INT_MAX ? local.Bottom : height * (float(last) + 1 + kLineOverhang) - scroll + 1 };
  if (!vgIntersectRect(strip, strip, local)) return;
  TvgRect dirty;
  if (vgIntersectRect(dirty, viewport->LocalToAbsoluteBounds(strip), viewport->GetUpdateRect()))
    scene->AddUpdateRect(dirty);
}

void TvgMemo::FontChanged(TObject* sender) {
  m_widthBound.Clear();
  m_pieceWidths.Clear();
  if (IsLoading()) return;
  StorePositions();
  UpdateLines();
  RestorePositions();
  UpdateCaretPosition(false);
  Realigned();
}

// ---- line map ----

bool TvgMemo::CanMeasure() { return GetCanvas() != nullptr; }

float TvgMemo::MeasureWidth(std::u16string_view text) {
  if (text.size() < TMemoPieceWidths::kLongText) return MeasureWhole(text);
  return m_pieceWidths.Of(text, [this](std::u16string_view piece) { return MeasureWhole(piece); });
}

float TvgMemo::MeasureWhole(std::u16string_view text) {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas || text.empty()) return 0;
  TvgRect rect { 0, 0, kMeasureExtent, kMeasureExtent };
  canvas->MeasureText(rect, rect, text, false, vgTextAlignNear, vgTextAlignNear);
  return std::max(0.0f, rect.Right);
}

float TvgMemo::TextWidth(std::u16string_view text) {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas || text.empty()) return 0;
  canvas->GetFont()->Assign(m_font.get());
  return MeasureWidth(text);
}

TMemoLayout TvgMemo::Layout() {
  TMemoLayout layout;
  layout.Width = vgRectWidth(ContentRect());
  layout.WordWrap = m_wordWrap;
  layout.Lazy = true;
  layout.MeasuredAtOnce = kMeasuredAtOnce;
  if (TvgCanvas* canvas = GetCanvas()) {
    canvas->GetFont()->Assign(m_font.get());
    layout.Measure = [this](std::u16string_view text) { return MeasureWidth(text); };
    layout.Bound = [this](std::u16string_view line) { return m_widthBound.Of(line, m_boundFont); };
  }
  return layout;
}

// Without a canvas the breaks are found all the same; the lines are measured
// and wrapped once one comes.
void TvgMemo::UpdateLines() {
  const TMemoLayout layout = Layout();
  m_map.Build(m_text, layout);
  m_mapMeasured = bool(layout.Measure);
  m_mapWidth = layout.Width;
}

// Without a canvas a line is its start alone: starts known from putting the
// text together spare a search of the whole text for its breaks.
void TvgMemo::UpdateLines(std::vector<int>&& starts) {
  const TMemoLayout layout = Layout();
  if (layout.Measure) return UpdateLines();
  m_map.TakeStarts(m_text.Empty() ? std::vector<int>() : std::move(starts));
  m_mapMeasured = false;
  m_mapWidth = layout.Width;
}

UnicodeString TvgMemo::GetLineInternal(int line) const {
  if (line < 0 || line >= m_map.Count()) return {};
  const int start = m_map.Start(line);
  const int end = line + 1 < m_map.Count() ? m_map.Start(line + 1) : m_text.Size();
  return m_text.Substr(start, end - start);
}

int TvgMemo::LineLength(int line) const {
  if (line < 0 || line >= m_map.Count()) return 0;
  const int start = m_map.Start(line);
  int end = line + 1 < m_map.Count() ? m_map.Start(line + 1) : m_text.Size();
  if (end > start && m_text[end - 1] == u'\n') --end;
  if (end > start && m_text[end - 1] == u'\r') --end;
  return end - start;
}

std::u16string_view TvgMemo::LineView(int line, int units) const {
  if (line < 0 || line >= m_map.Count() || units <= 0) return {};
  return m_text.View(m_map.Start(line), std::min(units, LineLength(line)));
}

UnicodeString TvgMemo::GetLine(int line) const {
  UnicodeString text = GetLineInternal(line);
  if (!text.empty() && text.back() == u'\n') text.pop_back();
  if (!text.empty() && text.back() == u'\r') text.pop_back();
  return text;
}

TvgWideStringList* TvgMemo::GetUnwrapLines() {
  if (!m_unwrapLines) m_unwrapLines = std::make_unique<TvgWideStringList>();
  const TvgUpdateScope update(*m_unwrapLines);
  m_unwrapLines->Clear();
  if (m_text.Empty()) return m_unwrapLines.get();
  for (int from = 0;;) {
    const int end = m_text.FindBreak(from);
    m_unwrapLines->Add(m_text.Substr(from, end - from));
    const int breakLength = BreakLength(m_text, end);
    if (breakLength == 0) break;
    from = end + breakLength;
  }
  return m_unwrapLines.get();
}

void TvgMemo::GetLineBounds(int line, int& start, int& length) const {
  if (m_map.Count() == 0) {
    start = 1;
    length = 0;
  } else if (line < 0 || line >= m_map.Count()) {
    start = 0;
    length = 0;
  } else {
    start = m_map.Start(line) + 1;
    length = int(GetLineInternal(line).size());
  }
}

float TvgMemo::GetLineWidth(int line) {
  if (line < 0 || line >= m_map.Count()) return 0;
  return std::max(m_map.MeasureLine(line, m_text, Layout()), 0.0f);
}

int TvgMemo::GetWidestLine() { return m_map.WidestBeyond(-1, m_text, Layout()); }

void TvgMemo::GetLineRealEnd(TCaretPosition p, int& lastLine, int& end) const {
  lastLine = std::clamp(p.Line, 0, std::max(m_map.Count() - 1, 0));
  while (lastLine + 1 < m_map.Count() && BreakLength(m_text, m_map.Start(lastLine + 1) - 1) == 0) ++lastLine;
  end = m_map.Count() == 0 ? 0 : m_map.Start(lastLine) + int(GetLine(lastLine).size());
}

float TvgMemo::GetLineHeight() const { return std::max(1.0f, float(platform::Round(m_font->GetSize() * 1.25f))); }

float TvgMemo::GetPageSize() { return vgRectHeight(ContentRect()) / GetLineHeight(); }

// ---- positions ----

int TvgMemo::PosToTextPos(TCaretPosition p) const {
  if (m_text.Empty() || m_map.Count() == 0) return 0;
  const int line = std::clamp(p.Line, 0, m_map.Count() - 1);
  const int end = line + 1 < m_map.Count() ? m_map.Start(line + 1) : m_text.Size();
  return m_map.Start(line) + std::clamp(p.Pos, 0, end - m_map.Start(line));
}

TCaretPosition TvgMemo::TextPosToPos(int offset) const {
  if (m_map.Count() == 0) return {};
  offset = std::clamp(offset, 0, m_text.Size());
  const int line = m_map.LineOf(offset);
  return { line, offset - m_map.Start(line) };
}

TCaretPosition TvgMemo::GetPositionShift(TCaretPosition p, int n) const {
  const int length = m_text.Size();
  int offset = std::clamp(PosToTextPos(p) + n, 0, length);
  const bool insideBreak = offset > 0 && offset < length && m_text[offset - 1] == u'\r' && m_text[offset] == u'\n';
  if (insideBreak || SplitsPair(m_text, offset)) offset += n < 0 ? -1 : 1;
  return TextPosToPos(offset);
}

TCaretPosition TvgMemo::ClampPosition(TCaretPosition p) const {
  if (m_map.Count() == 0) return {};
  const int line = std::clamp(p.Line, 0, m_map.Count() - 1);
  int pos = std::clamp(p.Pos, 0, LineLength(line));
  if (SplitsPair(m_text, m_map.Start(line) + pos)) --pos;
  return { line, pos };
}

TvgRect TvgMemo::ContentRect() {
  if (TvgVisualObject* viewport = GetContentLayout()) return viewport->GetParentedRect();
  return GetLocalRect();
}

float TvgMemo::VScrollBarValue() const {
  TvgScrollBar* bar = GetVScrollBar();
  return bar && bar->GetVisible() ? bar->GetValue() : 0;
}

float TvgMemo::HScrollBarValue() const {
  TvgScrollBar* bar = GetHScrollBar();
  return bar && bar->GetVisible() ? bar->GetValue() : 0;
}

float TvgMemo::AlignOffset(int line) {
  if (m_textAlign == vgTextAlignNear) return 0;
  const float width = vgRectWidth(ContentRect());
  const float lineWidth = m_mapMeasured ? GetLineWidth(line) : TextWidth(GetLine(line));
  if (lineWidth >= width) return 0;
  return m_textAlign == vgTextAlignCenter ? (width - lineWidth) / 2 : width - lineWidth;
}

TvgPoint TvgMemo::GetPositionPoint(TCaretPosition p) {
  const TvgRect viewport = ContentRect();
  const float prefix = p.Pos <= 0 ? 0 : TextWidth(LineView(p.Line, p.Pos));
  return { viewport.Left + prefix + AlignOffset(p.Line) - HScrollBarValue(),
           viewport.Top + GetLineHeight() * float(p.Line) - VScrollBarValue() };
}

// The column whose left edge is nearest: a character's middle divides it.
TCaretPosition TvgMemo::GetPointPosition(TvgPoint point) {
  if (m_map.Count() == 0) return {};
  const TvgRect viewport = ContentRect();
  point.X = std::clamp(point.X, viewport.Left, viewport.Right);
  point.Y = std::clamp(point.Y, viewport.Top, viewport.Bottom);
  const float height = GetLineHeight();
  const int line = std::clamp(
      platform::Trunc(float(platform::Trunc(VScrollBarValue() / height)) + (point.Y - viewport.Top) / height), 0,
      m_map.Count() - 1);
  return ClampPosition({ line, GetColumnAt(line, point.X - viewport.Left) });
}

// ---- caret and scrolling ----

void TvgMemo::SetCaretPosition(TCaretPosition p) {
  m_caret = ClampPosition(p);
  UpdateCaretPosition(true);
}

void TvgMemo::UpdateCaretPosition(bool scrollToCaret) {
  if (scrollToCaret) {
    UpdateVScrlBarByCaretPos();
    UpdateHScrlBarByCaretPos();
  }
  PlaceCaret();
}

void TvgMemo::PlaceCaret() {
  if (!GetIsFocused() && !GetCaret()) return;
  const TvgRect viewport = ContentRect();
  const TvgPoint point = GetPositionPoint(m_caret);
  SetCaretSize({ 2, GetLineHeight() });
  SetCaretPos({ point.X - viewport.Left + HScrollBarValue(), point.Y - viewport.Top + VScrollBarValue() });
  SetCaretColor(m_foreground->GetSolidColor());
}

void TvgMemo::UpdateVScrlBarByCaretPos() {
  TvgScrollBar* bar = GetVScrollBar();
  if (!bar) return;
  const float height = GetLineHeight();
  const float top = float(m_caret.Line) * height;
  if (top < bar->GetValue()) bar->SetValue(top);
  // The caret's bottom at the viewport's: whole lines give a whole value.
  const float viewport = vgRectHeight(ContentRect());
  if (top + height > bar->GetValue() + viewport) bar->SetValue(top + height - viewport);
}

// Brings the caret's x into the viewport: at its left edge when it lies to
// the left, a little inside the right edge when it lies to the right.
void TvgMemo::UpdateHScrlBarByCaretPos() {
  TvgScrollBar* bar = GetHScrollBar();
  if (!bar || !bar->GetVisible() || m_map.Count() == 0 || !CanMeasure()) return;
  const float x = TextWidth(LineView(m_caret.Line, m_caret.Pos));
  const float width = vgRectWidth(ContentRect());
  const float value = bar->GetValue();
  if (x < value) bar->SetValue(x);
  else if (x > value + width - kCaretMargin) bar->SetValue(x - width + kCaretMargin);
}

void TvgMemo::StorePositions() {
  m_storedCaret = PosToTextPos(m_caret);
  m_storedSelectionBegin = m_selectionActive ? PosToTextPos(m_selectionBegin) : -1;
  m_storedSelectionEnd = m_selectionActive ? PosToTextPos(m_selectionEnd) : -1;
}

void TvgMemo::RestorePositions() {
  if (m_storedCaret != -1) m_caret = ClampPosition(TextPosToPos(m_storedCaret));
  if (m_selectionActive && m_storedSelectionBegin != -1) {
    m_selectionBegin = ClampPosition(TextPosToPos(m_storedSelectionBegin));
    m_selectionEnd = ClampPosition(TextPosToPos(m_storedSelectionEnd));
  }
  m_storedCaret = m_storedSelectionBegin = m_storedSelectionEnd = -1;
}

TvgRect TvgMemo::GetContentBounds() {
  TvgVisualObject* viewport = GetContentLayout();
  if (!viewport) return TvgScrollBox::GetContentBounds();
  TvgRect r = viewport->GetLocalRect();
  const bool canvasCame = !m_mapMeasured && CanMeasure() && !m_text.Empty();
  if (canvasCame || (m_wordWrap && vgRectWidth(r) != m_mapWidth)) {
    StorePositions();
    UpdateLines();
    RestorePositions();
  }
  if (m_map.Count() > 0) r.Bottom = r.Top + float(m_map.Count()) * GetLineHeight();
  const int widest = m_wordWrap ? -1 : m_map.WidestBeyond(vgRectWidth(r), m_text, Layout());
  if (widest >= 0) r.Right = r.Left + m_map.Width(widest) + kWidestLineMargin;
  return r;
}

void TvgMemo::MouseWheel(TShiftState shift, int32_t delta, bool& handled) {
  const TWeakRef<TvgMemo> self(this);
  TvgScrollBox::MouseWheel(shift, delta, handled);
  if (!self) return;
  if (TvgScrollBar* bar = GetVScrollBar(); bar && bar->GetVisible()) bar->SetValue(bar->GetValue() - float(delta) / 30);
}

bool TvgMemo::CanAutoSize(float& newWidth, float& newHeight) {
  newHeight = float(platform::Round(GetLineHeight() + 2 * ContentRect().Top));
  return true;
}

// ---- moving pixels ----

namespace {

// Moves, no scaling or turning.
bool IsTranslation(const TvgMatrix& m) { return m.m11 == 1 && m.m22 == 1 && m.m12 == 0 && m.m21 == 0; }

// A rectangle whose fill alone, one opaque colour, covers the area: inside
// its outline and, one way or the other, its corners' curves. The ones with
// outlines on some sides only fill at least as far.
bool FillsOpaquely(TvgVisualObject& object, const TvgRect& area) {
  auto* rectangle = dynamic_cast<TvgRectangle*>(&object);
  if (!rectangle || !PaintsOwnBeforeChildren(object) || object.HasClipParent()) return false;
  const TvgBrush& fill = *rectangle->GetFill();
  if (fill.GetStyle() != vgBrushSolid || (fill.GetSolidColor() & 0xFF000000) != 0xFF000000) return false;
  if (!(rectangle->GetAbsoluteOpacity() >= 1)) return false;
  TvgRect inside = rectangle->GetShapeRect();
  if (rectangle->GetStroke()->GetStyle() != vgBrushNone) {
    const float half = rectangle->GetStrokeThickness() / 2;
    vgInflateRect(inside, -half, -half);
  }
  TvgRect across = inside, down = inside;
  vgInflateRect(across, -rectangle->GetxRadius(), 0);
  vgInflateRect(down, 0, -rectangle->GetyRadius());
  return vgContainsRect(rectangle->LocalToAbsoluteBounds(across), area) ||
         vgContainsRect(rectangle->LocalToAbsoluteBounds(down), area);
}

// Whether children of the parent other than those listed may paint inside the area.
bool OthersReach(TvgVisualObject& parent, std::initializer_list<TvgObject*> except, const TvgRect& area) {
  for (int i = 0; i < parent.GetChildrenCount(); ++i) {
    TvgObject* child = parent.GetChild(i);
    if (std::find(except.begin(), except.end(), child) == except.end() && MayPaintInside(child, area)) return true;
  }
  return false;
}

void CatchUpMatrices(TvgVisualObject& object) {
  object.GetAbsoluteMatrix();
  for (int i = 0; i < object.GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(object.GetChild(i))) CatchUpMatrices(*child);
}

// What of a memo a realignment may move or show otherwise: each part of its
// style but the content and what is inside a bar, which follows the bar; and
// the scroll.
struct TStylePlacement {
  struct TPart {
    TvgVisualObject* Object;
    TvgMatrix Matrix;
    TvgPoint Size;
    bool Visible;
    float Opacity;
    bool operator==(const TPart&) const = default;
  };
  std::vector<TPart> Parts;
  TvgPoint Scroll;
  bool operator==(const TStylePlacement&) const = default;
};

void AddPlacedParts(TvgVisualObject& object, const TvgObject* content, std::vector<TStylePlacement::TPart>& parts) {
  for (int i = 0; i < object.GetChildrenCount(); ++i) {
    TvgVisualObject* part = AsVisual(object.GetChild(i));
    if (!part || part == content) continue;
    parts.push_back({ part,
                      part->GetAbsoluteMatrix(),
                      { part->GetWidth(), part->GetHeight() },
                      part->GetVisible(),
                      part->GetOpacity() });
    if (!dynamic_cast<TvgScrollBar*>(part)) AddPlacedParts(*part, content, parts);
  }
}

TStylePlacement StylePlacement(TvgMemo& memo) {
  TStylePlacement placement;
  AddPlacedParts(memo, memo.GetContent(), placement.Parts);
  placement.Scroll = { memo.HScrollBarValue(), memo.VScrollBarValue() };
  return placement;
}

}  // namespace

void TvgMemo::VScrollChange(TObject* sender) {
  IvgScene* scene = GetScene();
  const std::optional<TvgRect> area = MovableTextArea();
  if (!scene || !area || !scene->ScrollPixels(*this, *area, ScrollDistance()))
    return TvgScrollBox::VScrollChange(sender);
  // The moved pixels serve the content's move: it asks for no repaint, nor
  // do its parts when their matrices catch up with it, which they do now.
  const TUpdateHold hold(scene);
  TvgScrollBox::VScrollChange(sender);
  if (TvgScrollContent* content = GetContent()) CatchUpMatrices(*content);
}

float TvgMemo::ScrollDistance() {
  return m_viewport->GetPosition()->GetY() - GetContent()->GetPosition()->GetY() - VScrollBarValue();
}

// The realignment's own repaint would take the whole memo, its effects too,
// where only the bars' range changed. Its parts' matrices catch up while
// updates are held, or they would ask for the repaint later. The memo's
// update rectangle holds its parts wherever they were aligned inside it.
void TvgMemo::RealignUnseen() {
  if (!TakeNewExtent()) return;
  const TStylePlacement placed = StylePlacement(*this);
  {
    const TUpdateHold hold(GetScene());
    Realign();
    CatchUpMatrices(*this);
  }
  if (StylePlacement(*this) != placed) return Repaint();
  for (TvgScrollBar* bar : { GetVScrollBar(), GetHScrollBar() })
    if (bar && bar->GetVisible()) bar->Repaint();
}

// The lines after the change stood `Replaced` lines below its first and now
// stand `Count` lines below it: the move takes the viewport from the higher
// of the two places down. The content's children stay: they are repainted
// where they stand and where the move took their pixels.
bool TvgMemo::MoveLinesAfter(const TMemoLineChange& change) {
  IvgScene* scene = GetScene();
  const std::optional<TvgRect> text = MovableTextArea();
  if (!scene || !text) return false;
  const float height = GetLineHeight();
  const float dy = float(change.Count - change.Replaced) * height;
  TvgRect area = *text;
  const int higher = change.First + std::min(change.Count, change.Replaced);
  area.Top = std::max(area.Top, text->Top + height * float(higher) - VScrollBarValue());
  std::vector<TvgRect> children;
  TvgScrollContent* content = GetContent();
  for (int i = 0; i < content->GetChildrenCount(); ++i)
    if (MayPaintInside(content->GetChild(i), area)) children.push_back(AsVisual(content->GetChild(i))->GetUpdateRect());
  if (!scene->ScrollPixels(*this, area, dy)) return false;
  for (TvgRect r : children) {
    scene->AddUpdateRect(r);
    vgOffsetRect(r, 0, dy);
    if (vgIntersectRect(r, r, area)) scene->AddUpdateRect(r);
  }
  return true;
}

std::optional<TvgRect> TvgMemo::MovableTextArea() {
  TvgVisualObject* viewport = m_viewport.Get();
  if (!viewport || !GetContent()) return std::nullopt;
  // The content moves in the memo's coordinates, the text in the viewport's.
  if (!IsTranslation(GetAbsoluteMatrix()) || !IsTranslation(viewport->GetAbsoluteMatrix())) return std::nullopt;
  const TvgRect area = viewport->LocalToAbsoluteBounds(viewport->GetLocalRect());
  if (!OnlyScrollingPartsReach(area)) return std::nullopt;
  return area;
}

// Under the area: the style's parts down to the viewport's parent, which
// fills it with one opaque colour, and the viewport, which paints nothing of
// its own. Over it: the text and the selection, which the viewport's paint
// handler draws where the bar says, and the content with its children
// (the caret among them), which the scroll moves.
bool TvgMemo::OnlyScrollingPartsReach(const TvgRect& area) {
  TvgVisualObject* viewport = m_viewport.Get();
  if (typeid(*viewport) != typeid(TvgLayout) ||
      viewport->GetOnPaint() != TOnPaintEvent::Bind<&TvgMemo::DoContentPaint>(this) || OthersReach(*viewport, {}, area))
    return false;
  TvgVisualObject* ground = viewport->GetVisualParent();
  if (!ground || !FillsOpaquely(*ground, area) || OthersReach(*ground, { viewport }, area)) return false;
  TvgVisualObject* branch = ground;
  for (TvgVisualObject* parent = ground->GetVisualParent(); parent != this; parent = parent->GetVisualParent()) {
    if (!parent || !PaintsOwnBeforeChildren(*parent) || OthersReach(*parent, { branch }, area)) return false;
    branch = parent;
  }
  return PaintsOwnBeforeChildren(*this);
}

// ---- painting ----

int TvgMemo::FirstVisibleLine() { return platform::Trunc(VScrollBarValue() / GetLineHeight()); }

int TvgMemo::LastVisibleLine() {
  const int last = platform::Trunc((VScrollBarValue() + vgRectHeight(ContentRect())) / GetLineHeight());
  return std::min(last, m_map.Count() - 1);
}

bool TvgMemo::SelectionShown() { return GetIsFocused() || !m_hideSelection; }

void TvgMemo::DoContentPaint(TObject* sender, TvgCanvas* canvas, TvgRect rect) {
  const bool selectionDrawn = canvas && m_map.Count() > 0 && m_selectionActive && SelectionShown();
  m_shownSelectionFirst = selectionDrawn ? GetSelBeg().Line : -1;
  m_shownSelectionLast = selectionDrawn ? GetSelEnd().Line : -1;
  if (!canvas || m_map.Count() == 0) return;
  const CanvasStateGuard state(*canvas);
  canvas->IntersectClipRect(rect);
  canvas->GetFont()->Assign(m_font.get());
  canvas->GetFill()->Assign(m_foreground.get());
  const TvgRect viewport = ContentRect();
  DrawLines(*canvas, viewport);
  if (SelectionShown()) DrawSelection(*canvas, viewport);
}

// Only the lines the scene repaints now are laid out and drawn.
void TvgMemo::DrawLines(TvgCanvas& canvas, const TvgRect& viewport) {
  const float height = GetLineHeight();
  TvgRect repainted;
  const bool partly = m_viewport && RepaintedArea(*m_viewport.Get(), repainted);
  for (int line = FirstVisibleLine(), last = LastVisibleLine(); line <= last; ++line) {
    const float top = height * float(line) - VScrollBarValue();
    const float bottom = top + height * (1 + kLineOverhang);
    if (partly && (bottom < repainted.Top || top > repainted.Bottom)) continue;
    TvgPoint point = GetPositionPoint({ line, 0 });
    point.X -= viewport.Left;
    point.Y -= viewport.Top;
    const TvgRect target { point.X, point.Y, point.X + 65535, point.Y + height * (1 + kLineOverhang) };
    // A glyph's ink may reach past its advance by some of a line's height.
    DrawLineText(canvas, target, line, -height, vgRectWidth(viewport) + height);
  }
}

void TvgMemo::DrawLineText(TvgCanvas& canvas, const TvgRect& target, int line, float left, float right) {
  const TvgRect clip = GetLocalRect();
  const std::u16string_view text = LineView(line, LineLength(line));
  if (text.size() < TMemoPieceWidths::kLongText)
    return canvas.FillText(target, clip, text, false, 1, vgTextAlignNear, vgTextAlignNear);
  const std::vector<TMemoPieceWidths::TPiece>& pieces =
      m_pieceWidths.Pieces(text, [this](std::u16string_view piece) { return MeasureWhole(piece); });
  if (pieces.empty()) return canvas.FillText(target, clip, text, false, 1, vgTextAlignNear, vgTextAlignNear);
  double x = target.Left;
  for (const TMemoPieceWidths::TPiece& piece : pieces) {
    if (x >= double(right)) break;
    if (x + double(piece.Width) > double(left)) {
      const TvgRect pieceTarget { float(x), target.Top, float(x) + (target.Right - target.Left), target.Bottom };
      canvas.FillText(pieceTarget, clip, text.substr(piece.Start, piece.Length), false, 1, vgTextAlignNear,
                      vgTextAlignNear);
    }
    x += double(piece.Width);
  }
}

// The highlight is clipped to the viewport, however large the memo.
void TvgMemo::DrawSelection(TvgCanvas& canvas, const TvgRect& viewport) {
  const std::vector<TvgRect> area = GetSelArea();
  if (area.empty()) return;
  canvas.GetFill()->Assign(m_selectionFill.get());
  const TvgRect bounds { 0, 0, vgRectWidth(viewport), vgRectHeight(viewport) };
  for (TvgRect r : area) {
    vgOffsetRect(r, -viewport.Left, -viewport.Top);
    TvgRect visible;
    if (vgIntersectRect(visible, r, bounds)) canvas.FillRect(visible, 0, 0, AllCorners, 1);
  }
}

std::vector<TvgRect> TvgMemo::GetSelArea() {
  std::vector<TvgRect> area;
  if (!m_selectionActive || m_map.Count() == 0) return area;
  const TCaretPosition begin = GetSelBeg();
  const TCaretPosition end = GetSelEnd();
  const int first = std::max(begin.Line, FirstVisibleLine());
  const int last = std::max(std::min(end.Line, LastVisibleLine()), first);
  const float height = GetLineHeight();
  for (int line = first; line <= last && line < m_map.Count(); ++line) {
    const TvgPoint left = GetPositionPoint({ line, 0 });
    const TvgPoint right = GetPositionPoint({ line, int(GetLine(line).size()) });
    TvgRect r { left.X, left.Y, right.X, left.Y + height };
    if (line == begin.Line) r.Left = GetPositionPoint(begin).X;
    if (line == end.Line) r.Right = GetPositionPoint(end).X;
    area.push_back(r);
  }
  return area;
}

// ---- style ----

void TvgMemo::ApplyStyle() {
  const TWeakRef<TvgMemo> self(this);
  TvgScrollBox::ApplyStyle();
  if (!self) return;
  if (TvgVisualObject* viewport = GetContentLayout()) {
    viewport->SetOnPaint(TOnPaintEvent::Bind<&TvgMemo::DoContentPaint>(this));
    m_viewport = viewport;
  }
  if (auto* selection = dynamic_cast<TvgBrushObject*>(FindResource(u"selection")))
    m_selectionFill->Assign(selection->GetBrush());
  if (auto* foreground = dynamic_cast<TvgBrushObject*>(FindResource(u"foreground")))
    m_foreground->Assign(foreground->GetBrush());
  // The style brings the viewport's width and, in a scene, the canvas.
  StorePositions();
  UpdateLines();
  RestorePositions();
  Realigned();
}

void TvgMemo::FreeStyle() {
  if (auto* viewport = m_viewport.Get()) viewport->SetOnPaint({});
  m_viewport = nullptr;
  TvgScrollBox::FreeStyle();
}

// ---- data ----

Variant TvgMemo::GetData() { return Variant(m_text.Whole()); }

void TvgMemo::SetData(const Variant& value) {
  if (VarIsEvent(value)) m_onChange = TNotifyEvent::FromMethod(VariantToEvent(value));
  else SetText(value.AsString());
}

// ---- registration ----

void DeclareMemoClasses(TClassRegistry& registry) {
  using M = TvgMemo;
  registry.Enum<TEditCharCase>(u"TEditCharCase", { u"ecNormal", u"ecUpperCase", u"ecLowerCase" });
  registry.Class<M, TvgScrollBox>(u"TvgMemo")
      .Prop(u"Cursor", &M::GetCursor, &M::SetCursor)
      .Default(platform::crIBeam)
      .Prop(u"CanFocused", &M::GetCanFocused, &M::SetCanFocused)
      .Default(true)
      .Prop(u"DisableFocusEffect", &M::GetDisableFocusEffect, &M::SetDisableFocusEffect)
      .Default(false)
      .Prop(u"TabOrder", &M::GetTabOrder, &M::SetTabOrder)
      .Default(-1)
      .Prop(u"AutoSelect", &M::GetAutoSelect, &M::SetAutoSelect)
      .Default(true)
      .Prop(u"CharCase", &M::GetCharCase, &M::SetCharCase)
      .Default(ecNormal)
      .Prop(u"Enabled", &M::GetEnabled, &M::SetEnabled)
      .Default(true)
      .Prop(u"HideSelection", &M::GetHideSelection, &M::SetHideSelection)
      .Default(true)
      .Prop(u"MaxLength", &M::GetMaxLength, &M::SetMaxLength)
      .Default(0)
      .Prop(u"ReadOnly", &M::GetReadOnly, &M::SetReadOnly)
      .Default(false)
      .Prop(u"OnChange", &M::GetOnChange, &M::SetOnChange)
      .Prop(u"OnChangeTracking", &M::GetOnChangeTracking, &M::SetOnChangeTracking)
      .Prop(u"WordWrap", &M::GetWordWrap, &M::SetWordWrap)
      .Default(false)
      .Prop(u"Lines", &M::GetLines, &M::SetLines)
      .Stored(false)
      .Prop(u"Font", &M::GetFont, &M::SetFont)
      .Prop(u"Text", &M::GetText, &M::SetText)
      .Taking(&M::TakeText)
      .Prop(u"TextAlign", &M::GetTextAlign, &M::SetTextAlign)
      .Default(vgTextAlignNear)
      .Prop(u"BindingSource", &M::GetBindingSource, &M::SetBindingSource);
  registry.Class<TvgHudMemo, M>(u"TvgHudMemo");
  // Named so that the inspector's row of Lines shows its class.
  registry.Class<TvgMemoLines, TvgWideStrings>(u"TvgMemoLines");
}

}  // namespace scene
