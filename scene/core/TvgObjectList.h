#pragma once

#include <functional>
#include <vector>

#include "scene/core/TPersistent.h"

namespace scene {

// A non-owning array of object references, the type of every children list.
// Capacity grows in steps of 16 (of half the size beyond 256 entries). Index
// arguments are checked: an index out of range raises
// platform::EListError("List index error") through Error.
class TvgObjectList : public TPersistent {
 public:
  using TCompare = std::function<int(TObject* a, TObject* b)>;
  static constexpr int kGrowthStep = 16;

  TvgObjectList() = default;
  explicit TvgObjectList(int capacity) { SetCapacity(capacity); }

  int GetCount() const { return int(m_items.size()); }
  int GetCapacity() const { return int(m_items.capacity()); }
  void SetCount(int count);
  void SetCapacity(int capacity);
  void RequiredCapacity(int capacity);
  void Expand() { RequiredCapacity(GetCount() + 1); }

  TObject* Get(int index) const;
  void Put(int index, TObject* item);
  TObject* operator[](int index) const { return Get(index); }
  TObject* GetFirst() const { return Get(0); }
  void SetFirst(TObject* item) { Put(0, item); }
  TObject* GetLast() const { return Get(GetCount() - 1); }
  void SetLast(TObject* item) { Put(GetCount() - 1, item); }

  int Add(TObject* item);
  int Push(TObject* item) { return Add(item); }
  // Removes and returns the last item; nullptr when empty.
  TObject* Pop();
  void Insert(int index, TObject* item);
  void Delete(int index);
  void DeleteItems(int index, int count);
  // Deletes the first occurrence; its former index, or -1.
  int Remove(TObject* item);
  // Deletes the last occurrence (searched from the end, where lists that
  // are emptied last first find it at once); its former index, or -1.
  int RemoveLast(TObject* item);
  int IndexOf(const TObject* item) const;
  void Exchange(int i, int j);
  void Move(int from, int to);
  void Pack();
  void AddNils(int count);
  void InsertNils(int index, int count);
  void AddObjects(const TvgObjectList& list);
  void RemoveObjects(const TvgObjectList& list);
  void Clear();

  // Remove and destroy items.
  void DeleteAndFree(int index);
  void DeleteAndFreeItems(int index, int count);
  void RemoveAndFree(TObject* item);
  // Destroys every item from the last to the first, then clears.
  void Clean();

  // Quicksort (not stable). A compare that breaks the ordering rules gives
  // some order but never reads outside the list.
  void Sort(const TCompare& compare);

  // Called by readers that fill the list with objects they create.
  virtual void AfterObjectCreatedByReader(TObject* object) {}

  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

 protected:
  [[noreturn]] virtual void Error() const;

 private:
  void CheckIndex(int index, int limit) const;
  void Grow(int needed);
  void QuickSort(int left, int right, const TCompare& compare);

  std::vector<TObject*> m_items;
};

}  // namespace scene
