/*
 * A bounds-checked list of TObject pointers on a std::vector, where any bad index or negative
 * count throws EListError through Error. Grow reserves storage ahead of every insertion, so a run
 * of Adds reallocates rarely. The freeing methods take each item out of the list before deleting
 * it. Sort runs an in-place quicksort driven by a three-way compare. Null slots can be added or
 * inserted in bulk and squeezed out again by Pack.
 */
#include "scene/core/TvgObjectList.h"

#include <algorithm>

#include "platform/base/Exceptions.h"

namespace scene {

void TvgObjectList::Error() const { throw platform::EListError("List index error"); }

void TvgObjectList::CheckIndex(int index, int limit) const {
  if (index < 0 || index >= limit) Error();
}

// Steps of 16 while the list is small; beyond that a step of half the size,
// still a multiple of 16, so that filling a long list costs linear time.
void TvgObjectList::Grow(int needed) {
  if (needed <= GetCapacity()) return;
  int capacity = GetCapacity();
  while (capacity < needed) {
    // Example: at capacity 256 the step is (128 + 15) / 16 * 16 = 128, giving 384; the next step
    // is 192, giving 576.
    const int step = capacity < 256 ? kGrowthStep : (capacity / 2 + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    capacity += step;
  }
  m_items.reserve(size_t(capacity));
}

void TvgObjectList::SetCount(int count) {
  if (count < 0) Error();
  Grow(count);
  m_items.resize(size_t(count), nullptr);
}

void TvgObjectList::SetCapacity(int capacity) {
  if (capacity < 0) Error();
  // Items beyond the new capacity are dropped from the list, not freed.
  if (capacity < GetCount()) m_items.resize(size_t(capacity));
  // reserve never shrinks a vector, so the items are copied into a fresh one reserved to the new
  // size.
  if (capacity == GetCapacity()) return;
  std::vector<TObject*> resized;
  resized.reserve(size_t(capacity));
  resized.assign(m_items.begin(), m_items.end());
  m_items.swap(resized);
}

void TvgObjectList::RequiredCapacity(int capacity) {
  if (capacity > GetCapacity()) SetCapacity(capacity);
}

TObject* TvgObjectList::Get(int index) const {
  CheckIndex(index, GetCount());
  return m_items[size_t(index)];
}

void TvgObjectList::Put(int index, TObject* item) {
  CheckIndex(index, GetCount());
  m_items[size_t(index)] = item;
}

int TvgObjectList::Add(TObject* item) {
  Grow(GetCount() + 1);
  m_items.push_back(item);
  return GetCount() - 1;
}

TObject* TvgObjectList::Pop() {
  if (m_items.empty()) return nullptr;
  TObject* last = m_items.back();
  m_items.pop_back();
  return last;
}

void TvgObjectList::Insert(int index, TObject* item) {
  // index may equal the count, which appends.
  CheckIndex(index, GetCount() + 1);
  Grow(GetCount() + 1);
  m_items.insert(m_items.begin() + index, item);
}

void TvgObjectList::Delete(int index) {
  CheckIndex(index, GetCount());
  m_items.erase(m_items.begin() + index);
}

void TvgObjectList::DeleteItems(int index, int count) {
  // A count of zero or less does nothing, even with an index out of range.
  if (count <= 0) return;
  CheckIndex(index, GetCount());
  if (count > GetCount() - index) Error();
  m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
}

int TvgObjectList::Remove(TObject* item) {
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

int TvgObjectList::RemoveLast(TObject* item) {
  const auto it = std::find(m_items.rbegin(), m_items.rend(), item);
  if (it == m_items.rend()) return -1;
  // For [a, b, a] and item a, the reverse search stops at the first reverse position, so rend - it
  // is 3 and the index is 2.
  const int index = int(m_items.rend() - it) - 1;
  Delete(index);
  return index;
}

int TvgObjectList::IndexOf(const TObject* item) const {
  const auto it = std::find(m_items.begin(), m_items.end(), item);
  return it == m_items.end() ? -1 : int(it - m_items.begin());
}

void TvgObjectList::Exchange(int i, int j) {
  CheckIndex(i, GetCount());
  CheckIndex(j, GetCount());
  std::swap(m_items[size_t(i)], m_items[size_t(j)]);
}

void TvgObjectList::Move(int from, int to) {
  CheckIndex(from, GetCount());
  // to must name an existing slot; the item ends up there after its removal, so moving 0 to 2 in
  // [a, b, c] gives [b, c, a].
  CheckIndex(to, GetCount());
  if (from == to) return;
  TObject* item = m_items[size_t(from)];
  m_items.erase(m_items.begin() + from);
  m_items.insert(m_items.begin() + to, item);
}

void TvgObjectList::Pack() { m_items.erase(std::remove(m_items.begin(), m_items.end(), nullptr), m_items.end()); }

void TvgObjectList::AddNils(int count) {
  if (count < 0) Error();
  SetCount(GetCount() + count);
}

void TvgObjectList::InsertNils(int index, int count) {
  if (count < 0) Error();
  CheckIndex(index, GetCount() + 1);
  Grow(GetCount() + count);
  m_items.insert(m_items.begin() + index, size_t(count), nullptr);
}

void TvgObjectList::AddObjects(const TvgObjectList& list) {
  // The source is copied first; if it is this list, iterating it directly while Add grows it would
  // run over moving storage.
  const std::vector<TObject*> items = list.m_items;  // list may be this one
  for (TObject* item : items) Add(item);
}

void TvgObjectList::RemoveObjects(const TvgObjectList& list) {
  const std::vector<TObject*> items = list.m_items;
  // Each pass removes only the first match, so an item listed twice in list is removed twice.
  for (TObject* item : items) Remove(item);
}

void TvgObjectList::Clear() {
  m_items.clear();
  m_items.shrink_to_fit();
}

void TvgObjectList::DeleteAndFree(int index) {
  // Get checks the index before anything changes.
  TObject* item = Get(index);
  Delete(index);
  delete item;
}

void TvgObjectList::DeleteAndFreeItems(int index, int count) {
  if (count <= 0) return;
  CheckIndex(index, GetCount());
  if (count > GetCount() - index) Error();
  // The items are taken out before any delete, so no destructor finds itself still listed.
  std::vector<TObject*> items(m_items.begin() + index, m_items.begin() + index + count);
  DeleteItems(index, count);
  for (TObject* item : items) delete item;
}

void TvgObjectList::RemoveAndFree(TObject* item) {
  // An item not in the list is not freed.
  if (Remove(item) >= 0) delete item;
}

void TvgObjectList::Clean() {
  // Frees from the back, popping each item first so its destructor never sees itself in the list.
  while (!m_items.empty()) {
    TObject* last = m_items.back();
    m_items.pop_back();
    delete last;
  }
  // Also gives the storage back.
  Clear();
}

void TvgObjectList::Sort(const TCompare& compare) {
  if (GetCount() < 2) return;
  QuickSort(0, GetCount() - 1, compare);
}

// Hoare partition. The scans stop at the range's ends, so a compare that
// contradicts itself cannot walk off the array; the smaller part recurses and
// the larger one loops, which bounds the stack by log2 of the count.
void TvgObjectList::QuickSort(int left, int right, const TCompare& compare) {
  while (left < right) {
    TObject* pivot = m_items[size_t(left + (right - left) / 2)];
    int i = left;
    int j = right;
    do {
      while (i < right && compare(m_items[size_t(i)], pivot) < 0) ++i;
      while (j > left && compare(m_items[size_t(j)], pivot) > 0) --j;
      // Equal elements are swapped too, which keeps the two scans moving on runs of duplicates.
      if (i <= j) {
        std::swap(m_items[size_t(i)], m_items[size_t(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    // After the pass, left..j holds items not above the pivot and i..right items not below it.
    if (j - left < right - i) {
      if (left < j) QuickSort(left, j, compare);
      left = i;
    } else {
      if (i < right) QuickSort(i, right, compare);
      right = j;
    }
  }
}

}  // namespace scene
