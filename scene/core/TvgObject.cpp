#include "scene/core/TvgObject.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "scene/core/ClassRegistry.h"
#include "scene/core/MessagePump.h"
#include "scene/core/TWeakRef.h"

namespace scene {

// Every live TvgObject in construction order. Each object knows its slot, so
// adding and removing cost O(1); freed slots are compacted away in bulk. A
// slot may hold the place of objects a loader has put off making.
class TvgResourceList {
 public:
  static TvgResourceList& Instance() {
    static TvgResourceList list;
    return list;
  }

  void Add(TvgObject* object) {
    if (object->m_resourceIndex >= 0) return;
    object->m_resourceIndex = int(m_slots.size());
    m_slots.push_back(object);
  }

  void Remove(TvgObject* object) {
    const int index = object->m_resourceIndex;
    if (index < 0) return;
    m_slots[size_t(index)] = nullptr;
    object->m_resourceIndex = -1;
    if (++m_holes > 64 && m_holes > int(m_slots.size()) / 2 && m_makingDeferred == 0) Compact();
  }

  int Count() {
    MakeDeferred();
    return int(m_slots.size()) - m_holes;
  }

  TvgObject* FindNewest(std::u16string_view name) {
    for (size_t i = m_slots.size(); i-- > 0;) {
      if (m_deferred && i == m_deferredSlot) {
        // Past the place: what was put off is made and searched from its newest.
        i = MakeDeferred();
        continue;
      }
      TvgObject* object = m_slots[i];
      if (object && object->GetStored() && platform::SameText(object->GetResourceName(), name)) return object;
    }
    return nullptr;
  }

  void Defer(IDeferredResources& deferred) {
    MakeDeferred();
    m_deferred = &deferred;
    m_deferredSlot = m_slots.size();
    m_slots.push_back(nullptr);
  }

  void MakeNow(IDeferredResources& deferred) {
    if (m_deferred == &deferred) MakeDeferred();
  }

  void Drop(IDeferredResources& deferred) {
    if (m_deferred != &deferred) return;
    m_deferred = nullptr;
    ++m_holes;  // the held slot
  }

 private:
  TvgResourceList() { m_slots.reserve(100); }

  // Makes what is put off and moves it into the held slot; the index just
  // past what was made.
  size_t MakeDeferred() {
    IDeferredResources* deferred = std::exchange(m_deferred, nullptr);
    if (!deferred) return m_slots.size();
    const size_t slot = m_deferredSlot;
    const size_t firstMade = m_slots.size();
    ++m_makingDeferred;
    try {
      deferred->MakeDeferred();
    } catch (...) {
      --m_makingDeferred;
      PlaceMade(slot, firstMade);
      throw;
    }
    --m_makingDeferred;
    return PlaceMade(slot, firstMade);
  }

  size_t PlaceMade(size_t slot, size_t firstMade) {
    const size_t made = m_slots.size() - firstMade;
    // What was made moves to the held slot, which (empty) ends up just after it, then goes.
    std::rotate(m_slots.begin() + ptrdiff_t(slot), m_slots.begin() + ptrdiff_t(firstMade), m_slots.end());
    m_slots.erase(m_slots.begin() + ptrdiff_t(slot + made));
    for (size_t i = slot; i < m_slots.size(); ++i)
      if (m_slots[i]) m_slots[i]->m_resourceIndex = int(i);
    return slot + made;
  }

  void Compact() {
    size_t kept = 0;
    for (size_t i = 0; i < m_slots.size(); ++i) {
      TvgObject* object = m_slots[i];
      if (m_deferred && i == m_deferredSlot) {
        m_deferredSlot = kept;
        m_slots[kept++] = nullptr;
        continue;
      }
      if (!object) continue;
      object->m_resourceIndex = int(kept);
      m_slots[kept++] = object;
    }
    m_slots.resize(kept);
    m_holes = 0;
  }

  std::vector<TvgObject*> m_slots;
  int m_holes { 0 };
  IDeferredResources* m_deferred { nullptr };
  size_t m_deferredSlot { 0 };
  int m_makingDeferred { 0 };  // compaction waits: what is made is moved by index
};

namespace {

std::vector<IvgScene*>& Scenes() {
  static std::vector<IvgScene*> scenes;
  return scenes;
}

TvgObject* ChildAt(const TvgObjectList* list, int index) {
  return list && index >= 0 && index < list->GetCount() ? static_cast<TvgObject*>(list->Get(index)) : nullptr;
}

}  // namespace

struct TvgObject::TRareParts {
  UnicodeString ResourceName;
  UnicodeString BindingName;
  UnicodeString UserText;
  TObject* UserObject { nullptr };
  // The children DeleteChildren is freeing; one that leaves meanwhile (freed
  // by its owner, or moved away) is taken out of it.
  TvgObjectList* ChildrenBeingFreed { nullptr };
  // Kept only when there are some.
  std::vector<TvgObject*> TriggerTargets;
};

namespace {
const UnicodeString kNoText;
const std::vector<TvgObject*> kNoTargets;
}  // namespace

TvgObject::TRareParts& TvgObject::Rare() {
  if (!m_rare) m_rare = std::make_unique<TRareParts>();
  return *m_rare;
}

// Scene objects hear only of components they are linked to or own; the few
// classes that watch their siblings say so.
TvgObject::TvgObject(TComponent* owner) : TComponent(owner, false) { AddResource(this); }

TvgObject::~TvgObject() {
  Destroying();
  // Asked while the parent is known: the children freed below leave the same scene.
  IvgScene* const scene = GetScene();
  if (scene) scene->Notification(this, TOperation::opRemove);
  NotifyFreeListeners();
  RemoveResource(this);
  if (m_parent) m_parent->RemoveObject(this);
  else if (m_scene) m_scene->RemoveObject(this);
  m_scene = nullptr;
  FreeChildren(scene);
  m_scene = nullptr;
}

// ---- tree ----

bool TvgObject::IsOrHasAncestor(const TvgObject* ancestor) const {
  for (const TvgObject* object = this; object; object = object->m_parent)
    if (object == ancestor) return true;
  return false;
}

void TvgObject::AddObject(TvgObject* child) {
  // An object never becomes its own ancestor.
  if (!child || IsOrHasAncestor(child)) return;
  if (child->m_parent) {
    child->m_parent->RemoveObject(child);
  } else if (child->m_scene) {
    child->m_scene->RemoveObject(child);
    child->m_scene = nullptr;
  }
  if (!m_children) m_children = std::make_unique<TvgObjectList>();
  m_children->Add(child);
  ++m_childrenRevision;
  TriggerTargetAdded(*child);
  child->m_parent = this;
  child->ChangeParent();
  // Only an effect changes whether this object has effects.
  if (child->AsEffect()) m_recheckEffects = true;
  ChildAdded(child);
  if (!IsLoading()) child->AddedToParent();
}

void TvgObject::RemoveObject(TvgObject* child) {
  if (!child || child->m_parent != this) return;
  ChildRemoved(child);
  child->m_parent = nullptr;
  // A child appears once; lists are mostly emptied last child first.
  if (!m_children || m_children->RemoveLast(child) < 0)
    if (m_rare && m_rare->ChildrenBeingFreed) m_rare->ChildrenBeingFreed->RemoveLast(child);
  ++m_childrenRevision;
  TriggerTargetRemoved(*child);
  // A child past its own destructors no longer says whether it was an effect.
  if (child->IsDestroying() || child->AsEffect()) m_recheckEffects = true;
}

void TvgObject::SetParent(TvgObject* value) {
  if (value == m_parent) return;
  if (value && value->IsOrHasAncestor(this)) return;
  if (m_parent) {
    m_parent->RemoveObject(this);
  } else if (m_scene) {
    m_scene->RemoveObject(this);
    m_scene = nullptr;
  }
  if (value) {
    value->AddObject(this);
    ChangeParent();
  }
}

void TvgObject::DeleteChildren() { FreeChildren(GetScene()); }

void TvgObject::FreeChildren(IvgScene* scene) {
  // Take the list out first: children added meanwhile are freed in the next
  // round. A child may own a later one, so the walk reads the list afresh
  // after each child is freed.
  while (m_children) {
    const std::unique_ptr<TvgObjectList> children = std::move(m_children);
    ChildrenChanged();
    TvgObjectList* const outerWalk = std::exchange(Rare().ChildrenBeingFreed, children.get());
    for (int i = 0; i < children->GetCount(); ++i) {
      auto* child = static_cast<TvgObject*>(children->Get(i));
      child->m_parent = nullptr;
      // Parted from its parent, the child still knows the scene it leaves.
      child->m_scene = scene;
      child->Free();
    }
    Rare().ChildrenBeingFreed = outerWalk;
  }
}

TvgObject* TvgObject::GetChild(int index) const { return ChildAt(m_children.get(), index); }

int TvgObject::GetIndex() const {
  if (!m_parent || !m_parent->m_children) return -1;
  return m_parent->m_children->IndexOf(this);
}

void TvgObject::SetIndex(int index) {
  const int current = GetIndex();
  if (current < 0) return;
  TvgObjectList& siblings = *m_parent->m_children;
  const int target = std::clamp(index, 0, siblings.GetCount() - 1);
  if (target == current) return;
  siblings.Move(current, target);
  m_parent->ChildrenChanged();
  m_parent->ChildMoved(current, target);
}

void TvgObject::BringToFront() {
  if (!m_parent) return;
  SetIndex(m_parent->GetChildrenCount() - 1);
  if (IsVisual()) Repaint();
}

void TvgObject::SendToBack() {
  if (!m_parent) return;
  SetIndex(0);
  if (m_parent->IsVisual()) m_parent->Realign();
}

void TvgObject::Sort(const TvgObjectList::TCompare& compare) {
  if (!m_children) return;
  m_children->Sort(compare);
  ChildrenChanged();
}

namespace {

// A stable merge sort whose every scan is bounded by its ranges: the
// comparison may be a user's that is no ordering, which gives some order but
// never reads outside (std::stable_sort promises nothing then).
void BoundedMergeSort(std::vector<TvgObject*>& items, const std::function<bool(TvgObject*, TvgObject*)>& less) {
  std::vector<TvgObject*> merged(items.size());
  for (size_t width = 1; width < items.size(); width *= 2) {
    for (size_t lo = 0; lo < items.size(); lo += 2 * width) {
      const size_t mid = std::min(lo + width, items.size());
      const size_t hi = std::min(lo + 2 * width, items.size());
      size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) merged[out++] = less(items[b], items[a]) ? items[b++] : items[a++];
      while (a < mid) merged[out++] = items[a++];
      while (b < hi) merged[out++] = items[b++];
    }
    items.swap(merged);
  }
}

}  // namespace

void TvgObject::SortChildrenStably(const std::function<bool(TvgObject*)>& sortable,
                                   const std::function<bool(TvgObject*, TvgObject*)>& less) {
  std::vector<int> places;
  std::vector<TvgObject*> picked;
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgObject* child = GetChild(i); sortable(child)) {
      places.push_back(i);
      picked.push_back(child);
    }
  BoundedMergeSort(picked, less);
  for (size_t k = 0; k < picked.size(); ++k) {
    if (GetChild(places[k]) == picked[k]) continue;
    m_children->Put(places[k], picked[k]);
    ChildrenChanged();
  }
}

void TvgObject::AddObjectsToList(TvgObjectList& list) {
  list.Add(this);
  for (int i = 0; i < GetChildrenCount(); ++i) GetChild(i)->AddObjectsToList(list);
}

void TvgObject::AddControlsToList(TvgObjectList& list) {
  if (IsControl()) list.Add(this);
  for (int i = 0; i < GetChildrenCount(); ++i) GetChild(i)->AddControlsToList(list);
}

// Only the top of a branch keeps its scene: moving a branch of any size
// between scenes or parents changes one pointer, and an object asks the top
// of its branch, a few levels up.
IvgScene* TvgObject::GetScene() {
  const TvgObject* top = this;
  while (top->m_parent) top = top->m_parent;
  return top->m_scene;
}

void TvgObject::SetNewScene(IvgScene* scene) { m_scene = scene; }

void TvgObject::SetStored(bool value) {
  if (m_stored == value) return;
  m_stored = value;
  for (int i = 0; i < GetChildrenCount(); ++i) GetChild(i)->SetStored(value);
}

// ---- resources, bindings, data ----

const UnicodeString& TvgObject::GetResourceName() const { return m_rare ? m_rare->ResourceName : kNoText; }

void TvgObject::SetResourceName(const UnicodeString& value) {
  if (GetResourceName() != value) Rare().ResourceName = value;
}

const UnicodeString& TvgObject::GetBindingName() const { return m_rare ? m_rare->BindingName : kNoText; }

void TvgObject::SetBindingName(const UnicodeString& value) {
  if (GetBindingName() != value) Rare().BindingName = value;
}

TObject* TvgObject::GetUserObject() const { return m_rare ? m_rare->UserObject : nullptr; }

void TvgObject::SetUserObject(TObject* value) {
  if (value || m_rare) Rare().UserObject = value;
}

const UnicodeString& TvgObject::GetUserText() const { return m_rare ? m_rare->UserText : kNoText; }

void TvgObject::SetUserText(const UnicodeString& value) {
  if (GetUserText() != value) Rare().UserText = value;
}

TvgObject* TvgObject::FindResource(std::u16string_view name) {
  if (name.empty()) return nullptr;
  for (int i = 0; i < GetChildrenCount(); ++i) {
    TvgObject* child = GetChild(i);
    if (platform::SameText(child->GetResourceName(), name)) return child;
    if (TvgObject* found = child->FindResource(name)) return found;
  }
  return nullptr;
}

void TvgObject::UpdateResource() {
  if (IsLoading() || IsDestroying()) return;
  for (int i = 0; i < GetChildrenCount(); ++i) GetChild(i)->UpdateResource();
}

TvgObject* TvgObject::FindBinding(std::u16string_view name) {
  if (name.empty()) return nullptr;
  if (platform::SameText(GetBindingName(), name)) return this;
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgObject* found = GetChild(i)->FindBinding(name)) return found;
  return nullptr;
}

Variant TvgObject::GetBinding(std::u16string_view name) {
  TvgObject* bound = FindBinding(name);
  return bound ? bound->GetData() : Variant(UnicodeString());
}

void TvgObject::SetBinding(std::u16string_view name, const Variant& value) {
  TvgObject* bound = FindBinding(name);
  if (!bound) return;
  try {
    bound->SetData(value);
  } catch (const std::exception&) {
    // A bound control that refuses the value keeps its own.
  }
}

Variant TvgObject::GetData() { return Variant(GetName()); }

// ---- effects and animations ----

bool TvgObject::HasEffect() {
  if (m_recheckEffects) {
    m_recheckEffects = false;
    m_cachedHasEffect = false;
    for (int i = 0; !m_effectsDisabled && i < GetChildrenCount(); ++i) {
      const IvgEffect* effect = GetChild(i)->AsEffect();
      if (effect && (effect->GetEnabled() || effect->HasTrigger())) {
        m_cachedHasEffect = true;
        break;
      }
    }
  }
  return m_cachedHasEffect;
}

// Without an enabled effect (HasEffect says so at once) there is none to look for.
bool TvgObject::HasDisablePaintEffect() {
  if (!HasEffect()) return false;
  for (int i = 0; !m_effectsDisabled && i < GetChildrenCount(); ++i) {
    const IvgEffect* effect = GetChild(i)->AsEffect();
    if (effect && effect->GetEnabled() && effect->DisablesPaint()) return true;
  }
  return false;
}

bool TvgObject::HasAfterPaintEffect() {
  if (!HasEffect()) return false;
  for (int i = 0; !m_effectsDisabled && i < GetChildrenCount(); ++i) {
    const IvgEffect* effect = GetChild(i)->AsEffect();
    if (effect && effect->GetEnabled() && effect->PaintsAfter()) return true;
  }
  return false;
}

void TvgObject::SetEffectsDisabled(bool disabled) {
  m_effectsDisabled = disabled;
  m_recheckEffects = true;
  for (int i = 0; i < GetChildrenCount(); ++i) GetChild(i)->SetEffectsDisabled(disabled);
}

void TvgObject::DisableEffects() { SetEffectsDisabled(true); }

void TvgObject::EnableEffects() {
  SetEffectsDisabled(false);
  TvgObjectList subtree;
  AddObjectsToList(subtree);
  for (TObject* item : subtree) {
    auto* object = static_cast<TvgObject*>(item);
    if (object->IsVisual()) object->Repaint();
  }
}

namespace {

// The children as they are now, each watched weakly: the handlers that a walk
// runs (OnFinish) may free any child, or the parent itself.
std::vector<TWeakRef<TvgObject>> ChildSnapshot(const TvgObject& parent) {
  std::vector<TWeakRef<TvgObject>> children;
  children.reserve(size_t(parent.GetChildrenCount()));
  for (int i = 0; i < parent.GetChildrenCount(); ++i) children.emplace_back(parent.GetChild(i));
  return children;
}

}  // namespace

void TvgObject::ForEachChild(const std::function<void(TvgObject& child)>& visit) {
  const TWeakRef<TvgObject> self(this);
  for (const TWeakRef<TvgObject>& entry : ChildSnapshot(*this)) {
    if (!self) return;
    if (TvgObject* child = entry.Get(); child && child->m_parent == this) visit(*child);
  }
}

void TvgObject::StartAnimation(std::u16string_view name) {
  ForEachChild([name](TvgObject& child) {
    if (IvgAnimation* animation = child.AsAnimation(); animation && platform::SameText(child.GetName(), name))
      animation->Start();
  });
}

void TvgObject::StopAnimation(std::u16string_view name) {
  ForEachChild([name](TvgObject& child) {
    if (IvgAnimation* animation = child.AsAnimation(); animation && platform::SameText(child.GetName(), name))
      animation->Stop();
  });
}

void TvgObject::ChildrenChanged() {
  ++m_childrenRevision;
  ForgetTriggerTargets();
}

// An object whose targets are not known has no ancestor that knows its own
// (working those out works out this one's), so the walk stops there.
void TvgObject::ForgetTriggerTargets() {
  for (TvgObject* object = this; object && object->m_triggerTargetsKnown; object = object->m_parent) {
    object->m_triggerTargetsKnown = false;
    if (object->m_rare) object->m_rare->TriggerTargets.clear();
  }
}

// The parent's targets change only when this child joins or leaves them.
void TvgObject::TriggerPassageChanged() {
  if (!m_parent || !m_parent->m_triggerTargetsKnown) return;
  const std::vector<TvgObject*>& targets = m_parent->TriggerTargets();
  if ((std::find(targets.begin(), targets.end(), this) != targets.end()) != IsTriggerTarget())
    m_parent->ForgetTriggerTargets();
}

bool TvgObject::IsTriggerTarget() {
  return AsAnimation() || AsEffect() || (IsTriggerPassThrough() && !TriggerTargets().empty());
}

// Known targets follow a child added last or taken out one by one, so that
// filling a list of thousands never has them worked out from every child.
// The ancestors learn only that some target appeared or the last one left.
void TvgObject::TriggerTargetAdded(TvgObject& child) {
  if (!m_triggerTargetsKnown || !child.IsTriggerTarget()) return;
  std::vector<TvgObject*>& targets = Rare().TriggerTargets;
  targets.push_back(&child);
  if (targets.size() == 1 && m_parent) m_parent->ForgetTriggerTargets();
}

void TvgObject::TriggerTargetRemoved(TvgObject& child) {
  if (!m_triggerTargetsKnown || !m_rare) return;
  std::vector<TvgObject*>& targets = m_rare->TriggerTargets;
  const auto found = std::find(targets.begin(), targets.end(), &child);
  if (found == targets.end()) return;
  targets.erase(found);
  if (targets.empty() && m_parent) m_parent->ForgetTriggerTargets();
}

const std::vector<TvgObject*>& TvgObject::TriggerTargets() {
  if (m_triggerTargetsKnown) return m_rare ? m_rare->TriggerTargets : kNoTargets;
  std::vector<TvgObject*> targets;
  for (int i = 0; i < GetChildrenCount(); ++i) {
    TvgObject* child = GetChild(i);
    if (child->IsTriggerTarget()) targets.push_back(child);
  }
  m_triggerTargetsKnown = true;
  if (targets.empty() && !m_rare) return kNoTargets;
  Rare().TriggerTargets = std::move(targets);
  return m_rare->TriggerTargets;
}

// Triggers reach only the trigger targets: a list passes its own to no item
// that holds no animation.
void TvgObject::ForEachTriggerTarget(const std::function<void(TvgObject& child)>& visit) {
  // Most objects have no target: a guard would leave them a list of
  // listeners to keep, and a tree has its rows by the thousand.
  if (TriggerTargets().empty()) return;
  const TWeakRef<TvgObject> self(this);
  std::vector<TWeakRef<TvgObject>> targets;
  for (TvgObject* target : TriggerTargets()) targets.emplace_back(target);
  for (const TWeakRef<TvgObject>& entry : targets) {
    if (!self) return;
    if (TvgObject* child = entry.Get(); child && child->m_parent == this) visit(*child);
  }
}

void TvgObject::StartTriggerAnimations(TvgObject* instance, std::u16string_view trigger, bool wait) {
  if (TriggerTargets().empty()) return;
  const TWeakRef<TvgObject> self(this);
  StopTriggerAnimation(instance);
  if (!self) return;
  ForEachTriggerTarget([instance, trigger, wait](TvgObject& child) {
    if (IvgAnimation* animation = child.AsAnimation()) {
      // The loop runs handlers that may free the animation: watch it weakly.
      const TWeakRef<TvgObject> watched(&child);
      animation->StartTrigger(instance, trigger);
      while (wait && watched && watched->AsAnimation()->GetRunning() && ProcessMessages()) {
      }
    } else if (child.IsTriggerPassThrough()) {
      if (wait) child.StartTriggerAnimationWait(instance, trigger);
      else child.StartTriggerAnimation(instance, trigger);
    }
  });
}

void TvgObject::StartTriggerAnimation(TvgObject* instance, std::u16string_view trigger) {
  StartTriggerAnimations(instance, trigger, false);
}

void TvgObject::StartTriggerAnimationWait(TvgObject* instance, std::u16string_view trigger) {
  StartTriggerAnimations(instance, trigger, true);
}

void TvgObject::StopTriggerAnimation(TvgObject* instance) {
  ForEachTriggerTarget([instance](TvgObject& child) {
    if (IvgAnimation* animation = child.AsAnimation()) {
      if (animation->HasTrigger()) animation->Stop();
    } else if (child.IsTriggerPassThrough()) {
      child.StopTriggerAnimation(instance);
    }
  });
}

void TvgObject::ApplyTriggerEffect(TvgObject* instance, std::u16string_view trigger) {
  ForEachTriggerTarget([instance, trigger](TvgObject& child) {
    if (IvgEffect* effect = child.AsEffect()) effect->ApplyTrigger(instance, trigger);
    else if (child.IsTriggerPassThrough()) child.ApplyTriggerEffect(instance, trigger);
  });
}

namespace {

void SetIfPublished(TvgObject& object, std::u16string_view name, const std::function<void(const TPropInfo&)>& set) {
  if (const TPropInfo* prop = GetPropInfo(object, name)) set(*prop);
}

}  // namespace

TvgObject* TvgObject::MakeAnimation(std::u16string_view className, std::u16string_view propertyName, float duration,
                                    TvgAnimationType animationType, TvgInterpolationType interpolation) {
  const TClassInfo* info = GetClass(className);
  if (!info || !info->CanCreate()) return nullptr;
  TComponent* made = info->Create(this);
  auto* animation = dynamic_cast<TvgObject*>(made);
  if (!animation || !animation->AsAnimation()) {
    made->Free();
    return nullptr;
  }
  animation->SetParent(this);
  SetIfPublished(*animation, u"PropertyName",
                 [&](const TPropInfo& p) { p.SetString(*animation, UnicodeString(propertyName)); });
  SetIfPublished(*animation, u"StartFromCurrent", [&](const TPropInfo& p) { p.SetOrd(*animation, 1); });
  SetIfPublished(*animation, u"Duration", [&](const TPropInfo& p) { p.SetFloat(*animation, duration); });
  SetIfPublished(*animation, u"AnimationType", [&](const TPropInfo& p) { p.SetOrd(*animation, int(animationType)); });
  SetIfPublished(*animation, u"Interpolation", [&](const TPropInfo& p) { p.SetOrd(*animation, int(interpolation)); });
  return animation;
}

void TvgObject::DoAniFinished(TObject* sender) {
  if (auto* animation = dynamic_cast<TvgObject*>(sender)) animation->Free();
}

void TvgObject::AnimateColor(std::u16string_view propertyName, const UnicodeString& newColour, float duration,
                             TvgAnimationType animationType, TvgInterpolationType interpolation) {
  TvgObject* animation = MakeAnimation(u"TvgColorAnimation", propertyName, duration, animationType, interpolation);
  if (!animation) return;
  SetIfPublished(*animation, u"StopValue", [&](const TPropInfo& p) { p.SetString(*animation, newColour); });
  SetIfPublished(*animation, u"OnFinish", [&](const TPropInfo& p) {
    p.SetMethod(*animation, TNotifyEvent::Bind<&TvgObject::DoAniFinished>(this).Method(), typeid(TNotifyEvent));
  });
  animation->AsAnimation()->Start();
}

void TvgObject::AnimateFloat(std::u16string_view propertyName, float newValue, float duration,
                             TvgAnimationType animationType, TvgInterpolationType interpolation) {
  TvgObject* animation = MakeAnimation(u"TvgFloatAnimation", propertyName, duration, animationType, interpolation);
  if (!animation) return;
  SetIfPublished(*animation, u"StopValue", [&](const TPropInfo& p) { p.SetFloat(*animation, newValue); });
  SetIfPublished(*animation, u"OnFinish", [&](const TPropInfo& p) {
    p.SetMethod(*animation, TNotifyEvent::Bind<&TvgObject::DoAniFinished>(this).Method(), typeid(TNotifyEvent));
  });
  animation->AsAnimation()->Start();
}

void TvgObject::AnimateFloatDelay(std::u16string_view propertyName, float newValue, float duration, float delay,
                                  TvgAnimationType animationType, TvgInterpolationType interpolation) {
  TvgObject* animation = MakeAnimation(u"TvgFloatAnimation", propertyName, duration, animationType, interpolation);
  if (!animation) return;
  SetIfPublished(*animation, u"StopValue", [&](const TPropInfo& p) { p.SetFloat(*animation, newValue); });
  SetIfPublished(*animation, u"Delay", [&](const TPropInfo& p) { p.SetFloat(*animation, delay); });
  animation->AsAnimation()->Start();
}

void TvgObject::AnimateFloatWait(std::u16string_view propertyName, float newValue, float duration,
                                 TvgAnimationType animationType, TvgInterpolationType interpolation) {
  TvgObject* animation = MakeAnimation(u"TvgFloatAnimation", propertyName, duration, animationType, interpolation);
  if (!animation) return;
  SetIfPublished(*animation, u"StopValue", [&](const TPropInfo& p) { p.SetFloat(*animation, newValue); });
  const TWeakRef<TvgObject> watched(animation);
  animation->AsAnimation()->Start();
  while (watched && watched->AsAnimation()->GetRunning() && ProcessMessages()) {
  }
  if (watched) watched->Free();
}

// ---- streaming hooks ----

void TvgObject::GetChildren(const TGetChildProc& proc, TComponent*) {
  if (IsContentHolder()) return;
  for (int i = 0; i < GetChildrenCount(); ++i) {
    TvgObject* child = GetChild(i);
    if (child->IsContentHolder()) {
      for (int k = 0; k < child->GetChildrenCount(); ++k)
        if (child->GetChild(k)->GetStored()) proc(child->GetChild(k));
    }
    if (child->GetStored()) proc(child);
  }
}

TComponent* TvgObject::GetParentComponent() const {
  if (m_parent) {
    if (m_parent->IsTransparentStreamParent() && m_parent->m_parent) return m_parent->m_parent;
    return m_parent;
  }
  return m_scene ? m_scene->GetComponent() : nullptr;
}

void TvgObject::SetParentComponent(TComponent* parent) {
  if (m_parent) m_parent->RemoveObject(this);
  if (auto* object = dynamic_cast<TvgObject*>(parent)) {
    object->AddObject(this);
  } else if (auto* scene = dynamic_cast<IvgScene*>(parent)) {
    scene->AddObject(this);
  }
}

// ---- process-wide lists ----

void AddResource(TvgObject* object) {
  if (object) TvgResourceList::Instance().Add(object);
}

void RemoveResource(TvgObject* object) {
  if (object) TvgResourceList::Instance().Remove(object);
}

int ResourceCount() { return TvgResourceList::Instance().Count(); }

TvgObject* FindResource(std::u16string_view name) { return TvgResourceList::Instance().FindNewest(name); }

void DeferResources(IDeferredResources& deferred) { TvgResourceList::Instance().Defer(deferred); }

void MakeDeferredResources(IDeferredResources& deferred) { TvgResourceList::Instance().MakeNow(deferred); }

void DropDeferredResources(IDeferredResources& deferred) { TvgResourceList::Instance().Drop(deferred); }

void AddScene(IvgScene* scene) {
  auto& scenes = Scenes();
  if (scene && std::find(scenes.begin(), scenes.end(), scene) == scenes.end()) scenes.push_back(scene);
}

void RemoveScene(IvgScene* scene) {
  auto& scenes = Scenes();
  scenes.erase(std::remove(scenes.begin(), scenes.end(), scene), scenes.end());
}

const std::vector<IvgScene*>& SceneList() { return Scenes(); }

void RegisterObjectTreeClasses() {
  Classes()
      .Class<TvgObject, TComponent>(u"TvgObject")
      .Prop(u"ResourceName", &TvgObject::GetResourceName, &TvgObject::SetResourceName)
      .Prop(u"BindingName", &TvgObject::GetBindingName, &TvgObject::SetBindingName)
      .Prop(u"Parent", &TvgObject::GetParent, &TvgObject::SetParent)
      .Stored(false)
      .Prop(u"Index", &TvgObject::GetIndex, &TvgObject::SetIndex)
      .Stored(false);
  RegisterClasses<TvgObject>();
}

}  // namespace scene
