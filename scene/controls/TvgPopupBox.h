#pragma once

#include <memory>

#include "scene/controls/TvgCustomButton.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TvgWideStringList.h"

namespace scene {

class TvgPopupMenu;

// A button that shows one of its Items; a click offers all Items in a popup
// menu with the current one checked, centred on the box and kept on the screen.
class TvgPopupBox : public TvgCustomButton {
 public:
  explicit TvgPopupBox(TComponent* owner);
  ~TvgPopupBox() override;

  TvgWideStrings* GetItems() const { return m_items.get(); }
  void SetItems(TvgWideStrings* value) { m_items->Assign(value); }
  int GetItemIndex() const { return m_itemIndex; }
  // An index past the items raises the list's index error.
  void SetItemIndex(int value);
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }
  // Shows text when it is one of Items (ItemIndex follows), else nothing.
  void SetText(const UnicodeString& text) override;
  TvgPopupMenu* GetMenu() const { return m_menu.get(); }

  void Click() override;
  Variant GetData() override;
  void SetData(const Variant& value) override;

 protected:
  virtual void DoItemsChanged(TObject* sender);
  virtual void DoPopup();

 private:
  void DoItemClick(TObject* sender);

  std::unique_ptr<TvgWideStringList> m_items { std::make_unique<TvgWideStringList>() };
  std::unique_ptr<TvgPopupMenu> m_menu;
  int m_itemIndex { -1 };
  TNotifyEvent m_onChange;
};

// Styled by "hudpopupboxstyle".
class TvgHudPopupBox : public TvgPopupBox {
 public:
  using TvgPopupBox::TvgPopupBox;
};

void DeclarePopupBoxClasses(TClassRegistry& registry);

}  // namespace scene
