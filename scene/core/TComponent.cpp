/*
 * Implements the component tree. Each component keeps the components it owns in a TParts block
 * made on first use, and each owned child records its slot in m_ownerIndex. A second list holds
 * only the children that Listens, in slot order, so an owner's Notification reaches just those.
 * FreeNotification links two components so each hears of the other's destruction through the
 * IFreeNotify hooks. Destruction marks the whole subtree destroying first, then frees owned
 * components from last to first, leaving holes instead of renumbering slots.
 */
#include "scene/core/TComponent.h"

#include <algorithm>

#include "scene/core/ClassRegistry.h"
#include "scene/core/TCollection.h"
#include "scene/core/TReader.h"
#include "scene/core/TWriter.h"

namespace scene {
namespace {

// Returned when no TParts exists, so the getters never allocate.
const std::vector<TComponent*> kNoComponents;
const UnicodeString kNoName;

TFindGlobalComponent& GlobalFinder() {
  static TFindGlobalComponent finder;
  return finder;
}

}  // namespace

TComponent::TComponent(TComponent* owner) : TComponent(owner, true) {}

TComponent::TComponent(TComponent* owner, bool hearsSiblings) : m_hearsSiblings(hearsSiblings) {
  // The owner is told while only the TComponent part of this object exists, so calls on it reach
  // TComponent's own versions.
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Marking destroying first makes each RemoveComponent call during teardown take the cheap hole
  // path.
  Destroying();
  NotifyFreeListeners();
  DestroyComponents();
  // If the owner is being destroyed too, this only leaves a hole in its list.
  if (m_owner) m_owner->RemoveComponent(this);
}

TComponent::TParts& TComponent::Parts() {
  if (!m_parts) m_parts = std::make_unique<TParts>();
  return *m_parts;
}

const std::vector<TComponent*>& TComponent::ComponentsNow() const {
  return m_parts ? m_parts->Components : kNoComponents;
}

const UnicodeString& TComponent::GetName() const { return m_parts ? m_parts->Name : kNoName; }

// Derived destructors then already see IsDestroying; the destructor's own Destroying call returns
// at once.
void TComponent::Free() {
  Destroying();
  delete this;
}

TComponent* TComponent::GetComponent(int index) const {
  return index >= 0 && index < GetComponentCount() ? m_parts->Components[size_t(index)] : nullptr;
}

TComponent* TComponent::FindComponent(std::u16string_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* component : ComponentsNow())
    if (component && platform::SameText(component->GetName(), name)) return component;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  // Re-inserting into the same owner does nothing; a component owned elsewhere is removed there
  // first, with that owner's notices.
  if (!component || component->m_owner == this) return;
  if (component->m_owner) component->m_owner->RemoveComponent(component);
  std::vector<TComponent*>& components = Parts().Components;
  // New components take the last slot, so the Listeners list stays sorted by slot.
  component->m_ownerIndex = uint32_t(components.size());
  components.push_back(component);
  component->m_owner = this;
  if (component->Listens()) OwnedListeningChanged(component, true);
  if (IsDesigning()) component->SetDesigning(true);
  // While a stream fills this owner nobody needs the notices yet (everything
  // is told Loaded afterwards), and sending them would make loading quadratic.
  if (!IsLoading()) Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->m_owner != this) return;
  // An owner being destroyed frees all it owns: no one is left to tell.
  if (IsDestroying()) {
    // Leave a hole: the owner is about to free the rest anyway.
    m_parts->Components[component->m_ownerIndex] = nullptr;
    ForgetListener(component);
  } else {
    // Listeners are told before the component leaves, while it is still in place.
    Notification(component, TOperation::opRemove);
    const bool before = Listens();
    ForgetListener(component);
    std::vector<TComponent*>& components = m_parts->Components;
    const size_t index = component->m_ownerIndex;
    components.erase(components.begin() + ptrdiff_t(index));
    // Removing slot 2 of 5 renumbers the former slots 3 and 4 to 2 and 3; relative order is kept,
    // so Listeners stays sorted.
    for (size_t i = index; i < components.size(); ++i) components[i]->m_ownerIndex = uint32_t(i);
    // This owner may stop listening once its last listener leaves; if so, its own owner is told.
    ListeningChanged(before);
  }
  component->m_owner = nullptr;
}

// Listeners are kept in owner order, so a listener is found by its slot.
void TComponent::ForgetListener(TComponent* component) {
  const auto bySlot = [](const TComponent* listener, size_t slot) { return listener->m_ownerIndex < slot; };
  if (!m_parts) return;
  std::vector<TComponent*>& listeners = m_parts->Listeners;
  // Binary search by slot, which requires the component's m_ownerIndex to be current; only an
  // exact match is erased.
  const auto it = std::lower_bound(listeners.begin(), listeners.end(), component->m_ownerIndex, bySlot);
  if (it != listeners.end() && *it == component) listeners.erase(it);
}

void TComponent::OwnedListeningChanged(TComponent* component, bool listens) {
  const bool before = Listens();
  if (!listens) {
    ForgetListener(component);
  } else {
    const auto bySlot = [](const TComponent* listener, size_t slot) { return listener->m_ownerIndex < slot; };
    std::vector<TComponent*>& listeners = Parts().Listeners;
    const auto it = std::lower_bound(listeners.begin(), listeners.end(), component->m_ownerIndex, bySlot);
    // Inserted at its slot position unless already present, so duplicate reports add nothing.
    if (it == listeners.end() || *it != component) listeners.insert(it, component);
  }
  ListeningChanged(before);
}

void TComponent::ListeningChanged(bool before) {
  // Passes upward only when Listens actually changed, which can ripple up through several owners.
  if (m_owner && Listens() != before) m_owner->OwnedListeningChanged(this, !before);
}

void TComponent::SetHearsSiblings(bool value) {
  const bool before = Listens();
  m_hearsSiblings = value;
  ListeningChanged(before);
}

void TComponent::SetName(const UnicodeString& name) {
  // Setting an empty name on a component with no TParts allocates nothing.
  if (!name.empty() || m_parts) Parts().Name = name;
}

void TComponent::SetDesigning(bool on) {
  SetFlag(csDesigning, on);
  for (TComponent* component : ComponentsNow())
    if (component) component->SetDesigning(on);
}

void TComponent::Destroying() {
  // The guard stops a second walk of the subtree, as happens when Free is followed by the
  // destructor.
  if (IsDestroying()) return;
  SetFlag(csDestroying, true);
  for (TComponent* component : ComponentsNow())
    if (component) component->Destroying();
}

void TComponent::Loaded() { SetFlag(csLoading, false); }

// Owned components that do not listen could not react (see SetHearsSiblings).
void TComponent::Notification(TComponent* component, TOperation operation) {
  // A removal notice also drops any free-notification link with that component.
  if (operation == TOperation::opRemove && component) RemoveFreeNotification(component);
  // Index loop: a notified component may free others of this owner.
  for (size_t i = m_parts ? m_parts->Listeners.size() : 0; i-- > 0;) {
    if (i < m_parts->Listeners.size()) m_parts->Listeners[i]->Notification(component, operation);
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  // Both sides become linked, which makes both Listen and so tells their owners.
  for (TComponent* linked : { this, component }) {
    const bool before = linked->Listens();
    linked->m_linked = true;
    linked->ListeningChanged(before);
  }
  // This component is registered with the other one, and the other with this only if that first
  // call reports true.
  if (component->AddFreeNotify(this)) AddFreeNotify(component);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  component->RemoveFreeNotify(this);
  RemoveFreeNotify(component);
}

void TComponent::FreeNotify(TObject* dying) {
  auto* component = dynamic_cast<TComponent*>(dying);
  if (!component) return;
  RemoveFreeNotify(component);
  // A linked component that dies is passed on as a removal notice to this component's
  // Notification.
  Notification(component, TOperation::opRemove);
}

void TComponent::DestroyComponents() {
  while (m_parts && !m_parts->Components.empty()) {
    TComponent* last = m_parts->Components.back();
    m_parts->Components.pop_back();
    if (!last) continue;
    // Frees from the highest slot; that child, if it listens, is the last listener, because the
    // list is sorted by slot.
    if (!m_parts->Listeners.empty() && m_parts->Listeners.back() == last) m_parts->Listeners.pop_back();
    // Clearing the owner first keeps the child's destructor from calling RemoveComponent on this
    // owner.
    last->m_owner = nullptr;
    last->Free();
  }
}

void TComponent::DefineProperties(TFiler& filer) {
  // The design-time position of non-visual components: two 16-bit halves.
  const auto left = [this](TReader& reader) {
    // Left is the low 16 bits: DesignInfo 0x00200010 with Left 5 read becomes 0x00200005. Top
    // below replaces the high 16 bits.
    SetDesignInfo(int32_t((uint32_t(GetDesignInfo()) & 0xFFFF0000u) | (uint32_t(reader.ReadInteger()) & 0xFFFFu)));
  };
  const auto top = [this](TReader& reader) {
    SetDesignInfo(int32_t((uint32_t(GetDesignInfo()) & 0xFFFFu) | (uint32_t(reader.ReadInteger()) << 16)));
  };
  // Each half is read back as a signed 16-bit value and written only when it is nonzero.
  const int16_t leftValue = int16_t(uint32_t(GetDesignInfo()) & 0xFFFFu);
  const int16_t topValue = int16_t(uint32_t(GetDesignInfo()) >> 16);
  filer.DefineProperty(
      u"Left", left, [leftValue](TWriter& writer) { writer.WriteInteger(leftValue); }, leftValue != 0);
  filer.DefineProperty(
      u"Top", top, [topValue](TWriter& writer) { writer.WriteInteger(topValue); }, topValue != 0);
}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

void SetFindGlobalComponent(TFindGlobalComponent finder) { GlobalFinder() = std::move(finder); }

TComponent* FindGlobalComponent(std::u16string_view name) { return GlobalFinder() ? GlobalFinder()(name) : nullptr; }

// Bases are registered before their subclasses, since Class looks up the class info of Base.
void RegisterComponentClasses() {
  TClassRegistry& registry = Classes();
  registry.Class<TObject, TObject>(u"TObject");
  registry.Class<TPersistent, TObject>(u"TPersistent");
  registry.Class<TCollection, TPersistent>(u"TCollection");
  registry.Class<TCollectionItem, TPersistent>(u"TCollectionItem");
  registry.Class<TComponent, TPersistent>(u"TComponent")
      .Prop(u"Name", &TComponent::GetName, &TComponent::SetName)
      .Stored(false)
      .Prop(u"Tag", &TComponent::GetTag, &TComponent::SetTag)
      .Default(0);
}

}  // namespace scene
