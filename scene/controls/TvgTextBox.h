#pragma once

#include <memory>
#include <string_view>

#include "scene/controls/TextPositions.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TWeakRef.h"
#include "scene/drawing/DrawingTypes.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/drawing/TvgFont.h"
#include "scene/styles/TvgControl.h"

namespace scene {

class TvgCanvas;
class TvgPopupMenu;

// The single-line text editor: a caret, a selection, keyboard editing, the
// clipboard, a context menu, password dots, a maximum length, a character
// filter and horizontal scrolling of text wider than the box. Positions are
// caret positions 0..Length(Text) in UTF-16 units; a surrogate pair is one
// character to every edit. The box draws from its style's "content" part.
class TvgTextBox : public TvgControl {
 public:
  explicit TvgTextBox(TComponent* owner);
  ~TvgTextBox() override;

  // ---- published ----
  const UnicodeString& GetText() const { return m_text; }
  virtual void SetText(const UnicodeString& value);
  TvgFont* GetFont() const { return m_font.get(); }
  void SetFont(TvgFont* value) { m_font->Assign(value); }
  bool GetPassword() const { return m_password; }
  void SetPassword(bool value);
  TvgTextAlign GetTextAlign() const { return m_textAlign; }
  void SetTextAlign(TvgTextAlign value);
  bool GetReadOnly() const { return m_readOnly; }
  void SetReadOnly(bool value) { m_readOnly = value; }
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }
  const TNotifyEvent& GetOnChangeTracking() const { return m_onChangeTracking; }
  void SetOnChangeTracking(const TNotifyEvent& value) { m_onChangeTracking = value; }
  const TNotifyEvent& GetOnTyping() const { return m_onTyping; }
  void SetOnTyping(const TNotifyEvent& value) { m_onTyping = value; }

  // ---- further state ----
  // 0: unlimited. Applies to later edits only.
  int GetMaxLength() const { return m_maxLength; }
  void SetMaxLength(int value) { m_maxLength = value; }
  // When not empty, only its characters are typed or pasted.
  const UnicodeString& GetCharFilter() const { return m_charFilter; }
  void SetCharFilter(const UnicodeString& value) { m_charFilter = value; }
  bool GetShowCaret() const { return m_showCaret; }
  void SetShowCaret(bool value) { m_showCaret = value; }
  int GetCaretPosition() const { return m_caretPosition; }
  void SetCaretPosition(int position);
  void UpdateCaretePosition() { SetCaretPosition(m_caretPosition); }
  // 1-based: the first character drawn.
  int GetFirstVisibleChar() const { return m_firstVisibleChar; }
  TvgBrush* GetForeground() const { return m_foreground.get(); }

  // ---- selection ----
  int GetSelStart() const;
  void SetSelStart(int position);
  int GetSelLength() const { return m_selectionLength < 0 ? -m_selectionLength : m_selectionLength; }
  void SetSelLength(int length);
  UnicodeString GetSelText() const;
  TvgRect GetSelRect();
  void SelectAll();

  // ---- editing ----
  void InsertText(std::u16string_view text);
  void ClearSelection();
  // False when there was nothing to copy or the clipboard could not be taken.
  bool CopyToClipboard();
  void PasteFromClipboard();
  void CutToClipboard();

  // ---- geometry of the text ----
  TvgRect ContentRect();
  float TextWidth(std::u16string_view text);
  float GetPasswordCharWidth() const { return m_font->GetSize() / 2; }
  virtual float GetCharX(int position);
  virtual int GetCoordinatePosition(float x);
  int GetNextWordBeging(int position) const;
  int GetPrivWordBeging(int position) const;
  void UpdateFirstVisibleChar();

  // ---- context menu ----
  // The box's own menu: Cut, Copy, Paste, Delete and Select All.
  TvgPopupMenu* GetContextMenu() const { return m_menu.get(); }
  void UpdatePopupMenuItems();

  // ---- events and data ----
  // Fires OnChange (after pushing the data to bound controls) when the text
  // changed since focus entry or a change was asked for.
  virtual void Change();
  Variant GetData() override;
  void SetData(const Variant& value) override;

  // ---- input ----
  void DblClick() override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) override;
  void ContextMenu(TvgPoint screenPoint) override;
  void EnterFocus() override;
  void KillFocus() override;

 protected:
  void ApplyStyle() override;
  void FreeStyle() override;
  virtual void FontChanged(TObject* sender);
  // The content part's painter: the text, or password dots, and the selection.
  virtual void DoContentPaint(TObject* sender, TvgCanvas* canvas, TvgRect rect);
  // Draws Text from the first visible character into rect, as the box aligns it.
  void DrawVisibleText(TvgCanvas& canvas, const TvgRect& rect, float offset);
  void DrawPasswordDots(TvgCanvas& canvas, const TvgRect& rect);
  void DrawSelection(TvgCanvas& canvas);
  // Replaces the text without events (the number boxes' value text).
  void ReplaceTextQuietly(const UnicodeString& text);
  void AskForChange() { m_pendingChange = true; }
  // The content's width, and the offset that TextAlign gives text of width total.
  float ContentWidth();
  float AlignOffset(float total);

 private:
  float MeasureWidth(std::u16string_view text);
  UnicodeString VisibleText(int position);
  void ClampPositions();
  void PlaceCaret();
  void FollowCaret(int oldCaret, bool extend);
  void DeleteKey(uint16_t key, TShiftState shift);
  bool Shortcut(char16_t letter);
  void TypeCharacter(char16_t character);
  void Typed();
  void CreatePopupMenu();
  void DoCut(TObject* sender) { CutToClipboard(); }
  void DoCopy(TObject* sender) { CopyToClipboard(); }
  void DoPaste(TObject* sender) { PasteFromClipboard(); }
  void DoDelete(TObject* sender) { ClearSelection(); }
  void DoSelectAll(TObject* sender) { SelectAll(); }

  UnicodeString m_text;
  std::unique_ptr<TvgBrush> m_foreground { std::make_unique<TvgBrush>(vgBrushSolid, 0xFF000000) };
  std::unique_ptr<TvgFont> m_font { std::make_unique<TvgFont>() };
  TvgTextAlign m_textAlign { vgTextAlignNear };
  TNotifyEvent m_onChange;
  bool m_readOnly { false };
  int m_selectionEnd { 0 };
  int m_selectionLength { 0 };
  int m_caretPosition { 0 };
  int m_maxLength { 0 };
  int m_firstVisibleChar { 1 };
  bool m_selecting { false };
  bool m_pendingChange { false };
  bool m_password { false };
  std::unique_ptr<TvgPopupMenu> m_menu;
  TNotifyEvent m_onTyping;
  std::unique_ptr<TvgBrush> m_selectionFill { std::make_unique<TvgBrush>(vgBrushSolid, 0x802A8ADF) };
  TNotifyEvent m_onChangeTracking;
  UnicodeString m_charFilter;
  bool m_showCaret { true };
  TSurrogateJoiner m_typedPair;
  TWeakRef<TvgVisualObject> m_content;
};

class TvgRoundTextBox : public TvgTextBox {
 public:
  using TvgTextBox::TvgTextBox;
};

class TvgHudTextBox : public TvgTextBox {
 public:
  using TvgTextBox::TvgTextBox;
};

class TvgHudRoundTextBox : public TvgTextBox {
 public:
  using TvgTextBox::TvgTextBox;
};

void DeclareTextBoxClasses(TClassRegistry& registry);

}  // namespace scene
