#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>

#include "scene/core/Geometry.h"
#include "scene/core/TEvent.h"
#include "scene/core/TObject.h"

namespace scene {

class TvgPopupMenu;
class TvgVisualObject;

// What the text editors share of their context menus and the clipboard.

// Captions with the letters that choose them; shown without the marks.
inline constexpr std::u16string_view kUndoCaption = u"&Undo";
inline constexpr std::u16string_view kCutCaption = u"Cu&t";
inline constexpr std::u16string_view kCopyCaption = u"&Copy";
inline constexpr std::u16string_view kPasteCaption = u"&Paste";
inline constexpr std::u16string_view kDeleteCaption = u"&Delete";
inline constexpr std::u16string_view kSelectAllCaption = u"Select &All";

struct TEditMenuEntry {
  std::u16string_view Caption;
  TNotifyEvent OnClick;
  std::u16string_view ShortCut;
};

std::unique_ptr<TvgPopupMenu> MakeEditMenu(std::initializer_list<TEditMenuEntry> entries);
void EnableEditMenuItem(TvgPopupMenu& menu, std::u16string_view caption, bool enabled);
// Shows an editor's own menu at a screen point; nothing while its scene is designed.
void PopupEditMenu(TvgVisualObject& editor, TvgPopupMenu& menu, TvgPoint screenPoint);

// Whether the clipboard seems to hold text, without waiting on its owner.
bool ClipboardOffersText();
// False without a clipboard or when it cannot be taken. A lone surrogate
// goes out as U+FFFD, so other programs get well-formed text.
bool PutTextOnClipboard(std::u16string_view text);
// The clipboard's text; empty without one.
UnicodeString ClipboardText();

}  // namespace scene
