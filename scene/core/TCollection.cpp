/*
 * Keeps an ordered list of items that the collection owns through unique pointers produced by its
 * factory; each item finds its index and reports changes through a back pointer. Every add,
 * delete, clear or move goes through Changed, which calls the virtual Update only while no
 * BeginUpdate is open.
 */
#include "scene/core/TCollection.h"

#include <algorithm>

#include "platform/base/Exceptions.h"

namespace scene {

// Found by linear search; -1 for an item with no collection.
int TCollectionItem::GetIndex() const { return m_collection ? m_collection->IndexOf(this) : -1; }

void TCollectionItem::SetIndex(int index) {
  if (!m_collection) return;
  // Move clamps the target, so SetIndex(99) on an item in a list of 3 items moves it to index 2.
  m_collection->Move(GetIndex(), index);
}

void TCollectionItem::Changed() {
  if (m_collection) m_collection->Changed(this);
}

TCollection::~TCollection() {
  // Items may look at their collection while they go.
  while (!m_items.empty()) m_items.pop_back();
}

TCollectionItem* TCollection::GetItem(int index) const {
  return index >= 0 && index < GetCount() ? m_items[size_t(index)].get() : nullptr;
}

int TCollection::IndexOf(const TCollectionItem* item) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].get() == item) return int(i);
  return -1;
}

// Whatever item the factory builds is appended at the end.
TCollectionItem* TCollection::Add() {
  m_items.push_back(m_factory(this));
  TCollectionItem* item = m_items.back().get();
  Changed(nullptr);
  return item;
}

void TCollection::Delete(int index) {
  // Out-of-range indices throw EListError instead of being ignored.
  if (index < 0 || index >= GetCount()) throw platform::EListError("List index error");
  m_items.erase(m_items.begin() + index);
  Changed(nullptr);
}

void TCollection::Clear() {
  // Clearing an empty collection reports no change.
  if (m_items.empty()) return;
  while (!m_items.empty()) m_items.pop_back();
  Changed(nullptr);
}

void TCollection::Move(int from, int to) {
  if (from < 0 || from >= GetCount()) return;
  // With 5 items, Move(1, 9) clamps 9 to 4; the items between the two positions each shift by one
  // place.
  to = std::clamp(to, 0, GetCount() - 1);
  if (from == to) return;
  auto item = std::move(m_items[size_t(from)]);
  m_items.erase(m_items.begin() + from);
  m_items.insert(m_items.begin() + to, std::move(item));
  Changed(nullptr);
}

void TCollection::EndUpdate() {
  // Only the outermost EndUpdate reports, once; an EndUpdate with no matching BeginUpdate is
  // ignored.
  if (m_updateCount > 0 && --m_updateCount == 0) Changed(nullptr);
}

void TCollection::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TCollection*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  // The bracket turns the Add of each copied item into a single change notice.
  BeginUpdate();
  m_items.clear();
  for (const auto& item : other->m_items) Add()->Assign(item.get());
  EndUpdate();
}

void TCollection::Update(TCollectionItem*) { TPersistent::Changed(); }

void TCollection::Changed(TCollectionItem* item) {
  if (m_updateCount == 0) Update(item);
}

}  // namespace scene
