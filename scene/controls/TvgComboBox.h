#pragma once

#include <memory>

#include "scene/controls/TvgListBox.h"
#include "scene/controls/TvgPopup.h"

namespace scene {

class TvgComboBox;

// The list a combo box opens; it builds its style only once it is opened.
class TvgComboListBox : public TvgListBox {
 public:
  explicit TvgComboListBox(TComponent* owner);

  TvgComboBox* GetComboBox() const { return m_comboBox.Get(); }
  void SetComboBox(TvgComboBox* value) { m_comboBox = value; }
  void WantStyle() {
    m_styleWanted = true;
    MarkStyleDue();
  }

  void ApplyResource() override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) override;
  // The list is all the popup shows, so the popup's opening and closing
  // reach the list's style, whose animations fade it.
  bool IsTriggerPassThrough() const override { return true; }

 protected:
  // The popup shows a few rows of what may be many.
  bool PlacesRowsWhenShown() const override { return true; }

 private:
  bool IsOpenInPopup() const;

  TWeakRef<TvgComboBox> m_comboBox;
  bool m_styleWanted { false };
};

// Shows the selected item of a list and opens the whole list in a popup below
// itself.
class TvgComboBox : public TvgControl {
 public:
  explicit TvgComboBox(TComponent* owner);

  int GetItemIndex() const;
  void SetItemIndex(int value);
  int GetCount() const;
  int GetDropDownCount() const { return m_dropDownCount; }
  void SetDropDownCount(int value) { m_dropDownCount = value; }
  TvgPlacement GetPlacement() const { return m_placement; }
  void SetPlacement(TvgPlacement value) { m_placement = value; }
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }
  TvgPopup* GetPopup() const { return m_popup.Get(); }
  TvgComboListBox* GetListBox() const { return m_listBox.Get(); }

  // Opens the list, or closes it when open.
  void DropDown();
  virtual void Clear();

  UnicodeString ItemClass() const override { return u"TvgListBoxItem"; }
  void AddObject(TvgObject* child) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseWheel(TShiftState shift, int32_t delta, bool& handled) override;
  void KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) override;
  void Realign() override;
  // While designing: shows or hides the list below the box.
  void DesignClick() override;

 protected:
  void ApplyStyle() override;

 private:
  void DoContentPaint(TObject* sender, TvgCanvas* canvas, TvgRect rect);
  float PopupHeight() const;

  int m_dropDownCount { 8 };
  TWeakRef<TvgPopup> m_popup;
  TWeakRef<TvgComboListBox> m_listBox;
  TNotifyEvent m_onChange;
  TvgPlacement m_placement { vgPlacementBottom };
};

// Its class name selects the HUD style; its list takes the HUD list style.
class TvgHudComboBox : public TvgComboBox {
 public:
  explicit TvgHudComboBox(TComponent* owner);
};

// A combo box whose items are made from a string list.
class TvgStringComboBox : public TvgComboBox {
 public:
  explicit TvgStringComboBox(TComponent* owner);
  ~TvgStringComboBox() override;

  TvgWideStrings* GetItems() const;
  void SetItems(TvgWideStrings* value);
  float GetItemHeight() const { return m_itemHeight; }
  void SetItemHeight(float value);
  TvgTextAlign GetTextAlign() const { return m_textAlign; }
  void SetTextAlign(TvgTextAlign value);
  void RebuildList();
  // The string at ItemIndex; setting it replaces the string.
  Variant GetData() override;
  void SetData(const Variant& value) override;

 protected:
  void SetItemStyle(const UnicodeString& value) { m_itemStyle = value; }

 private:
  void DoItemsChanged(TObject* sender);

  float m_itemHeight { 19 };
  std::unique_ptr<TvgWideStringList> m_items;
  TvgTextAlign m_textAlign { vgTextAlignCenter };
  UnicodeString m_itemStyle { u"listboxitemstyle" };
};

class TvgHudStringComboBox : public TvgStringComboBox {
 public:
  explicit TvgHudStringComboBox(TComponent* owner);
};

void DeclareComboBoxClasses(TClassRegistry& registry);

}  // namespace scene
