#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "scene/core/TPersistent.h"

namespace scene {

class TCollection;

// One item of a collection; its published properties are streamed as the
// item's block.
class TCollectionItem : public TPersistent {
 public:
  explicit TCollectionItem(TCollection* collection) : m_collection(collection) {}

  int GetIndex() const;
  // Moves the item within its collection (clamped to the valid range).
  void SetIndex(int index);

 protected:
  // Tells the collection that this item changed.
  void Changed();

 private:
  TCollection* m_collection;
};

// An owned, ordered list of items of one class, streamed as "<item ... end>".
class TCollection : public TPersistent {
 public:
  using TItemFactory = std::function<std::unique_ptr<TCollectionItem>(TCollection*)>;

  TCollection(TPersistent* owner, TItemFactory factory) : m_owner(owner), m_factory(std::move(factory)) {}
  ~TCollection() override;

  TPersistent* GetOwner() const { return m_owner; }
  int GetCount() const { return int(m_items.size()); }
  // nullptr outside 0..GetCount()-1.
  TCollectionItem* GetItem(int index) const;
  int IndexOf(const TCollectionItem* item) const;

  TCollectionItem* Add();
  void Delete(int index);
  void Clear();
  void Move(int from, int to);

  // Changes made between BeginUpdate and EndUpdate are reported once.
  void BeginUpdate() { ++m_updateCount; }
  void EndUpdate();

  // Copies the items of another collection of the same item class.
  void Assign(const TPersistent* source) override;

 protected:
  // Called after a change: item is the changed item, nullptr for many.
  // Fires OnChange by default.
  virtual void Update(TCollectionItem* item);

 private:
  friend class TCollectionItem;
  void Changed(TCollectionItem* item);

  TPersistent* m_owner;
  TItemFactory m_factory;
  std::vector<std::unique_ptr<TCollectionItem>> m_items;
  int m_updateCount { 0 };
};

// A collection whose items are all of class T (constructed from the collection).
template <class T>
std::unique_ptr<TCollectionItem> MakeCollectionItem(TCollection* collection) {
  return std::make_unique<T>(collection);
}

}  // namespace scene
