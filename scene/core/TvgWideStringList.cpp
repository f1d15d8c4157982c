/*
 * Implements a string list with one object per string, kept in a vector whose reserved capacity
 * grows in steps. Every change calls Changing before and Changed after; both stay silent while an
 * update is open, and SetUpdateState sends the matching one when updating starts or ends. A list
 * sorted by text keeps its order because Add inserts at a binary-searched position, and Put and
 * Insert are refused on any sorted list. Sort orders by text under the case rule, or by object
 * reference.
 */
#include "scene/core/TvgWideStringList.h"

#include <algorithm>
#include <functional>

#include "scene/core/ClassRegistry.h"

namespace scene {
namespace {

// Objects sort by reference, largest first, compared at full width.
int CompareObjects(const TObject* a, const TObject* b) {
  // Reversed so that a larger pointer compares as smaller, giving descending order; std::greater
  // gives a total order even for unrelated pointers.
  if (std::greater<const TObject*>()(a, b)) return -1;
  return std::greater<const TObject*>()(b, a) ? 1 : 0;
}

}  // namespace

TvgWideStringList::~TvgWideStringList() {
  SetOnChange({});
  m_onChanging = {};
}

int TvgWideStringList::CompareStrings(std::u16string_view a, std::u16string_view b) const {
  return CompareWideStrings(a, b, GetCaseSensitive());
}

WideString TvgWideStringList::Get(int index) const {
  CheckIndex(index, GetCount());
  return m_items[size_t(index)].text;
}

TObject* TvgWideStringList::GetObject(int index) const {
  CheckIndex(index, GetCount());
  return m_items[size_t(index)].object;
}

void TvgWideStringList::Put(int index, const WideString& text) {
  // Replacing text in place could break a sorted order, so sorted lists refuse it.
  if (GetSorted()) Error("sorted list error", 0);
  CheckIndex(index, GetCount());
  Changing();
  m_items[size_t(index)].text = text;
  Changed();
}

void TvgWideStringList::PutObject(int index, TObject* object) {
  CheckIndex(index, GetCount());
  Changing();
  m_items[size_t(index)].object = object;
  Changed();
}

void TvgWideStringList::SetCapacity(int capacity) {
  if (capacity < GetCount()) Error("list capacity error", capacity);
  m_items.reserve(size_t(capacity));
  // Capacity is tracked apart from the vector, because InsertItem decides when to grow by
  // comparing it with the count.
  m_capacity = capacity;
}

void TvgWideStringList::Exchange(int index1, int index2) {
  CheckIndex(index1, GetCount());
  CheckIndex(index2, GetCount());
  Changing();
  std::swap(m_items[size_t(index1)], m_items[size_t(index2)]);
  Changed();
}

int TvgWideStringList::IndexOf(std::u16string_view text) const {
  // Unsorted lists use the base class's lookup. Sorted lists binary-search and return the match
  // Search lands on.
  if (!GetSorted()) return TvgWideStrings::IndexOf(text);
  int index = 0;
  return Find(text, index) ? index : -1;
}

void TvgWideStringList::Insert(int index, const WideString& text) {
  if (GetSorted()) Error("sorted list error", 0);
  // The limit is Count + 1, so Insert accepts Count as the index that appends.
  CheckIndex(index, GetCount() + 1);
  InsertItem(index, text);
}

void TvgWideStringList::InsertItem(int index, const WideString& text) {
  Changing();
  // When the count reaches the capacity, Grow reserves a larger block before the insert.
  if (GetCount() == m_capacity) Grow();
  m_items.insert(m_items.begin() + index, Item { text, nullptr });
  Changed();
}

void TvgWideStringList::Sort() {
  // A list already marked sorted is taken to be in order and is not sorted again.
  if (GetSorted() || GetCount() <= 1) return;
  Changing();
  QuickSort(0, GetCount() - 1);
  Changed();
}

int TvgWideStringList::Add(const WideString& text) {
  // A list sorted by object, or not sorted at all, appends without keeping any order.
  if (!GetSorted() || m_sortByObject) {
    InsertItem(GetCount(), text);
    return GetCount() - 1;
  }
  int index = 0;
  if (Find(text, index)) {
    // With dupAccept a duplicate is inserted at the searched position; dupIgnore returns the
    // existing index instead.
    if (m_duplicates == dupIgnore) return index;
    if (m_duplicates == dupError) Error("Doublicate string", 0);
  }
  InsertItem(index, text);
  return index;
}

void TvgWideStringList::Delete(int index) {
  CheckIndex(index, GetCount());
  Changing();
  m_items.erase(m_items.begin() + index);
  Changed();
}

void TvgWideStringList::Clear() {
  if (m_items.empty()) return;
  Changing();
  m_items.clear();
  m_items.shrink_to_fit();
  m_capacity = 0;
  Changed();
}

// Binary search over the items by a three-way comparison of item i with the
// sought value; index is the insertion position when nothing matches.
template <typename CompareAt>
bool TvgWideStringList::Search(CompareAt compareAt, int& index) const {
  bool found = false;
  int low = 0, high = GetCount() - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const int comparison = compareAt(size_t(middle));
    if (comparison < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (comparison == 0) {
        found = true;
        // With dupAccept the search keeps narrowing left and ends on the first equal item.
        // Otherwise low stays on this match, high falls below it, and the loop ends there.
        if (m_duplicates != dupAccept) low = middle;
      }
    }
  }
  // With no match, low is the position that keeps the order: seeking "b" in [a, c] gives 1.
  index = low;
  return found;
}

bool TvgWideStringList::Find(std::u16string_view text, int& index) const {
  return Search([&](size_t i) { return CompareStrings(m_items[i].text, text); }, index);
}

bool TvgWideStringList::FindByObject(const TObject* object, int& index) const {
  return Search([&](size_t i) { return CompareObjects(m_items[i].object, object); }, index);
}

void TvgWideStringList::Changed() {
  // While the update count is non-zero, no notice goes out; SetUpdateState sends one when updating
  // ends.
  if (GetUpdateCount() == 0) TPersistent::Changed();
}

void TvgWideStringList::Changing() {
  if (GetUpdateCount() == 0) m_onChanging(this);
}

void TvgWideStringList::SetUpdateState(bool updating) { updating ? Changing() : Changed(); }

void TvgWideStringList::CheckIndex(int index, int limit) const {
  if (index < 0 || index >= limit) Error("list index error", index);
}

void TvgWideStringList::Grow() {
  // The capacity grows by 4 up to 8 items, by 16 up to 64, then by a quarter: a capacity of 100
  // grows to 125.
  const int delta = m_capacity > 64 ? m_capacity / 4 : m_capacity > 8 ? 16 : 4;
  SetCapacity(m_capacity + delta);
}

int TvgWideStringList::CompareItems(const Item& a, const Item& b) const {
  return m_sortByObject ? CompareObjects(a.object, b.object) : CompareStrings(a.text, b.text);
}

void TvgWideStringList::QuickSort(int left, int right) {
  // Hoare partitioning. The scans are bounded and both parts forced smaller, so
  // a compare that breaks the ordering rules still ends inside the array; the
  // smaller part recurses, the larger one loops, so the depth stays logarithmic.
  while (left < right) {
    int i = left, j = right;
    // The pivot is copied because swaps may move the item out of the slot it came from.
    const Item pivot = m_items[size_t(left + (right - left) / 2)];
    while (i <= j) {
      while (i <= right && CompareItems(m_items[size_t(i)], pivot) < 0) ++i;
      while (j >= left && CompareItems(m_items[size_t(j)], pivot) > 0) --j;
      if (i <= j) {
        if (i != j) std::swap(m_items[size_t(i)], m_items[size_t(j)]);
        ++i, --j;
      }
    }
    j = std::min(j, right - 1);
    i = std::max(i, left + 1);
    if (j - left < right - i) {
      QuickSort(left, j);
      left = i;
    } else {
      QuickSort(i, right);
      right = j;
    }
  }
}

void RegisterWideStringClasses() {
  TClassRegistry& registry = Classes();
  registry.Class<TvgWideStrings, TPersistent>(u"TvgWideStrings");
  registry.Class<TvgWideStringList, TvgWideStrings>(u"TvgWideStringList");
  RegisterClasses<TvgWideStrings, TvgWideStringList>();
}

}  // namespace scene
