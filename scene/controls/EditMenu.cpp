/*
 * The context menu and clipboard plumbing the text editors share. Menus are built from caption,
 * handler and shortcut entries, and their items are enabled by caption. A menu pops up bound to
 * its editor. The clipboard wrappers answer false or an empty string when there is no current
 * clipboard.
 */
#include "scene/controls/EditMenu.h"

#include "platform/base/Numbers.h"
#include "platform/window/Clipboard.h"
#include "scene/controls/TextPositions.h"
#include "scene/controls/TvgPopupMenu.h"
#include "scene/core/IvgScene.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

std::unique_ptr<TvgPopupMenu> MakeEditMenu(std::initializer_list<TEditMenuEntry> entries) {
  auto menu = std::make_unique<TvgPopupMenu>(nullptr);
  // Items are added in entry order, so the entry list is the menu's order.
  for (const TEditMenuEntry& entry : entries)
    menu->Add(UnicodeString(entry.Caption), entry.OnClick, UnicodeString(entry.ShortCut));
  return menu;
}

void EnableEditMenuItem(TvgPopupMenu& menu, std::u16string_view caption, bool enabled) {
  TvgMenuItem* items = menu.GetItems();
  // Captions are compared whole, & mark included, so callers pass the same constants the menu was
  // built with. Every item with that caption is set.
  for (int i = 0; i < items->GetCount(); ++i)
    if (TvgMenuItem* item = items->GetItem(i); item->GetCaption() == caption) item->SetEnabled(enabled);
}

void PopupEditMenu(TvgVisualObject& editor, TvgPopupMenu& menu, TvgPoint screenPoint) {
  IvgScene* scene = editor.GetScene();
  if (scene && scene->GetDesignTime()) return;
  // The editor is set as the popup component before the menu shows. The point is rounded to whole
  // pixels for Popup.
  menu.SetPopupComponent(&editor);
  menu.Popup(platform::Round(screenPoint.X), platform::Round(screenPoint.Y));
}

bool ClipboardOffersText() {
  platform::Clipboard* clipboard = platform::Clipboard::Current();
  return clipboard && clipboard->OffersText();
}

bool PutTextOnClipboard(std::u16string_view text) {
  platform::Clipboard* clipboard = platform::Clipboard::Current();
  return clipboard && clipboard->SetText(ReplaceLoneSurrogates(text));
}

UnicodeString ClipboardText() {
  platform::Clipboard* clipboard = platform::Clipboard::Current();
  return clipboard ? clipboard->GetText() : UnicodeString();
}

}  // namespace scene
