#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/core/ClassRegistry.h"
#include "scene/core/TComponent.h"
#include "scene/core/TEvent.h"
#include "scene/core/TWeakRef.h"

namespace scene {

class TMenuEntryTally;
class TMenuEntrySizes;

// One entry of a popup menu: a caption ("-" makes a separator; "&" marks the
// letter that chooses it, "&&" is a plain "&"), the shortcut text shown on
// its right, a check mark, whether it can be chosen, and the entries of its
// submenu. Choosing it raises OnClick with the item as sender.
//
// Sub-items are owned by the item that Add made them for; items read from a
// stream are owned by the stream's root and hooked under their parent item.
class TvgMenuItem : public TComponent {
 public:
  explicit TvgMenuItem(TComponent* owner);
  ~TvgMenuItem() override;

  const UnicodeString& GetCaption() const { return m_caption; }
  void SetCaption(const UnicodeString& value);
  const UnicodeString& GetShortCut() const { return m_shortCut; }
  void SetShortCut(const UnicodeString& value);
  bool GetChecked() const { return m_checked; }
  void SetChecked(bool value) { m_checked = value; }
  bool GetEnabled() const { return m_enabled; }
  void SetEnabled(bool value) { m_enabled = value; }
  bool GetVisible() const { return m_visible; }
  void SetVisible(bool value);
  const TNotifyEvent& GetOnClick() const { return m_onClick; }
  void SetOnClick(const TNotifyEvent& value) { m_onClick = value; }

  // ---- the submenu ----
  int GetCount() const;
  // nullptr outside 0..GetCount()-1.
  TvgMenuItem* GetItem(int index) const;
  TvgMenuItem* GetParentItem() const { return m_parent; }
  // Appends a new item owned by this one and returns it.
  TvgMenuItem* Add(const UnicodeString& caption, const TNotifyEvent& onClick = {}, const UnicodeString& shortCut = {});
  TvgMenuItem* AddSeparator() { return Add(u"-"); }
  // Appends an item made elsewhere (its owner keeps it).
  void AddItem(TvgMenuItem* item);
  void RemoveItem(TvgMenuItem* item);
  // Frees every sub-item this item owns and forgets the others.
  void Clear();

  bool IsSeparator() const { return m_caption == u"-"; }
  // The caption as shown: the "&" marks taken out.
  UnicodeString GetDisplayCaption() const;
  // The same into `shown`, whose storage is kept for the next caption.
  void GetDisplayCaption(std::u16string& shown) const;
  // The upper-case letter that chooses the item: the one after "&", else the
  // caption's first letter or digit; 0 for none.
  char16_t GetAccessKey() const;
  // Whether the user can choose it: visible, enabled, not a separator.
  bool IsSelectable() const { return m_visible && m_enabled && !IsSeparator(); }
  void Click();

  // ---- streaming: items are written below their parent item or menu ----
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  bool AcceptsStreamChild(const TClassInfo& childClass) const override;

 private:
  friend class TvgPopupMenu;
  friend class TMenuEntrySizes;
  friend class TMenuEntryTally;
  static constexpr uint16_t kUnmeasured = 0xFFFF;

  // The sizes of the menu this item is in; null while it is in none.
  TMenuEntrySizes* MenuSizes() const;
  // Around a change of what a level shows of this entry: its parent's tally
  // takes it out before and counts it again after.
  void EntryChanging();
  void EntryChanged(bool renamed);
  void EntryJoined(TvgMenuItem& entry);
  void StartTally();

  UnicodeString m_caption;
  UnicodeString m_shortCut;
  bool m_checked { false };
  bool m_enabled { true };
  bool m_visible { true };
  bool m_menuRoot { false };  // the list of a menu's top-level items
  // Upper bounds of the widths of the caption and the shortcut in a menu
  // row's font, in whole pixels; kUnmeasured until a menu measures them.
  uint16_t m_captionBound { kUnmeasured };
  uint16_t m_shortCutBound { kUnmeasured };
  TNotifyEvent m_onClick;
  std::vector<TWeakRef<TvgMenuItem>> m_items;
  // Cleared by the parent when it goes: a long menu keeps no weak reference
  // per item to its parent.
  TvgMenuItem* m_parent { nullptr };
  // What a level needs of the entries, kept as they come, change and go;
  // made once the entries are many.
  std::unique_ptr<TMenuEntryTally> m_tally;
};

void DeclareMenuItemClass(TClassRegistry& registry);

}  // namespace scene
