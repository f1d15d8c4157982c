/*
 * Edits one line of text. Positions are offsets in UTF-16 units from 0 to the length, never
 * between the halves of a surrogate pair. The selection is kept as its caret end m_selectionEnd
 * plus a signed length to the other end, and m_firstVisibleChar, counted from 1, scrolls the text
 * sideways to keep the caret in view. Keys, mouse, clipboard and context menu all edit through
 * InsertText, ClearSelection and SetText; SetText fires OnChangeTracking at once and marks a
 * change that OnChange reports on Return or focus loss. The style's content part paints the text,
 * the dots and the selection.
 */
#include "scene/controls/TvgTextBox.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Numbers.h"
#include "platform/window/Clipboard.h"
#include "scene/controls/EditMenu.h"
#include "scene/controls/TextPositions.h"
#include "scene/controls/TvgPopupMenu.h"
#include "scene/core/IvgScene.h"
#include "scene/core/ObjectVariants.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/styles/TvgBrushObject.h"
#include "scene/styles/TvgContent.h"

namespace scene {

namespace {

// Text is measured in a box this wide, so it never wraps.
constexpr float kMeasureExtent = 10000;
// Steps by which the first visible character jumps ahead, largest first.
constexpr int kScrollSteps[] { 500, 100, 50, 10 };

// These need exact matches: Ctrl with Shift matches neither.
bool ExactlyCtrl(TShiftState shift) { return shift == TShiftState { platform::ssCtrl }; }
bool ExactlyShift(TShiftState shift) { return shift == TShiftState { platform::ssShift }; }

}  // namespace

TvgTextBox::TvgTextBox(TComponent* owner) : TvgControl(owner) {
  // A font change repaints; the handler is removed in the destructor.
  m_font->SetOnChange(TNotifyEvent::Bind<&TvgTextBox::FontChanged>(this));
  SetCanFocused(true);
  SetCursor(platform::crIBeam);
  SetAutoCapture(true);
  SetWidth(100);
  SetHeight(21);
  CreatePopupMenu();
}

// The font and the content part are left without handlers that point at this box.
TvgTextBox::~TvgTextBox() {
  m_font->SetOnChange({});
  if (auto* content = m_content.Get()) content->SetOnPaint({});
}

// ---- published ----

void TvgTextBox::SetText(const UnicodeString& value) {
  // Setting the same text fires nothing.
  if (value == m_text) return;
  m_text = value;
  // Positions are clamped before any handler runs, so handlers see valid ones.
  ClampPositions();
  m_pendingChange = true;
  const TWeakRef<TvgTextBox> self(this);
  // OnChangeTracking waits until loading is over, but the change is still marked pending. A
  // handler may free the box.
  if (!IsLoading()) m_onChangeTracking(this);
  if (self) Repaint();
}

// Unlike SetText, this marks no change and fires no events.
void TvgTextBox::ReplaceTextQuietly(const UnicodeString& text) {
  m_text = text;
  ClampPositions();
  Repaint();
}

// Every position stays inside the text and off the middle of a pair, whatever
// the text became.
void TvgTextBox::ClampPositions() {
  const int length = int(m_text.size());
  const auto clamp = [&](int position) {
    position = std::clamp(position, 0, length);
    // A position between the halves of a pair moves back before the pair.
    return SplitsPair(m_text, position) ? position - 1 : position;
  };
  m_caretPosition = clamp(m_caretPosition);
  // The other end of the selection is clamped on its own, then the length is rebuilt: in "abc",
  // end 5 and length -4 become end 3 and length -2.
  const int otherEnd = clamp(m_selectionEnd + m_selectionLength);
  m_selectionEnd = clamp(m_selectionEnd);
  m_selectionLength = otherEnd - m_selectionEnd;
  // Clamped as a 0-based position, then turned back to 1-based; an empty text gives 1.
  m_firstVisibleChar = clamp(std::clamp(m_firstVisibleChar, 1, std::max(length, 1)) - 1) + 1;
}

void TvgTextBox::SetPassword(bool value) {
  if (value == m_password) return;
  m_password = value;
  Repaint();
}

void TvgTextBox::SetTextAlign(TvgTextAlign value) {
  if (value == m_textAlign) return;
  m_textAlign = value;
  Repaint();
}

void TvgTextBox::FontChanged(TObject* sender) { Repaint(); }

// ---- caret ----

void TvgTextBox::SetCaretPosition(int position) {
  m_caretPosition = std::clamp(position, 0, int(m_text.size()));
  if (SplitsPair(m_text, m_caretPosition)) --m_caretPosition;
  UpdateFirstVisibleChar();
  // Without a selection the caret end follows the caret, so a later Shift+arrow extends from here.
  if (m_selectionLength == 0) m_selectionEnd = m_caretPosition;
  Repaint();
  PlaceCaret();
}

void TvgTextBox::PlaceCaret() {
  if (!GetIsFocused() || !m_showCaret) return;
  // A font of 12 gives a caret 15 tall, centred in the content rect and straddling the position by
  // one unit on each side.
  const float height = m_font->GetSize() * 1.25f;
  const TvgRect content = ContentRect();
  SetCaretSize({ 2, height });
  SetCaretPos({ GetCharX(m_caretPosition) - 1, (content.Top + content.Bottom - height) / 2 });
  SetCaretColor(m_foreground->GetSolidColor());
}

// The caret stays in view: text before it scrolls out to the left, and the
// character before it stays visible when it moves back.
void TvgTextBox::UpdateFirstVisibleChar() {
  const int caret = m_caretPosition;
  const int length = int(m_text.size());
  const float width = ContentWidth();
  int& first = m_firstVisibleChar;
  if (first <= caret) {
    // The width of the characters from first, counted from 1, up to the caret.
    const auto widthFrom = [&](int from) {
      return m_password ? float(caret - from + 1) * GetPasswordCharWidth()
                        : MeasureWidth(std::u16string_view(m_text).substr(size_t(from - 1), size_t(caret - from + 1)));
    };
    // While that width exceeds the content, first moves right by the largest step in kScrollSteps
    // that still leaves it too wide, else by one. With first at 1, the caret at 300 and room for
    // 35 characters, it jumps 100, 100, 50 and 10, then by ones. A password box always moves by
    // one.
    while (first < length && widthFrom(first) > width) {
      int step = 1;
      if (!m_password) {
        for (int candidate : kScrollSteps) {
          if (first + candidate <= caret && widthFrom(first + candidate) > width) {
            step = candidate;
            break;
          }
        }
      }
      first = std::min(first + step, length);
      // A step that lands on the second half of a pair moves past it.
      if (SplitsPair(m_text, first - 1)) ++first;
    }
  } else {
    // Moving back before the first visible character makes the character before the caret the
    // first visible one; at the start it is the first character.
    first = std::max(caret, 1);
    if (SplitsPair(m_text, first - 1)) --first;
  }
  Repaint();
}

// ---- selection ----

int TvgTextBox::GetSelStart() const {
  // The start is the lower end, whichever way the selection was made.
  if (m_selectionLength > 0) return m_selectionEnd;
  if (m_selectionLength < 0) return m_selectionEnd + m_selectionLength;
  return m_caretPosition;
}

void TvgTextBox::SetSelStart(int position) {
  // Compared with the caret end, not with GetSelStart.
  if (position == m_selectionEnd) return;
  SetSelLength(0);
  m_selectionEnd = position;
  SetCaretPosition(position);
  Repaint();
}

void TvgTextBox::SetSelLength(int length) {
  if (length == m_selectionLength) return;
  m_selectionLength = length;
  // The length is clamped so that the other end stays in the text.
  ClampPositions();
  Repaint();
}

UnicodeString TvgTextBox::GetSelText() const {
  const int start = std::clamp(GetSelStart(), 0, int(m_text.size()));
  return m_text.substr(size_t(start), size_t(GetSelLength()));
}

TvgRect TvgTextBox::GetSelRect() {
  TvgRect rect = ContentRect();
  const int start = GetSelStart();
  rect.Left = GetCharX(start);
  // One unit wider than the span of the selected text.
  rect.Right = GetCharX(start + GetSelLength()) + 1;
  return rect;
}

void TvgTextBox::SelectAll() {
  const int length = int(m_text.size());
  // The caret goes to the end and the other end to 0: for "hello" the caret end is 5 and the
  // length -5.
  m_caretPosition = length;
  UpdateFirstVisibleChar();
  PlaceCaret();
  m_selectionEnd = length;
  m_selectionLength = -length;
  Repaint();
}

// ---- editing ----

void TvgTextBox::InsertText(std::u16string_view text) {
  if (m_readOnly) return;
  const int start = GetSelStart();
  UnicodeString edited = m_text;
  edited.replace(size_t(start), size_t(GetSelLength()), text);
  // Text that would pass a positive MaxLength is not inserted at all; the selection is dropped
  // instead.
  if (m_maxLength > 0 && int(edited.size()) > m_maxLength) {
    SetSelLength(0);
    return;
  }
  // SetText may run handlers that free the box.
  const TWeakRef<TvgTextBox> self(this);
  SetText(edited);
  if (!self) return;
  // In "abcd" with "bc" selected, inserting "X" gives "aXd" with the caret at 2.
  SetCaretPosition(start + int(text.size()));
  SetSelLength(0);
}

void TvgTextBox::ClearSelection() {
  if (m_readOnly) return;
  const int start = GetSelStart();
  UnicodeString edited = m_text;
  edited.erase(size_t(start), size_t(GetSelLength()));
  const TWeakRef<TvgTextBox> self(this);
  SetText(edited);
  if (!self) return;
  SetSelLength(0);
  // The caret ends where the selection started.
  SetCaretPosition(start);
}

// A password box never hands its clear text to other programs.
bool TvgTextBox::CopyToClipboard() {
  // Returns false when nothing went on the clipboard, which CutToClipboard relies on.
  if (m_password || GetSelLength() == 0) return false;
  return PutTextOnClipboard(GetSelText());
}

void TvgTextBox::PasteFromClipboard() {
  if (m_readOnly || !platform::Clipboard::Current()) return;
  // The clipboard text is cleaned and filtered through CharFilter, then replaces the selection.
  InsertText(CleanPastedText(ClipboardText(), m_charFilter));
}

// The selection goes only once it is safely on the clipboard.
void TvgTextBox::CutToClipboard() {
  if (m_readOnly) return;
  if (CopyToClipboard()) ClearSelection();
}

// ---- geometry of the text ----

TvgRect TvgTextBox::ContentRect() {
  // The content part's rect in this control's space, or the control's own rect when the style has
  // no content part.
  if (TvgVisualObject* content = m_content.Get()) return content->GetParentedRect();
  return GetLocalRect();
}

float TvgTextBox::ContentWidth() { return vgRectWidth(ContentRect()); }

float TvgTextBox::MeasureWidth(std::u16string_view text) {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas || text.empty()) return 0;
  canvas->GetFont()->Assign(m_font.get());
  const float left = ContentRect().Left;
  TvgRect rect { left, 0, left + kMeasureExtent, kMeasureExtent };
  // Measured left-aligned in a box far wider than the text; the width is how far the right edge
  // reaches past the left.
  canvas->MeasureText(rect, rect, text, false, vgTextAlignNear, vgTextAlignNear);
  return std::max(0.0f, rect.Right - left);
}

float TvgTextBox::TextWidth(std::u16string_view text) {
  if (m_password) return float(text.size()) * GetPasswordCharWidth();
  return MeasureWidth(text);
}

float TvgTextBox::AlignOffset(float total) {
  const float width = ContentWidth();
  // Text as wide as the content or wider starts at the left whatever the alignment. With content
  // 100 wide and text 60 wide, the offset is 20 centred and 40 at the far side.
  if (total >= width) return 0;
  if (m_textAlign == vgTextAlignCenter) return (width - total) / 2;
  if (m_textAlign == vgTextAlignFar) return width - total;
  return 0;
}

// The text from the first visible character up to position.
UnicodeString TvgTextBox::VisibleText(int position) {
  const int from = m_firstVisibleChar - 1;
  // Empty for a position at or before the first visible character.
  if (position <= from) return {};
  return m_text.substr(size_t(from), size_t(position - from));
}

float TvgTextBox::GetCharX(int position) {
  const float left = ContentRect().Left;
  const float total = m_password ? float(m_text.size()) * GetPasswordCharWidth()
                                 : MeasureWidth(m_text.empty() ? std::u16string_view(u"a") : m_text);
  float x = left;
  // Position 0 and positions past the end sit at the left edge, before the alignment offset.
  if (position > 0 && position <= int(m_text.size())) {
    if (m_password) x = left + float(position - m_firstVisibleChar + 1) * GetPasswordCharWidth();
    else x = left + MeasureWidth(VisibleText(position));
  }
  return x + AlignOffset(total);
}

int TvgTextBox::GetCoordinatePosition(float x) {
  // The search starts at the first visible character, as a 0-based position.
  int result = m_firstVisibleChar - 1;
  if (m_text.empty()) return result;
  const float left = ContentRect().Left;
  x -= AlignOffset(TextWidth(m_text));
  const int length = int(m_text.size());
  if (m_password) {
    // A password box divides by the dot width and truncates.
    result += platform::Trunc((x - left) / GetPasswordCharWidth());
    result = std::clamp(result, 0, length);
    return SplitsPair(m_text, result) ? result - 1 : result;
  }
  const float target = x - left;
  while (result < length) {
    const float before = MeasureWidth(VisibleText(result));
    if (before >= target) break;
    // A pair counts as one character.
    const int units = UnitsAfter(m_text, result);
    const float half = MeasureWidth(std::u16string_view(m_text).substr(size_t(result), size_t(units))) / 2;
    // A character is crossed only if the point lies past its middle: with 10-wide characters, x 14
    // from the left gives 1 and x 16 gives 2.
    if (target <= before + half) break;
    result += units;
    if (target <= before + 2 * half) break;
  }
  return result;
}

int TvgTextBox::GetNextWordBeging(int position) const { return NextWordStart(m_text, position); }

int TvgTextBox::GetPrivWordBeging(int position) const { return PreviousWordStart(m_text, position); }

// ---- keys ----

void TvgTextBox::KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  const TWeakRef<TvgTextBox> self(this);
  TvgControl::KeyDown(key, keyChar, shift);
  if (!self) return;
  const int oldCaret = m_caretPosition;
  bool caretKey = false;
  switch (key) {
    case platform::vk::Back:
    case platform::vk::Delete: DeleteKey(key, shift); break;
    case platform::vk::Return:
      // Return commits even an unchanged text, so OnChange fires.
      m_pendingChange = true;
      Change();
      break;
    case platform::vk::Escape:
      // Escape gives up focus, and KillFocus then commits the change.
      if (GetCanFocused() && GetIsFocused())
        if (IvgScene* scene = GetScene()) scene->SetFocused(nullptr);
      break;
    case platform::vk::End:
      SetCaretPosition(int(m_text.size()));
      caretKey = true;
      break;
    case platform::vk::Home:
      SetCaretPosition(0);
      caretKey = true;
      break;
    case platform::vk::Left:
      SetCaretPosition(shift.Contains(platform::ssCtrl) ? GetPrivWordBeging(m_caretPosition)
                                                        : m_caretPosition - UnitsBefore(m_text, m_caretPosition));
      caretKey = true;
      break;
    case platform::vk::Right:
      SetCaretPosition(shift.Contains(platform::ssCtrl) ? GetNextWordBeging(m_caretPosition)
                                                        : m_caretPosition + UnitsAfter(m_text, m_caretPosition));
      caretKey = true;
      break;
    case platform::vk::Insert:
      // Ctrl+Insert copies and Shift+Insert pastes; other modifiers do nothing.
      if (ExactlyCtrl(shift)) {
        CopyToClipboard();
      } else if (ExactlyShift(shift)) {
        PasteFromClipboard();
        if (self && !m_readOnly) Typed();
      }
      break;
    default: break;
  }
  if (!self) return;
  // A key with a code drops any half of a pair waiting in m_typedPair.
  if (key != 0) m_typedPair.Reset();
  // With a non-empty CharFilter, characters not in it are dropped.
  if (keyChar != 0 && !m_charFilter.empty() && m_charFilter.find(keyChar) == UnicodeString::npos) keyChar = 0;
  // Ctrl+letter shortcuts consume their character so that it is not typed.
  if (keyChar != 0 && ExactlyCtrl(shift) && Shortcut(keyChar)) keyChar = 0;
  if (!self) return;
  // With Shift the caret end moves and the other end stays; otherwise the selection goes.
  if (caretKey) FollowCaret(oldCaret, shift.Contains(platform::ssShift));
  // Control characters and 127 are never typed.
  if (keyChar >= 32 && keyChar != 127 && platform::TypesText(shift)) TypeCharacter(keyChar);
  if (self) UpdateCaretePosition();
}

void TvgTextBox::DeleteKey(uint16_t key, TShiftState shift) {
  if (m_readOnly) return;
  if (GetSelLength() != 0) {
    // With a selection, Shift+Delete or Shift+Back cuts it, except in a password box; other
    // modifiers just delete it.
    if (ExactlyShift(shift) && !m_password) CutToClipboard();
    else ClearSelection();
    return;
  }
  UnicodeString edited = m_text;
  if (key == platform::vk::Delete) {
    // Delete removes the character after the caret and Back the one before, a pair in one go.
    edited.erase(size_t(m_caretPosition), size_t(UnitsAfter(m_text, m_caretPosition)));
  } else {
    const int units = UnitsBefore(m_text, m_caretPosition);
    edited.erase(size_t(m_caretPosition - units), size_t(units));
    // The caret moves back before SetText clamps positions: "ab|c" with Back becomes "a|c".
    m_caretPosition -= units;
  }
  const TWeakRef<TvgTextBox> self(this);
  SetText(edited);
  if (self) Typed();
}

// The letter of a Ctrl shortcut; true when it is one.
bool TvgTextBox::Shortcut(char16_t letter) {
  switch (platform::AsciiLower(letter)) {
    // Matched in lower case, so Caps Lock makes no difference.
    case u'a': SelectAll(); return true;
    case u'c': CopyToClipboard(); return true;
    case u'v': {
      const TWeakRef<TvgTextBox> self(this);
      PasteFromClipboard();
      if (self && !m_readOnly) Typed();
      return true;
    }
    case u'x': CutToClipboard(); return true;
    // Ctrl+Z is consumed and does nothing.
    case u'z': return true;
    default: return false;
  }
}

// Extending, the selection follows the caret from where it was; else it goes.
void TvgTextBox::FollowCaret(int oldCaret, bool extend) {
  if (extend) {
    m_selectionEnd = m_caretPosition;
    // With the caret at 3 and no selection, Shift+Right to 4 makes the caret end 4 and the length
    // -1, so the other end stays at 3.
    m_selectionLength += oldCaret - m_caretPosition;
  } else {
    m_selectionLength = 0;
  }
  Repaint();
}

// A character outside the basic plane comes as its two halves, joined so
// that the pair goes in whole or not at all.
void TvgTextBox::TypeCharacter(char16_t character) {
  const std::u16string_view typed = m_typedPair.Feed(character);
  // A lone first half waits for its partner; a read-only box drops what is typed.
  if (typed.empty() || m_readOnly) return;
  const TWeakRef<TvgTextBox> self(this);
  InsertText(typed);
  if (self) Typed();
}

void TvgTextBox::Typed() { m_onTyping(this); }

// ---- mouse ----

void TvgTextBox::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgTextBox> self(this);
  TvgControl::MouseDown(button, shift, x, y);
  if (!self || button != platform::mbLeft) return;
  m_selecting = true;
  // A double-click press leaves the caret alone, so the select-all of DblClick stands.
  if (shift.Contains(platform::ssDouble)) return;
  SetCaretPosition(GetCoordinatePosition(x));
  SetSelLength(0);
}

void TvgTextBox::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TvgTextBox> self(this);
  TvgControl::MouseMove(shift, x, y, dx, dy);
  if (!self || !m_selecting) return;
  const int oldCaret = m_caretPosition;
  int position = GetCoordinatePosition(x);
  // Past the right edge the caret goes one further, so the text scrolls.
  if (x > ContentRect().Right) position += UnitsAfter(m_text, position);
  SetCaretPosition(position);
  FollowCaret(oldCaret, true);
}

void TvgTextBox::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  // Any button ends the drag selection.
  m_selecting = false;
  TvgControl::MouseUp(button, shift, x, y);
}

void TvgTextBox::DblClick() {
  const TWeakRef<TvgTextBox> self(this);
  TvgControl::DblClick();
  if (self) SelectAll();
}

// ---- focus ----

void TvgTextBox::EnterFocus() {
  const TWeakRef<TvgTextBox> self(this);
  TvgControl::EnterFocus();
  if (!self) return;
  // Only edits made after focus count as a change.
  m_pendingChange = false;
  if (m_showCaret) ShowCaret();
  // Entering the box selects all its text.
  SelectAll();
}

void TvgTextBox::KillFocus() {
  const TWeakRef<TvgTextBox> self(this);
  if (m_showCaret) HideCaret();
  // A half-typed pair is dropped on focus loss.
  m_typedPair.Reset();
  TvgVisualObject::KillFocus();
  // Leaving the box commits a pending change.
  if (self) Change();
}

// ---- change ----

void TvgTextBox::Change() {
  if (!m_pendingChange) return;
  const TWeakRef<TvgTextBox> self(this);
  // Binding objects get the text before OnChange does, and may free the box.
  ToBindingObjects();
  if (!self) return;
  // Cleared before OnChange, so a handler's own edits mark a new change.
  m_pendingChange = false;
  m_onChange(this);
}

Variant TvgTextBox::GetData() { return Variant(m_text); }

void TvgTextBox::SetData(const Variant& value) {
  // An event value sets OnChange; anything else becomes the text.
  if (VarIsEvent(value)) m_onChange = TNotifyEvent::FromMethod(VariantToEvent(value));
  else SetText(value.AsString());
}

// ---- context menu ----

void TvgTextBox::CreatePopupMenu() {
  // Each entry's shortcut label matches a key handled in KeyDown or Shortcut.
  m_menu = MakeEditMenu({
      { kCutCaption, TNotifyEvent::Bind<&TvgTextBox::DoCut>(this), u"Ctrl+X" },
      { kCopyCaption, TNotifyEvent::Bind<&TvgTextBox::DoCopy>(this), u"Ctrl+C" },
      { kPasteCaption, TNotifyEvent::Bind<&TvgTextBox::DoPaste>(this), u"Ctrl+V" },
      { kDeleteCaption, TNotifyEvent::Bind<&TvgTextBox::DoDelete>(this), u"Del" },
      { kSelectAllCaption, TNotifyEvent::Bind<&TvgTextBox::DoSelectAll>(this), u"Ctrl+A" },
  });
}

void TvgTextBox::UpdatePopupMenuItems() {
  const bool selected = GetSelLength() != 0;
  // Cut and Copy stay off in a password box; Select All is off once everything is selected.
  EnableEditMenuItem(*m_menu, kCutCaption, selected && !m_readOnly && !m_password);
  EnableEditMenuItem(*m_menu, kCopyCaption, selected && !m_password);
  EnableEditMenuItem(*m_menu, kPasteCaption, !m_readOnly && ClipboardOffersText());
  EnableEditMenuItem(*m_menu, kDeleteCaption, selected && !m_readOnly);
  EnableEditMenuItem(*m_menu, kSelectAllCaption, GetSelText() != m_text);
}

// An object menu set on the box wins; only without one the box shows its own.
void TvgTextBox::ContextMenu(TvgPoint screenPoint) {
  if (GetPopupMenu()) {
    TvgControl::ContextMenu(screenPoint);
    return;
  }
  UpdatePopupMenuItems();
  PopupEditMenu(*this, *m_menu, screenPoint);
}

// ---- style and painting ----

void TvgTextBox::ApplyStyle() {
  const TWeakRef<TvgTextBox> self(this);
  TvgControl::ApplyStyle();
  if (!self) return;
  if (auto* content = dynamic_cast<TvgContent*>(FindResource(u"content"))) {
    // The content part paints the text through DoContentPaint; without one, nothing paints it.
    content->SetOnPaint(TOnPaintEvent::Bind<&TvgTextBox::DoContentPaint>(this));
    m_content = content;
  }
  if (auto* selection = dynamic_cast<TvgBrushObject*>(FindResource(u"selection")))
    m_selectionFill->Assign(selection->GetBrush());
  if (auto* foreground = dynamic_cast<TvgBrushObject*>(FindResource(u"foreground")))
    m_foreground->Assign(foreground->GetBrush());
}

void TvgTextBox::FreeStyle() {
  // The content part loses its handler before the base frees the style.
  if (auto* content = m_content.Get()) content->SetOnPaint({});
  m_content = nullptr;
  TvgControl::FreeStyle();
}

void TvgTextBox::DoContentPaint(TObject* sender, TvgCanvas* canvas, TvgRect rect) {
  // An empty text paints nothing, not even a selection.
  if (m_text.empty() || !canvas) return;
  // The canvas state is saved and restored around the clip, font and fill set here.
  const uint32_t state = canvas->SaveCanvas();
  canvas->IntersectClipRect(rect);
  canvas->GetFont()->Assign(m_font.get());
  canvas->GetFill()->Assign(m_foreground.get());
  if (m_password) DrawPasswordDots(*canvas, rect);
  else DrawVisibleText(*canvas, rect, 0);
  DrawSelection(*canvas);
  canvas->RestoreCanvas(state);
}

void TvgTextBox::DrawVisibleText(TvgCanvas& canvas, const TvgRect& rect, float offset) {
  TvgRect target = rect;
  vgOffsetRect(target, offset, 0);
  if (m_textAlign == vgTextAlignNear) target.Right += m_font->GetSize() / 2;
  // The text is drawn from the first visible character and centred vertically.
  const std::u16string_view visible = std::u16string_view(m_text).substr(size_t(m_firstVisibleChar - 1));
  canvas.FillText(target, target, visible, false, GetAbsoluteOpacity(), m_textAlign, vgTextAlignCenter);
}

// Dots start at the left edge whatever the alignment.
void TvgTextBox::DrawPasswordDots(TvgCanvas& canvas, const TvgRect& rect) {
  const float size = GetPasswordCharWidth() - 1;
  const float top = (rect.Top + rect.Bottom - size) / 2;
  TvgRect dot { rect.Left, top, rect.Left + size, top + size };
  // One dot per UTF-16 unit from the first visible one; each dot is a unit narrower than the step,
  // so the dots stay apart.
  for (int i = m_firstVisibleChar; i <= int(m_text.size()); ++i) {
    canvas.FillEllipse(dot, GetAbsoluteOpacity());
    vgOffsetRect(dot, GetPasswordCharWidth(), 0);
  }
}

void TvgTextBox::DrawSelection(TvgCanvas& canvas) {
  // The selection shows only while the box has focus.
  if (!GetIsFocused() || GetSelLength() == 0) return;
  TvgRect selection = GetSelRect();
  const TvgRect content = ContentRect();
  // GetSelRect is in the control's space, while the content part paints from its own origin, hence
  // the shift.
  vgOffsetRect(selection, -content.Left, -content.Top);
  canvas.GetFill()->Assign(m_selectionFill.get());
  canvas.FillRect(selection, 0, 0, AllCorners, GetAbsoluteOpacity());
}

// ---- registration ----

void DeclareTextBoxClasses(TClassRegistry& registry) {
  using B = TvgTextBox;
  // The defaults match the constructor: an I-beam cursor and a focusable box.
  registry.Class<B, TvgControl>(u"TvgTextBox")
      .Prop(u"Cursor", &B::GetCursor, &B::SetCursor)
      .Default(platform::crIBeam)
      .Prop(u"CanFocused", &B::GetCanFocused, &B::SetCanFocused)
      .Default(true)
      .Prop(u"DisableFocusEffect", &B::GetDisableFocusEffect, &B::SetDisableFocusEffect)
      .Default(false)
      .Prop(u"TabOrder", &B::GetTabOrder, &B::SetTabOrder)
      .Default(-1)
      .Prop(u"Font", &B::GetFont, &B::SetFont)
      .Prop(u"Password", &B::GetPassword, &B::SetPassword)
      .Default(false)
      .Prop(u"Text", &B::GetText, &B::SetText)
      .Prop(u"TextAlign", &B::GetTextAlign, &B::SetTextAlign)
      .Default(vgTextAlignNear)
      .Prop(u"BindingSource", &B::GetBindingSource, &B::SetBindingSource)
      .Prop(u"ReadOnly", &B::GetReadOnly, &B::SetReadOnly)
      .Default(false)
      .Prop(u"OnChange", &B::GetOnChange, &B::SetOnChange)
      .Prop(u"OnChangeTracking", &B::GetOnChangeTracking, &B::SetOnChangeTracking)
      .Prop(u"OnTyping", &B::GetOnTyping, &B::SetOnTyping);
  // These variants add no properties.
  registry.Class<TvgRoundTextBox, B>(u"TvgRoundTextBox");
  registry.Class<TvgHudTextBox, B>(u"TvgHudTextBox");
  registry.Class<TvgHudRoundTextBox, B>(u"TvgHudRoundTextBox");
}

}  // namespace scene
