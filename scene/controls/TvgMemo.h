#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "scene/controls/MemoLineMap.h"
#include "scene/controls/MemoPieceWidths.h"
#include "scene/controls/MemoText.h"
#include "scene/controls/MemoWidthBound.h"
#include "scene/controls/TEdtActionStack.h"
#include "scene/controls/TextPositions.h"
#include "scene/controls/TvgScrollBox.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TSet.h"
#include "scene/core/TvgWideStringList.h"
#include "scene/core/TvgWideStrings.h"
#include "scene/drawing/DrawingTypes.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/drawing/TvgFont.h"

namespace scene {

class TvgCanvas;
class TvgMemo;
class TvgPopupMenu;

// A place in the memo: a display line and a column in it (0: before its
// first character).
struct TCaretPosition {
  int32_t Line { 0 };
  int32_t Pos { 0 };
  bool operator==(const TCaretPosition&) const = default;
};

inline TCaretPosition ComposeCaretPos(int line, int pos) { return { line, pos }; }

enum TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };

enum TInsertOption : uint8_t { ioSelected, ioMoveCaret, ioCanUndo, ioUnDoPairedWithPriv };
enum TDeleteOption : uint8_t { doMoveCaret, doCanUndo };
using TInsertOptions = TSet<TInsertOption>;
using TDeleteOptions = TSet<TDeleteOption>;

// The memo's display lines as a string list: editing the list edits the text.
class TvgMemoLines : public TvgWideStrings {
 public:
  explicit TvgMemoLines(TvgMemo& memo) : m_memo(memo) {}

  WideString Get(int index) const override;
  int GetCount() const override;
  void Insert(int index, const WideString& text) override;
  void Delete(int index) override;
  void Clear() override;

 protected:
  void SetUpdateState(bool updating) override;
  void ReadStringList(TReader& reader) override;

 private:
  TvgMemo& m_memo;
};

// The multi-line text editor: a scroll box whose text is one UTF-16 string
// with CR LF line breaks, divided into display lines (wrapped at the viewport
// with WordWrap). Every edit rests on InsertAfter and DeleteFrom, which lay
// out again only the lines they touch; one level of undo records them. A
// character outside the basic plane is one character to the caret and to
// every edit. Its style's parts: those of a scroll box, and the "selection"
// and "foreground" brush objects.
class TvgMemo : public TvgScrollBox {
 public:
  explicit TvgMemo(TComponent* owner);
  ~TvgMemo() override;

  // ---- published ----
  const UnicodeString& GetText() const { return m_text.Whole(); }
  virtual void SetText(const UnicodeString& value);
  // The same, keeping the string it is handed: a stream's long text is not
  // copied again. A class that overrides SetText overrides this too.
  virtual void TakeText(UnicodeString&& value);
  TvgFont* GetFont() const { return m_font.get(); }
  void SetFont(TvgFont* value) { m_font->Assign(value); }
  TvgTextAlign GetTextAlign() const { return m_textAlign; }
  void SetTextAlign(TvgTextAlign value) { m_textAlign = value; }
  bool GetWordWrap() const { return m_wordWrap; }
  void SetWordWrap(bool value);
  TvgWideStrings* GetLines() const { return m_lines.get(); }
  void SetLines(TvgWideStrings* value) { m_lines->Assign(value); }
  bool GetAutoSelect() const { return m_autoSelect; }
  void SetAutoSelect(bool value) { m_autoSelect = value; }
  TEditCharCase GetCharCase() const { return m_charCase; }
  void SetCharCase(TEditCharCase value) { m_charCase = value; }
  bool GetHideSelection() const { return m_hideSelection; }
  void SetHideSelection(bool value);
  // 0: unlimited; cuts what typing and pasting insert, never what undo restores.
  int GetMaxLength() const { return m_maxLength; }
  void SetMaxLength(int value) { m_maxLength = value; }
  bool GetReadOnly() const { return m_readOnly; }
  void SetReadOnly(bool value) { m_readOnly = value; }
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }
  const TNotifyEvent& GetOnChangeTracking() const { return m_onChangeTracking; }
  void SetOnChangeTracking(const TNotifyEvent& value) { m_onChangeTracking = value; }

  // ---- line map ----
  int GetLineCount() const { return m_map.Count(); }
  UnicodeString GetLine(int line) const;
  UnicodeString GetLineInternal(int line) const;
  // 1-based start and length with its break; (1, 0) for an empty map, (0, 0)
  // for a line out of range.
  void GetLineBounds(int line, int& start, int& length) const;
  // Both measure the lines they need that were not measured yet.
  int GetWidestLine();
  float GetLineWidth(int line);
  const TMemoLineMap& GetLineMap() const { return m_map; }
  // The text lines, unwrapped: Text split at its breaks, in a list the memo owns.
  TvgWideStringList* GetUnwrapLines();
  // The display line's text line: its last display line and the offset just
  // before its break.
  void GetLineRealEnd(TCaretPosition p, int& lastLine, int& end) const;
  void UpdateLines();
  // As UpdateLines, for a text whose line starts are known.
  void UpdateLines(std::vector<int>&& starts);
  // At least 1, whatever the font size.
  float GetLineHeight() const;
  float GetPageSize();

  // ---- positions ----
  int PosToTextPos(TCaretPosition p) const;
  TCaretPosition TextPosToPos(int offset) const;
  // n characters away; CR LF and a surrogate pair are never split.
  TCaretPosition GetPositionShift(TCaretPosition p, int n) const;
  TvgPoint GetPositionPoint(TCaretPosition p);
  TCaretPosition GetPointPosition(TvgPoint point);
  TvgRect ContentRect();
  float VScrollBarValue() const;
  float HScrollBarValue() const;
  float TextWidth(std::u16string_view text);

  // ---- caret and selection ----
  TCaretPosition GetCaretPosition() const { return m_caret; }
  void SetCaretPosition(TCaretPosition p);
  void UpdateCaretPosition(bool scrollToCaret);
  TCaretPosition GetSelBeg() const;
  TCaretPosition GetSelEnd() const;
  bool GetSelectionActive() const { return m_selectionActive; }
  int GetSelStart() const;
  int GetSelLength() const;
  UnicodeString GetSelText() const;
  void SetSelStart(int value) {}
  void SetSelLength(int value) {}
  // One rectangle per visible line the selection touches, in memo coordinates.
  virtual std::vector<TvgRect> GetSelArea();
  void SelectAll();
  void SelectWord();
  void SelectAtPos(TCaretPosition p);
  TCaretPosition GetNextWordBeging(TCaretPosition p) const;
  TCaretPosition GetPrivWordBeging(TCaretPosition p) const;
  // The column of a display line nearest to x, in viewport coordinates.
  int GetColumnAt(int line, float x);
  void MoveCareteBy(int n) { SetCaretPosition(GetPositionShift(m_caret, n)); }
  void MoveCaretVertical(int lines);

  // ---- editing ----
  void InsertAfter(TCaretPosition p, std::u16string_view text, TInsertOptions options);
  void DeleteFrom(TCaretPosition p, int count, TDeleteOptions options);
  void InsertLine(int line, const UnicodeString& text);
  void DeleteLine(int line);
  void ClearLines() { SetText({}); }
  void ClearSelection();
  void CopyToClipboard();
  void PasteFromClipboard();
  void CutToClipboard();
  bool UnDo() { return m_undo.RollBackAction(); }
  const TEdtActionStack& GetUndoStack() const { return m_undo; }

  // ---- context menu ----
  TvgPopupMenu* GetContextMenu() const { return m_menu.get(); }
  virtual void UpdatePopupMenuItems();

  // ---- events and data ----
  virtual void Change();
  virtual bool ValidText(const UnicodeString& text) { return true; }
  Variant GetData() override;
  void SetData(const Variant& value) override;
  bool CanAutoSize(float& newWidth, float& newHeight);
  void SetUpdateState(bool updating);

  // ---- input ----
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseWheel(TShiftState shift, int32_t delta, bool& handled) override;
  void KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) override;
  void ContextMenu(TvgPoint screenPoint) override;
  void EnterFocus() override;
  void KillFocus() override;
  TvgRect GetContentBounds() override;
  // Moves the pixels the viewport shows, where they come out as a repaint
  // would draw them, and repaints the strip the move uncovers.
  void VScrollChange(TObject* sender) override;

 protected:
  void ApplyStyle() override;
  void FreeStyle() override;
  virtual void FontChanged(TObject* sender);
  virtual void DoContentPaint(TObject* sender, TvgCanvas* canvas, TvgRect rect);
  virtual void DrawPasswordChar(const TvgRect& r, bool selected) {}

 private:
  friend class TEdtActionStack;
  friend class TvgMemoLines;
  enum class TRecord : uint8_t { Undoable, Replay, Unrecorded };

  TMemoLayout Layout();
  bool CanMeasure();
  float MeasureWidth(std::u16string_view text);
  float MeasureWhole(std::u16string_view text);
  float AlignOffset(int line);
  // A line's units without its break, and the first `units` of them, read in
  // place: a long line is not copied for a caret's x.
  int LineLength(int line) const;
  std::u16string_view LineView(int line, int units) const;
  int FirstVisibleLine();
  int LastVisibleLine();
  bool SelectionShown();
  void DrawLines(TvgCanvas& canvas, const TvgRect& viewport);
  // Draws a line's text with its left edge at target.Left: of a long line
  // only the pieces that meet [left, right).
  void DrawLineText(TvgCanvas& canvas, const TvgRect& target, int line, float left, float right);
  void DrawSelection(TvgCanvas& canvas, const TvgRect& viewport);
  // The viewport's place in the scene when the text's pixels may be moved
  // inside it, as far as the memo can tell: plain moves, and nothing but the
  // text, the selection and the content's children painted on an opaque
  // ground of one colour.
  std::optional<TvgRect> MovableTextArea();
  bool OnlyScrollingPartsReach(const TvgRect& area);
  // How far a scroll takes the text: from where the content stood to where the bar says.
  float ScrollDistance();
  // After an edit that added or took lines: moves the pixels of the lines
  // after it to where those lines now stand, and repaints the content's
  // children over them; false when they cannot be moved exactly.
  bool MoveLinesAfter(const TMemoLineChange& change);
  // Replaces text[offset, offset + removed) by inserted: the display lines
  // laid out again, or nothing when ValidText refuses.
  std::optional<TMemoLineChange> Edit(int offset, int removed, std::u16string_view inserted);
  void InsertText(int offset, std::u16string_view text, TInsertOptions options, TRecord record);
  void DeleteText(int offset, int count, TDeleteOptions options, TRecord record);
  UnicodeString ConvertCase(std::u16string_view text) const;
  // SetText's and TakeText's step once the text is valid and in the memo's case.
  void AssignText(UnicodeString&& text);
  // Whether an edit asks ValidText about the whole text: only a class of
  // its own can refuse one, and putting a long text together costs more
  // than the edit.
  bool ChecksText() const;
  void TextChanged();
  // Whether lines a stream holds may be set as the text at once; false when
  // the steps of adding them one by one could be seen, and they must be taken so.
  bool TakesLinesWhole() const;
  // The stream's list of lines joined into one text as Clear and an Add of
  // each would leave it, with where its lines start, then that text taken.
  struct TJoinedLines {
    UnicodeString Text;
    std::vector<int> Starts;
  };
  static TJoinedLines ReadJoinedLines(TReader& reader);
  void TakeJoinedLines(TJoinedLines&& joined);
  void StorePositions();
  void RestorePositions();
  void UpdateVScrlBarByCaretPos();
  void UpdateHScrlBarByCaretPos();
  TCaretPosition ClampPosition(TCaretPosition p) const;
  void PlaceCaret();
  // Whether the text's extent differs from the one last realigned to; it
  // counts as realigned to from then on.
  bool TakeNewExtent();
  void RealignToExtent();
  // As RealignToExtent, without the repaint of the whole memo that a
  // realignment asks for when the style's parts and the scroll stay where
  // they were: only the bars are repainted, for their new range.
  void RealignUnseen();
  void Realigned();
  void Realigned(const TMemoLineChange& change);
  // The lines the selection was last drawn on, numbered as the edit left them.
  void RenumberShownSelection(const TMemoLineChange& change);
  void RepaintSelection();
  void RepaintLines(int first, int last);
  // Where an offset goes when text[offset, offset + removed) becomes inserted units long.
  static int Shifted(int position, int offset, int removed, int inserted);
  void KeepPositions(int offset, int removed, int inserted);
  void DeleteKey(uint16_t key, TShiftState shift);
  bool CaretKey(uint16_t key, TShiftState shift);
  void FollowCaret(TCaretPosition oldCaret, bool extend);
  bool Shortcut(char16_t letter);
  void TypeText(std::u16string_view text);
  void SelectAtMousePoint();
  void CreatePopupMenu();
  void DoUndo(TObject* sender) { UnDo(); }
  void DoCut(TObject* sender) { CutToClipboard(); }
  void DoCopy(TObject* sender) { CopyToClipboard(); }
  void DoPaste(TObject* sender) { PasteFromClipboard(); }
  void DoDelete(TObject* sender) { ClearSelection(); }
  void DoSelectAll(TObject* sender) { SelectAll(); }

  bool m_pendingChange { false };
  TMemoText m_text;
  std::unique_ptr<TvgBrush> m_foreground { std::make_unique<TvgBrush>(vgBrushSolid, 0xFF000000) };
  std::unique_ptr<TvgFont> m_font { std::make_unique<TvgFont>() };
  TvgTextAlign m_textAlign { vgTextAlignNear };
  bool m_selecting { false };
  TvgPoint m_lastMousePoint;
  TCaretPosition m_caret;
  std::unique_ptr<TvgWideStringList> m_unwrapLines;
  std::unique_ptr<TvgPopupMenu> m_menu;
  bool m_autoSelect { true };
  TEditCharCase m_charCase { ecNormal };
  // The case the whole text was last converted to: the next edit converts
  // it only when CharCase differs.
  TEditCharCase m_textCase { ecNormal };
  bool m_hideSelection { true };
  int m_maxLength { 0 };
  bool m_readOnly { false };
  TNotifyEvent m_onChange;
  TEdtActionStack m_undo { *this };
  std::unique_ptr<TvgMemoLines> m_lines;
  bool m_wordWrap { false };
  TMemoLineMap m_map;
  // Bounds the lines' widths in the font, so that finding the widest measures few.
  TMemoWidthBound m_widthBound;
  TMemoWidthBound::TFont m_boundFont;
  TMemoPieceWidths m_pieceWidths;
  // Whether the map was measured on a canvas, and at which viewport width.
  bool m_mapMeasured { false };
  float m_mapWidth { -1 };
  TCaretPosition m_selectionBegin;
  TCaretPosition m_selectionEnd;
  bool m_selectionActive { false };
  // The lines of the selection as last drawn; -1 when none was.
  int m_shownSelectionFirst { -1 };
  int m_shownSelectionLast { -1 };
  int m_storedSelectionBegin { -1 };
  int m_storedSelectionEnd { -1 };
  int m_storedCaret { -1 };
  std::unique_ptr<TvgBrush> m_selectionFill { std::make_unique<TvgBrush>(vgBrushSolid, 0x802A8ADF) };
  TNotifyEvent m_onChangeTracking;
  bool m_updating { false };
  // The content's size at the last realignment the memo asked for.
  TvgPoint m_realignedExtent { -1, -1 };
  TWeakRef<TvgVisualObject> m_viewport;
  TSurrogateJoiner m_typedPair;
};

class TvgHudMemo : public TvgMemo {
 public:
  using TvgMemo::TvgMemo;
};

void DeclareMemoClasses(TClassRegistry& registry);

}  // namespace scene
