#pragma once

#include <vector>

#include "scene/core/TvgWideStrings.h"

namespace scene {

// What Add does on a sorted list that already holds the string.
enum TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

// The array-backed string list: sorting, binary search, duplicate rules and
// change events (OnChanging before and OnChange after every change, both
// silent while an update is open).
class TvgWideStringList : public TvgWideStrings {
 public:
  TvgWideStringList() = default;
  // No events fire while the list goes away.
  ~TvgWideStringList() override;

  int CompareStrings(std::u16string_view a, std::u16string_view b) const override;
  WideString Get(int index) const override;
  int GetCapacity() const override { return m_capacity; }
  int GetCount() const override { return int(m_items.size()); }
  TObject* GetObject(int index) const override;
  void Put(int index, const WideString& text) override;
  void PutObject(int index, TObject* object) override;
  // A capacity below Count throws EListError.
  void SetCapacity(int capacity) override;
  void Exchange(int index1, int index2) override;
  int IndexOf(std::u16string_view text) const override;
  void Insert(int index, const WideString& text) override;
  // Sorts the whole list unless it is kept sorted already.
  void Sort() override;
  int Add(const WideString& text) override;
  void Delete(int index) override;
  void Clear() override;

  // Binary search in CompareStrings order; index is the insertion position when not found.
  bool Find(std::u16string_view text, int& index) const;
  // Binary search over the objects of a list sorted by object (descending references).
  bool FindByObject(const TObject* object, int& index) const;

  TDuplicates GetDuplicates() const { return m_duplicates; }
  void SetDuplicates(TDuplicates duplicates) { m_duplicates = duplicates; }
  // Sort orders by object reference and Add appends; off unless switched on.
  bool GetSortByObject() const { return m_sortByObject; }
  void SetSortByObject(bool byObject) { m_sortByObject = byObject; }
  const TNotifyEvent& GetOnChanging() const { return m_onChanging; }
  void SetOnChanging(const TNotifyEvent& handler) { m_onChanging = handler; }

 protected:
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool updating) override;
  void InsertItem(int index, const WideString& text);

 private:
  template <typename CompareAt>
  bool Search(CompareAt compareAt, int& index) const;

  struct Item {
    WideString text;
    TObject* object { nullptr };
  };

  void CheckIndex(int index, int limit) const;
  void Grow();
  int CompareItems(const Item& a, const Item& b) const;
  void QuickSort(int left, int right);

  std::vector<Item> m_items;
  int m_capacity { 0 };
  TDuplicates m_duplicates { dupIgnore };
  bool m_sortByObject { false };
  TNotifyEvent m_onChanging;
};

// Declares and registers TvgWideStrings and TvgWideStringList (toolkit start-up).
void RegisterWideStringClasses();

}  // namespace scene
