// The memo's editing: the two primitive edits, keys, mouse, selection,
// clipboard, context menu, change events, line operations and undo.

#include <algorithm>
#include <climits>
#include <optional>
#include <typeinfo>
#include <utility>

#include "platform/base/Collation.h"
#include "platform/base/HeapPages.h"
#include "platform/base/Numbers.h"
#include "scene/controls/EditMenu.h"
#include "scene/controls/TextPositions.h"
#include "scene/controls/TvgMemo.h"
#include "scene/controls/TvgPopupMenu.h"
#include "scene/core/TReader.h"

namespace scene {

namespace {

const char16_t kLineBreak[] = u"\r\n";

bool ExactlyCtrl(TShiftState shift) { return shift == TShiftState { platform::ssCtrl }; }
bool ExactlyShift(TShiftState shift) { return shift == TShiftState { platform::ssShift }; }

// DEL and the C1 controls make no text, whatever key sent them.
bool MakesText(char16_t c) { return c >= 32 && !(c >= 127 && c <= 159); }

// Whether CleanMemoText would change the units: an end, a break, half a pair
// (a unit of either half). Every unit is looked at, without an early exit or
// a branch, which the compiler does many at a time: a line seldom needs it.
bool AnyNeedsCleaning(std::u16string_view units) {
  bool found = false;
  for (const char16_t c : units) {
    const bool surrogate = (c & 0xF800) == 0xD800;
    found |= (c == u'\0') | (c == u'\r') | (c == u'\n') | surrogate;
  }
  return found;
}

bool Before(TCaretPosition a, TCaretPosition b) { return a.Line < b.Line || (a.Line == b.Line && a.Pos < b.Pos); }

}  // namespace

// ---- text ----

UnicodeString TvgMemo::ConvertCase(std::u16string_view text) const {
  switch (m_charCase) {
    case ecUpperCase: return platform::SimpleUpperCase(text);
    case ecLowerCase: return platform::SimpleLowerCase(text);
    default: return UnicodeString(text);
  }
}

// A text from outside: the map is built anew. The undo history stays; undo
// replays it at its offsets in the new text, as far as they reach.
void TvgMemo::SetText(const UnicodeString& value) {
  if (ValidText(value)) AssignText(m_charCase == ecNormal ? WithRoomToEdit(value) : ConvertCase(value));
}

void TvgMemo::TakeText(UnicodeString&& value) {
  if (ValidText(value)) AssignText(m_charCase == ecNormal ? std::move(value) : ConvertCase(value));
}

void TvgMemo::AssignText(UnicodeString&& text) {
  if (m_text.Equals(text)) return;
  m_text.Assign(std::move(text));
  m_textCase = m_charCase;
  m_selectionActive = false;
  UpdateLines();
  m_caret = ClampPosition(m_caret);
  Realigned();
  TextChanged();
}

// What Clear and an Add of each line leave while loading: the text emptied,
// an empty line added to an empty text adding nothing, each later one added
// after a break, the caret at the start. Only a plain memo with nothing to
// cut and nobody to tell of each step takes them so.
bool TvgMemo::TakesLinesWhole() const {
  const bool watched = m_onChange || HasBindingObjects() || ChecksText() || !IsLoading();
  return !watched && m_maxLength <= 0 && !(m_selectionActive && m_text.Empty());
}

TvgMemo::TJoinedLines TvgMemo::ReadJoinedLines(TReader& reader) {
  const TReader::TStringListSize size = reader.PeekStringListSize();
  TJoinedLines joined;
  UnicodeString& text = joined.Text;
  platform::ReserveForWriting(text, RoomToEdit(size_t(size.Units + 2 * size.Count)));
  joined.Starts.reserve(size_t(size.Count));
  joined.Starts.push_back(0);
  reader.ReadListBegin();
  // Each line is read onto the end of the text and cleaned there if need be;
  // a cleaned line's breaks are all CR LF.
  while (!reader.EndOfList()) {
    if (!text.empty()) {
      text += kLineBreak;
      joined.Starts.push_back(int(text.size()));
    }
    const size_t start = text.size();
    reader.AppendString(text);
    if (AnyNeedsCleaning(std::u16string_view(text).substr(start))) {
      const UnicodeString line = text.substr(start);
      text.resize(start);
      text += CleanMemoText(line);
      for (size_t i = start; i < text.size(); ++i)
        if (text[i] == u'\r') joined.Starts.push_back(int(i + 2));
    }
  }
  reader.ReadListEnd();
  return joined;
}

void TvgMemo::TakeJoinedLines(TJoinedLines&& joined) {
  UnicodeString& text = joined.Text;
  if (m_text.Empty() && text.empty()) return;
  m_text.Assign(m_charCase == ecNormal ? std::move(text) : ConvertCase(text));
  m_textCase = m_charCase;
  m_selectionActive = false;
  m_caret = {};
  UpdateLines(std::move(joined.Starts));
  Realigned();
  TextChanged();
}

void TvgMemo::TextChanged() {
  const TWeakRef<TvgMemo> self(this);
  if (!IsLoading()) m_onChangeTracking(this);
  if (self) m_pendingChange = true;
}

// The text is edited in place and put back when refused: a copy of a long
// text would cost more than the edit, and only a text that may be refused
// keeps what the edit removed. A CharCase takes the whole text, so
// text from before a change of it is converted at the next edit; the
// conversion keeps every offset, though not every line's width.
std::optional<TMemoLineChange> TvgMemo::Edit(int offset, int removed, std::u16string_view inserted) {
  const UnicodeString converted = m_charCase == ecNormal ? UnicodeString() : ConvertCase(inserted);
  const std::u16string_view put = m_charCase == ecNormal ? inserted : std::u16string_view(converted);
  const UnicodeString old = ChecksText() ? m_text.Substr(offset, removed) : UnicodeString();
  m_text.Replace(offset, removed, put);
  std::optional<UnicodeString> unconverted;
  if (m_charCase != ecNormal && m_textCase != m_charCase) {
    UnicodeString whole = ConvertCase(m_text.Whole());
    if (!m_text.Equals(whole)) {
      unconverted = m_text.Whole();
      m_text.Assign(std::move(whole));
    }
  }
  if (ChecksText() && !ValidText(m_text.Whole())) {
    if (unconverted) m_text.Assign(std::move(*unconverted));
    m_text.Replace(offset, int(put.size()), old);
    return std::nullopt;
  }
  m_textCase = m_charCase;
  const TMemoLayout layout = Layout();
  const bool remeasure = bool(layout.Measure) != m_mapMeasured || (m_wordWrap && layout.Width != m_mapWidth);
  if (remeasure || unconverted) {
    const int replaced = m_map.Count();
    m_map.Build(m_text, layout);
    m_mapMeasured = bool(layout.Measure);
    m_mapWidth = layout.Width;
    return TMemoLineChange { 0, m_map.Count(), true, replaced };
  }
  return m_map.Update(m_text, offset, removed, int(inserted.size()), layout);
}

bool TvgMemo::ChecksText() const { return typeid(*this) != typeid(TvgMemo) && typeid(*this) != typeid(TvgHudMemo); }

int TvgMemo::Shifted(int position, int offset, int removed, int inserted) {
  if (removed == 0) return position >= offset ? position + inserted : position;
  if (position >= offset + removed) return position - removed + inserted;
  return std::min(position, offset);
}

// Caret and selection keep their place in the text around an edit elsewhere.
void TvgMemo::KeepPositions(int offset, int removed, int inserted) {
  StorePositions();
  m_storedCaret = Shifted(m_storedCaret, offset, removed, inserted);
  if (m_storedSelectionBegin != -1) {
    m_storedSelectionBegin = Shifted(m_storedSelectionBegin, offset, removed, inserted);
    m_storedSelectionEnd = Shifted(m_storedSelectionEnd, offset, removed, inserted);
  }
}

// Inserted breaks become CR LF: a lone CR typed before an LF would join it,
// and the text would no longer hold what undo recorded.
void TvgMemo::InsertAfter(TCaretPosition p, std::u16string_view text, TInsertOptions options) {
  const UnicodeString clean = CleanMemoText(text);
  InsertText(PosToTextPos(p), clean, options, options.Contains(ioCanUndo) ? TRecord::Undoable : TRecord::Unrecorded);
}

void TvgMemo::DeleteFrom(TCaretPosition p, int count, TDeleteOptions options) {
  DeleteText(PosToTextPos(p), count, options, options.Contains(doCanUndo) ? TRecord::Undoable : TRecord::Unrecorded);
}

// The cut never splits a pair or a CR LF; what undo puts back is never cut.
void TvgMemo::InsertText(int offset, std::u16string_view text, TInsertOptions options, TRecord record) {
  offset = std::clamp(offset, 0, m_text.Size());
  if (m_maxLength > 0 && record != TRecord::Replay) {
    size_t room = size_t(std::max(m_maxLength - m_text.Size(), 0));
    if (text.size() > room) {
      if (room > 0 && (SplitsPair(text, int(room)) || (text[room - 1] == u'\r' && text[room] == u'\n'))) --room;
      text = text.substr(0, room);
    }
  }
  if (text.empty()) return;
  const int length = int(text.size());
  const int caret = PosToTextPos(m_caret);
  KeepPositions(offset, 0, length);
  // The caret moves on by what was inserted, wherever that was (a loading
  // memo keeps it).
  m_storedCaret = IsLoading() ? caret : caret + length;
  const std::optional<TMemoLineChange> change = Edit(offset, 0, text);
  if (!change) {
    m_storedCaret = m_storedSelectionBegin = m_storedSelectionEnd = -1;
    return;
  }
  RestorePositions();
  if (record == TRecord::Undoable) m_undo.FragmentInserted(offset, length, options.Contains(ioUnDoPairedWithPriv));
  if (options.Contains(ioSelected)) {
    m_selectionBegin = TextPosToPos(offset);
    m_selectionEnd = TextPosToPos(offset + length);
    m_selectionActive = true;
    m_caret = ClampPosition(m_selectionEnd);
  }
  Realigned(*change);
  PlaceCaret();
  TextChanged();
}

// A CR LF pair and a surrogate pair go whole; undo deletes exactly what it recorded.
void TvgMemo::DeleteText(int offset, int count, TDeleteOptions options, TRecord record) {
  const int length = m_text.Size();
  offset = std::clamp(offset, 0, length);
  count = std::min(count, length - offset);
  if (count <= 0) return;
  if (record != TRecord::Replay) {
    const int last = offset + count - 1;
    if ((m_text[last] == u'\r' && BreakLength(m_text, last) == 2) || SplitsPair(m_text, offset + count)) ++count;
    if ((m_text[offset] == u'\n' && offset > 0 && m_text[offset - 1] == u'\r') || SplitsPair(m_text, offset)) {
      --offset;
      ++count;
    }
  }
  UnicodeString fragment = record == TRecord::Undoable ? m_text.Substr(offset, count) : UnicodeString();
  const bool selectionSpans = GetSelLength() > 0;
  KeepPositions(offset, count, 0);
  const std::optional<TMemoLineChange> change = Edit(offset, count, {});
  if (!change) {
    m_storedCaret = m_storedSelectionBegin = m_storedSelectionEnd = -1;
    return;
  }
  RestorePositions();
  if (record == TRecord::Undoable) m_undo.FragmentDeleted(offset + 1, std::move(fragment));
  if (options.Contains(doMoveCaret) || selectionSpans) {
    m_selectionActive = false;
    m_caret = ClampPosition(TextPosToPos(offset));
  }
  Realigned(*change);
  PlaceCaret();
  TextChanged();
}

// ---- lines ----

void TvgMemo::InsertLine(int line, const UnicodeString& text) {
  const int count = GetLineCount();
  if (line < 0 || line > count) return;
  if (line < count) InsertAfter({ line, 0 }, text + kLineBreak, {});
  else if (count == 0) InsertAfter({ 0, 0 }, text, {});
  else InsertAfter({ line - 1, int(GetLineInternal(line - 1).size()) }, kLineBreak + text, {});
}

// The line goes with one break: its own, or for the last line the one before it.
void TvgMemo::DeleteLine(int line) {
  const int count = GetLineCount();
  if (line < 0 || line >= count) return;
  const int start = m_map.Start(line);
  const int length = int(GetLineInternal(line).size());
  if (line < count - 1 || line == 0) {
    DeleteText(start, length, {}, TRecord::Unrecorded);
    return;
  }
  const int before = BreakLength(m_text, start - 2) == 2 ? 2 : (BreakLength(m_text, start - 1) > 0 ? 1 : 0);
  DeleteText(start - before, length + before, {}, TRecord::Unrecorded);
}

// ---- selection ----

TCaretPosition TvgMemo::GetSelBeg() const {
  return Before(m_selectionBegin, m_selectionEnd) ? m_selectionBegin : m_selectionEnd;
}

TCaretPosition TvgMemo::GetSelEnd() const {
  return Before(m_selectionBegin, m_selectionEnd) ? m_selectionEnd : m_selectionBegin;
}

int TvgMemo::GetSelStart() const { return PosToTextPos(m_selectionActive ? GetSelBeg() : m_caret); }

int TvgMemo::GetSelLength() const {
  return m_selectionActive ? PosToTextPos(GetSelEnd()) - PosToTextPos(GetSelBeg()) : 0;
}

UnicodeString TvgMemo::GetSelText() const {
  if (!m_selectionActive) return {};
  return m_text.Substr(GetSelStart(), GetSelLength());
}

void TvgMemo::SelectAtPos(TCaretPosition p) {
  if (!m_selectionActive) {
    m_selectionBegin = p;
    m_selectionActive = true;
  }
  m_selectionEnd = p;
}

// The caret jumps to the end without scrolling there: focus entry selects
// all, and the view must stay where the user pressed. Ctrl+A scrolls through
// the key's own caret update.
void TvgMemo::SelectAll() {
  m_selectionBegin = {};
  m_selectionEnd = TextPosToPos(m_text.Size());
  m_selectionActive = true;
  m_caret = ClampPosition(m_selectionEnd);
  Repaint();
}

void TvgMemo::SelectWord() {
  m_selectionBegin = GetPrivWordBeging(m_caret);
  m_selectionEnd = GetNextWordBeging(m_caret);
  m_selectionActive = true;
  Repaint();
}

TCaretPosition TvgMemo::GetNextWordBeging(TCaretPosition p) const {
  const UnicodeString line = GetLine(p.Line);
  if (p.Pos < int(line.size())) return { p.Line, NextWordStart(line, p.Pos) };
  if (p.Line + 1 < GetLineCount()) return { p.Line + 1, 0 };
  return p;
}

TCaretPosition TvgMemo::GetPrivWordBeging(TCaretPosition p) const {
  if (p.Pos > 0) return { p.Line, PreviousWordStart(GetLine(p.Line), p.Pos) };
  if (p.Line > 0) return { p.Line - 1, int(GetLine(p.Line - 1).size()) };
  return p;
}

// ---- caret movement ----

int TvgMemo::GetColumnAt(int line, float x) {
  const UnicodeString text = GetLine(line);
  const std::u16string_view view(text);
  x += HScrollBarValue() - AlignOffset(line);
  const auto middleAfter = [&](int column) {
    const int next = column + UnitsAfter(text, column);
    return (TextWidth(view.substr(0, size_t(column))) + TextWidth(view.substr(0, size_t(next)))) / 2;
  };
  int low = 0;
  int high = int(text.size());
  while (low < high) {
    const int middle = (low + high) / 2;
    if (middleAfter(middle) < x) low = middle + 1;
    else high = middle;
  }
  return SplitsPair(text, low) ? low + 1 : low;
}

void TvgMemo::MoveCaretVertical(int lines) {
  if (GetLineCount() == 0) return;
  const int target = std::clamp(m_caret.Line + lines, 0, GetLineCount() - 1);
  const float x = float(platform::Round(GetPositionPoint(m_caret).X)) - ContentRect().Left;
  m_caret = ClampPosition({ target, GetColumnAt(target, x) });
}

bool TvgMemo::CaretKey(uint16_t key, TShiftState shift) {
  namespace vk = platform::vk;
  const bool ctrl = shift.Contains(platform::ssCtrl);
  switch (key) {
    case vk::Prior:
    case vk::Next: {
      const int page = std::max(platform::Round(GetPageSize()), 1);
      MoveCaretVertical(key == vk::Prior ? -page : page);
      return true;
    }
    case vk::End:
      if (ctrl) m_caret = ClampPosition({ GetLineCount() - 1, INT_MAX });
      else m_caret = ClampPosition({ m_caret.Line, INT_MAX });
      return true;
    case vk::Home: m_caret = ctrl ? TCaretPosition {} : TCaretPosition { m_caret.Line, 0 }; return true;
    case vk::Left:
      m_caret = ClampPosition(ctrl ? GetPrivWordBeging(m_caret) : GetPositionShift(m_caret, -1));
      return true;
    case vk::Right:
      m_caret = ClampPosition(ctrl ? GetNextWordBeging(m_caret) : GetPositionShift(m_caret, 1));
      return true;
    case vk::Up:
    case vk::Down: MoveCaretVertical(key == vk::Up ? -1 : 1); return true;
    default: return false;
  }
}

void TvgMemo::FollowCaret(TCaretPosition oldCaret, bool extend) {
  if (extend) {
    if (!m_selectionActive) SelectAtPos(oldCaret);
    SelectAtPos(m_caret);
  } else {
    m_selectionActive = false;
  }
  RepaintSelection();
}

// ---- keys ----

void TvgMemo::KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  namespace vk = platform::vk;
  const TWeakRef<TvgMemo> self(this);
  TvgScrollBox::KeyDown(key, keyChar, shift);
  if (!self) return;
  const TCaretPosition oldCaret = m_caret;
  if (key == vk::Return && !m_readOnly) {
    TypeText(kLineBreak);
    key = 0;
  }
  if (!self) return;
  if (key == vk::Back || key == vk::Delete) {
    DeleteKey(key, shift);
  } else if (key == vk::Insert) {
    if (shift.Contains(platform::ssCtrl)) CopyToClipboard();
    else if (shift.Contains(platform::ssShift)) PasteFromClipboard();
  } else if (CaretKey(key, shift)) {
    FollowCaret(oldCaret, shift.Contains(platform::ssShift));
  }
  if (!self) return;
  if (key != 0) m_typedPair.Reset();
  if (keyChar != 0 && ExactlyCtrl(shift) && Shortcut(keyChar)) keyChar = 0;
  if (!self) return;
  if (MakesText(keyChar) && platform::TypesText(shift) && !m_readOnly) {
    const std::u16string_view character = m_typedPair.Feed(keyChar);
    if (!character.empty()) TypeText(character);
    keyChar = 0;
  }
  if (self) UpdateCaretPosition(true);
}

void TvgMemo::DeleteKey(uint16_t key, TShiftState shift) {
  if (m_readOnly) return;
  if (GetSelLength() > 0) {
    if (ExactlyShift(shift)) CutToClipboard();
    else ClearSelection();
    return;
  }
  const int caret = PosToTextPos(m_caret);
  if (key == platform::vk::Delete) {
    DeleteText(caret, UnitsAfter(m_text, caret), { doMoveCaret }, TRecord::Undoable);
  } else if (caret > 0) {
    const int from = PosToTextPos(GetPositionShift(m_caret, -1));
    DeleteText(from, caret - from, { doMoveCaret }, TRecord::Undoable);
  }
}

bool TvgMemo::Shortcut(char16_t letter) {
  switch (platform::AsciiLower(letter)) {
    case u'a': SelectAll(); return true;
    case u'c': CopyToClipboard(); return true;
    case u'v': PasteFromClipboard(); return true;
    case u'x': CutToClipboard(); return true;
    case u'z': return true;
    default: return false;
  }
}

// Typing over a selection replaces it: one undo brings the selection back.
void TvgMemo::TypeText(std::u16string_view text) {
  TInsertOptions options { ioMoveCaret, ioCanUndo };
  if (GetSelLength() > 0) {
    const TWeakRef<TvgMemo> self(this);
    DeleteText(GetSelStart(), GetSelLength(), { doMoveCaret }, TRecord::Undoable);
    if (!self) return;
    options.Include(ioUnDoPairedWithPriv);
  }
  m_selectionActive = false;
  InsertText(PosToTextPos(m_caret), text, options, TRecord::Undoable);
}

// ---- mouse ----

void TvgMemo::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgMemo> self(this);
  TvgScrollBox::MouseDown(button, shift, x, y);
  if (!self || button != platform::mbLeft || !vgPtInRect({ x, y }, ContentRect())) return;
  if (shift.Contains(platform::ssDouble)) {
    m_selecting = false;
    SelectWord();
    return;
  }
  m_selecting = true;
  SetCaretPosition(GetPointPosition({ x, y }));
  m_selectionActive = false;
  SelectAtPos(m_caret);
  Repaint();
}

void TvgMemo::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TvgMemo> self(this);
  TvgScrollBox::MouseMove(shift, x, y, dx, dy);
  if (!self) return;
  m_lastMousePoint = { x, y };
  if (m_selecting) SelectAtMousePoint();
}

void TvgMemo::SelectAtMousePoint() {
  SetCaretPosition(GetPointPosition(m_lastMousePoint));
  SelectAtPos(m_caret);
  Repaint();
}

void TvgMemo::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgMemo> self(this);
  TvgScrollBox::MouseUp(button, shift, x, y);
  if (!self) return;
  m_selecting = false;
  if (m_selectionActive && GetSelLength() == 0) m_selectionActive = false;
}

// ---- clipboard ----

void TvgMemo::CopyToClipboard() {
  if (const UnicodeString text = GetSelText(); !text.empty()) PutTextOnClipboard(text);
}

void TvgMemo::PasteFromClipboard() {
  if (m_readOnly) return;
  const UnicodeString text = CleanMemoText(ClipboardText());
  if (text.empty()) return;
  const TWeakRef<TvgMemo> self(this);
  TypeText(text);
  if (!self) return;
  Change();
  if (self) UpdateCaretPosition(true);
}

void TvgMemo::ClearSelection() {
  if (m_readOnly || GetSelLength() == 0) return;
  DeleteText(GetSelStart(), GetSelLength(), { doMoveCaret }, TRecord::Undoable);
}

// The selection goes only once it is safely on the clipboard.
void TvgMemo::CutToClipboard() {
  const UnicodeString text = GetSelText();
  if (text.empty() || !PutTextOnClipboard(text)) return;
  ClearSelection();
}

// ---- context menu ----

void TvgMemo::CreatePopupMenu() {
  m_menu = MakeEditMenu({
      { kUndoCaption, TNotifyEvent::Bind<&TvgMemo::DoUndo>(this), u"" },
      { kCutCaption, TNotifyEvent::Bind<&TvgMemo::DoCut>(this), u"Ctrl+X" },
      { kCopyCaption, TNotifyEvent::Bind<&TvgMemo::DoCopy>(this), u"Ctrl+C" },
      { kPasteCaption, TNotifyEvent::Bind<&TvgMemo::DoPaste>(this), u"Ctrl+V" },
      { kDeleteCaption, TNotifyEvent::Bind<&TvgMemo::DoDelete>(this), u"Del" },
      { kSelectAllCaption, TNotifyEvent::Bind<&TvgMemo::DoSelectAll>(this), u"Ctrl+A" },
  });
}

void TvgMemo::UpdatePopupMenuItems() {
  const bool selected = !GetSelText().empty();
  EnableEditMenuItem(*m_menu, kUndoCaption, m_undo.Count() > 0 && !m_readOnly);
  EnableEditMenuItem(*m_menu, kCutCaption, selected && !m_readOnly);
  EnableEditMenuItem(*m_menu, kCopyCaption, selected);
  EnableEditMenuItem(*m_menu, kPasteCaption, !m_readOnly && ClipboardOffersText());
  EnableEditMenuItem(*m_menu, kDeleteCaption, selected && !m_readOnly);
  EnableEditMenuItem(*m_menu, kSelectAllCaption, !m_text.Equals(GetSelText()));
}

// An object menu set on the memo wins; only without one the memo shows its own.
void TvgMemo::ContextMenu(TvgPoint screenPoint) {
  if (GetPopupMenu()) {
    TvgScrollBox::ContextMenu(screenPoint);
    return;
  }
  UpdatePopupMenuItems();
  PopupEditMenu(*this, *m_menu, screenPoint);
}

// ---- focus and change ----

void TvgMemo::EnterFocus() {
  const TWeakRef<TvgMemo> self(this);
  TvgScrollBox::EnterFocus();
  if (!self) return;
  m_pendingChange = false;
  ShowCaret();
  m_caret = {};
  if (m_autoSelect) SelectAll();
  // The caret is drawn where it went; the view stays where it was.
  PlaceCaret();
}

void TvgMemo::KillFocus() {
  const TWeakRef<TvgMemo> self(this);
  HideCaret();
  m_typedPair.Reset();
  // A hidden selection goes with the focus.
  Repaint();
  TvgScrollBox::KillFocus();
  if (self) Change();
}

// The flag stays set until the next focus entry: each later Change fires again.
void TvgMemo::Change() {
  if (!m_pendingChange) return;
  const TWeakRef<TvgMemo> self(this);
  ToBindingObjects();
  if (self) m_onChange(this);
}

// ---- undo ----

void TEdtActionStack::FragmentInserted(int start, int length, bool paired) {
  if (length == 0) return;
  if (!m_actions.empty() && m_actions.back().ActionType == atInsert &&
      m_actions.back().StartPos + m_actions.back().InsertedLength == start) {
    m_actions.back().InsertedLength += length;
    return;
  }
  m_actions.push_back(
      { .ActionType = atInsert, .PairedWithPriv = paired, .StartPos = start, .InsertedLength = length });
}

// Only a run of Backspace or of Delete joins the top action; any other
// deletion is one of its own, so undo never builds text that was never there.
void TEdtActionStack::FragmentDeleted(int start, UnicodeString fragment) {
  if (fragment.empty()) return;
  if (!m_actions.empty() && m_actions.back().ActionType == atDelete) {
    TEdtAction& top = m_actions.back();
    if (start + int(fragment.size()) == top.StartPos) {
      top.DeletedFragment.insert(0, fragment);
      top.StartPos = start;
      return;
    }
    if (start == top.StartPos) {
      top.DeletedFragment += fragment;
      return;
    }
  }
  m_actions.push_back({ .ActionType = atDelete, .StartPos = start, .DeletedFragment = std::move(fragment) });
}

// An action whose place is no longer in the text clears the history rather
// than edit text it never saw.
bool TEdtActionStack::RollBackAction() {
  if (m_actions.empty()) return false;
  const TWeakRef<TvgMemo> memo(&m_memo);
  bool paired = true;
  while (paired && !m_actions.empty() && memo) {
    const TEdtAction action = std::move(m_actions.back());
    m_actions.pop_back();
    paired = action.PairedWithPriv;
    const int length = m_memo.m_text.Size();
    if (action.ActionType == atDelete) {
      if (action.StartPos < 1 || action.StartPos - 1 > length) {
        m_actions.clear();
        break;
      }
      TInsertOptions options { ioMoveCaret };
      if (action.DeletedFragment != u"\r\n") options.Include(ioSelected);
      m_memo.InsertText(action.StartPos - 1, action.DeletedFragment, options, TvgMemo::TRecord::Replay);
    } else {
      if (action.StartPos < 0 || action.StartPos + action.InsertedLength > length) {
        m_actions.clear();
        break;
      }
      m_memo.m_selectionActive = false;
      m_memo.DeleteText(action.StartPos, action.InsertedLength, { doMoveCaret }, TvgMemo::TRecord::Replay);
    }
  }
  if (memo) m_memo.UpdateCaretPosition(true);
  return true;
}

}  // namespace scene
