#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/base/Streams.h"
#include "scene/core/AnimationTypes.h"
#include "scene/core/IvgScene.h"
#include "scene/core/TComponent.h"
#include "scene/core/TvgObjectList.h"
#include "scene/core/Variant.h"

namespace scene {

// A node of a scene tree and a component at once: visual objects, controls,
// animations, effects and the named resources are all TvgObjects. Children
// are kept in paint and stream order; the owner (usually a stream's root)
// frees the object, and a parent frees its children.
class TvgObject : public TComponent {
 public:
  explicit TvgObject(TComponent* owner);
  ~TvgObject() override;

  // ---- tree ----
  virtual void AddObject(TvgObject* child);
  virtual void RemoveObject(TvgObject* child);
  TvgObject* GetParent() const { return m_parent; }
  virtual void SetParent(TvgObject* value);
  // Runs after the parent changed.
  virtual void ChangeParent() {}
  virtual void DeleteChildren();
  int GetChildrenCount() const { return m_children ? m_children->GetCount() : 0; }
  // Changes whenever a child is added, removed or moved: lets a parent that
  // numbers its children renumber only when they changed.
  uint32_t GetChildrenRevision() const { return m_childrenRevision; }
  // nullptr outside 0..GetChildrenCount()-1.
  TvgObject* GetChild(int index) const;
  // Position in the parent's children; -1 without a parent.
  int GetIndex() const;
  // Moves the object to index (clamped) among its parent's children.
  void SetIndex(int index);
  void BringToFront();
  void SendToBack();
  void Sort(const TvgObjectList::TCompare& compare);
  // Stable-sorts the children that `sortable` picks by `less`, in the places
  // they hold; every other child keeps its index.
  void SortChildrenStably(const std::function<bool(TvgObject*)>& sortable,
                          const std::function<bool(TvgObject*, TvgObject*)>& less);
  // The object, then every descendant depth first in child order.
  void AddObjectsToList(TvgObjectList& list);
  // The same, keeping only controls.
  void AddControlsToList(TvgObjectList& list);
  // Whether this object and ancestor are the same or ancestor is above it.
  bool IsOrHasAncestor(const TvgObject* ancestor) const;

  // The scene of the branch's top object; nullptr outside any.
  IvgScene* GetScene();
  // Puts an object without a parent (a scene's root) in a scene, with its descendants.
  void SetNewScene(IvgScene* scene);

  bool IsVisual() const { return m_isVisual; }
  // Whether this object is a control (answered by the control class).
  virtual bool IsControl() const { return false; }

  bool GetStored() const { return m_stored; }
  // Sets Stored on the object and all its descendants.
  void SetStored(bool value);

  // ---- resources, bindings, data ----
  const UnicodeString& GetResourceName() const;
  void SetResourceName(const UnicodeString& value);
  const UnicodeString& GetBindingName() const;
  void SetBindingName(const UnicodeString& value);
  // The first descendant (depth first, pre-order, not this object) whose
  // ResourceName matches (A-Z case folded); nullptr for "" or none.
  virtual TvgObject* FindResource(std::u16string_view name);
  virtual void UpdateResource();
  TvgObject* FindBinding(std::u16string_view name);
  virtual Variant GetBinding(std::u16string_view name);
  virtual void SetBinding(std::u16string_view name, const Variant& value);
  virtual Variant GetData();
  virtual void SetData(const Variant& value) {}
  // Class name of the items a designer creates inside this object.
  virtual UnicodeString ItemClass() const { return {}; }

  // General slots the tree never reads.
  TObject* GetUserObject() const;
  void SetUserObject(TObject* value);
  const UnicodeString& GetUserText() const;
  void SetUserText(const UnicodeString& value);

  // ---- effects and animations ----
  virtual IvgAnimation* AsAnimation() { return nullptr; }
  virtual IvgEffect* AsEffect() { return nullptr; }
  bool HasEffect();
  // The cached answer of HasEffect is worked out again on the next call (an
  // effect child was switched on or off, or got a trigger).
  void RecheckEffects() { m_recheckEffects = true; }
  bool HasDisablePaintEffect();
  bool HasAfterPaintEffect();
  void DisableEffects();
  void EnableEffects();
  virtual void StartAnimation(std::u16string_view name);
  virtual void StopAnimation(std::u16string_view name);
  virtual void StartTriggerAnimation(TvgObject* instance, std::u16string_view trigger);
  virtual void StartTriggerAnimationWait(TvgObject* instance, std::u16string_view trigger);
  virtual void StopTriggerAnimation(TvgObject* instance);
  virtual void ApplyTriggerEffect(TvgObject* instance, std::u16string_view trigger);
  // Whether triggers pass through this object to its children changed: its
  // parent works out again which children a trigger reaches.
  void TriggerPassageChanged();
  // Animations made at run time through the animation classes' registered
  // properties; nothing happens while those classes are not registered.
  void AnimateColor(std::u16string_view propertyName, const UnicodeString& newColour, float duration,
                    TvgAnimationType animationType = TvgAnimationType::vgAnimationIn,
                    TvgInterpolationType interpolation = TvgInterpolationType::vgInterpolationLinear);
  void AnimateFloat(std::u16string_view propertyName, float newValue, float duration,
                    TvgAnimationType animationType = TvgAnimationType::vgAnimationIn,
                    TvgInterpolationType interpolation = TvgInterpolationType::vgInterpolationLinear);
  void AnimateFloatDelay(std::u16string_view propertyName, float newValue, float duration, float delay,
                         TvgAnimationType animationType = TvgAnimationType::vgAnimationIn,
                         TvgInterpolationType interpolation = TvgInterpolationType::vgInterpolationLinear);
  void AnimateFloatWait(std::u16string_view propertyName, float newValue, float duration,
                        TvgAnimationType animationType = TvgAnimationType::vgAnimationIn,
                        TvgInterpolationType interpolation = TvgInterpolationType::vgInterpolationLinear);

  // ---- streams ----
  void SaveToBinStream(platform::TStream& stream);
  // Reads into this object; names below the root become empty and property
  // values that cannot be set are skipped.
  void LoadFromBinStream(platform::TStream& stream);
  void SaveToStream(platform::TStream& stream);
  void SaveToStreamNoNames(platform::TStream& stream);
  void LoadFromStream(platform::TStream& stream);
  // A copy of this object and its stored children, owned by owner, with no
  // parent and empty names below it. Throws what the reader throws.
  TvgObject* Clone(TComponent* owner);
  void CloneChildFromStream(platform::TStream& stream);

  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  bool HasParent() const override { return true; }

  // Repaint and realign hooks that the visual object fills in.
  virtual void Repaint() {}
  virtual void Realign() {}

 protected:
  // Set by the visual object's constructor and cleared by its destructor: a
  // child freed after that part is gone must not take this for a visual object.
  void SetIsVisual(bool value = true) { m_isVisual = value; }
  // Hooks of AddObject and RemoveObject that visual objects fill in: the
  // visual refresh after a child joined (this not loading), the child's own
  // update after it joined a parent that is not loading, and the tab list.
  virtual void ChildAdded(TvgObject* child) {}
  virtual void AddedToParent() {}
  virtual void ChildRemoved(TvgObject* child) {}
  // SetIndex moved a child from one index to another.
  virtual void ChildMoved(int from, int to) {}
  // A locked style part that does not hit-test: triggers pass through it.
  virtual bool IsTriggerPassThrough() const { return false; }
  // A content holder: its stored children are written as its parent's.
  virtual bool IsContentHolder() const { return false; }
  // Skipped when a child asks for its stream parent (content holders, the
  // combo box's list).
  virtual bool IsTransparentStreamParent() const { return IsContentHolder(); }
  // CloneChildFromStream: take source's size as the last-aligned size and
  // realign (visual objects).
  virtual void TakeLastAlignedSize(TvgObject* source) {}

 private:
  // What few objects set, made on first use: an object in a list of
  // thousands would otherwise carry every field of it.
  struct TRareParts;
  TRareParts& Rare();

  void DoAniFinished(TObject* sender);
  TvgObject* MakeAnimation(std::u16string_view className, std::u16string_view propertyName, float duration,
                           TvgAnimationType animationType, TvgInterpolationType interpolation);
  void StartTriggerAnimations(TvgObject* instance, std::u16string_view trigger, bool wait);
  // The children a trigger reaches, in child order: animations, effects, and
  // children it passes through that reach some below them. Kept until the
  // children change, here or below such a child.
  const std::vector<TvgObject*>& TriggerTargets();
  // An animation, an effect, or a child triggers pass through that reaches some.
  bool IsTriggerTarget();
  void TriggerTargetAdded(TvgObject& child);
  void TriggerTargetRemoved(TvgObject& child);
  // Forgets the trigger targets here and in every ancestor that knows them.
  void ForgetTriggerTargets();
  void ChildrenChanged();
  // Frees the children, each told the scene it leaves.
  void FreeChildren(IvgScene* scene);
  // Visits the children present now that are still alive and still children,
  // stopping when this object is freed by a handler.
  void ForEachChild(const std::function<void(TvgObject& child)>& visit);
  // The same over the trigger targets present now.
  void ForEachTriggerTarget(const std::function<void(TvgObject& child)>& visit);
  void SetEffectsDisabled(bool disabled);

  std::unique_ptr<TRareParts> m_rare;
  std::unique_ptr<TvgObjectList> m_children;
  TvgObject* m_parent { nullptr };
  IvgScene* m_scene { nullptr };  // kept by the top of a branch only
  uint32_t m_childrenRevision { 0 };
  int m_resourceIndex { -1 };  // slot in the global resource list
  bool m_stored { true };
  bool m_recheckEffects { true };
  bool m_cachedHasEffect { false };
  bool m_isVisual { false };
  bool m_effectsDisabled { false };
  // A new object has no children, so no targets.
  bool m_triggerTargetsKnown { true };
  friend class TvgResourceList;
};

// ---- process-wide lists ----

// Every TvgObject constructed and not yet destroyed, in construction order.
void AddResource(TvgObject* object);
void RemoveResource(TvgObject* object);
int ResourceCount();
// The newest stored object whose ResourceName matches; nullptr when none.
TvgObject* FindResource(std::u16string_view name);

// Objects whose making a loader has put off. They keep the place in the
// construction order where they would have been made: before a lookup or a
// count reaches that place, MakeDeferred makes them, and what it makes takes
// the place, in the order made.
class IDeferredResources {
 public:
  virtual void MakeDeferred() = 0;

 protected:
  ~IDeferredResources() = default;
};
// Holds the place from now on (one loader at a time: one still held is made first).
void DeferResources(IDeferredResources& deferred);
// Makes them now, if their place is still held.
void MakeDeferredResources(IDeferredResources& deferred);
// Gives the place up: they will not be made.
void DropDeferredResources(IDeferredResources& deferred);

// Every live scene, in registration order.
void AddScene(IvgScene* scene);
void RemoveScene(IvgScene* scene);
const std::vector<IvgScene*>& SceneList();

// Whether object is of class T itself, not of a class derived from it: where
// nearly every object met is of one class, this spares a cast's walk through
// the class hierarchy.
template <class T>
bool IsExactly(const TvgObject* object) {
  return object && typeid(*object) == typeid(T);
}

// Registers TvgObject and its properties (toolkit start-up).
void RegisterObjectTreeClasses();

}  // namespace scene
