#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "scene/core/TPersistent.h"

namespace scene {

enum class TOperation { opInsert, opRemove };

// The component state flags the toolkit tests.
enum TComponentStateFlag : uint8_t {
  csLoading = 1,     // from creation by a stream reader until Loaded
  csReading = 2,     // while the object's own properties are read
  csDesigning = 4,   // a design-time instance
  csDestroying = 8,  // from the start of destruction
};

class TComponent;
using TGetChildProc = std::function<void(TComponent* child)>;

// A named object with an owner that frees it. Owners free what they own last
// created first; components learn of insertions and removals among the
// components of their owner through Notification.
//
// Free() or delete both destroy a component; Free() marks it destroying
// before the derived destructors run.
class TComponent : public TPersistent, private IFreeNotify {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  void Free();

  TComponent* GetOwner() const { return m_owner; }
  int GetComponentCount() const { return m_parts ? int(m_parts->Components.size()) : 0; }
  // nullptr outside 0..GetComponentCount()-1 (and for components already
  // freed while this one is being destroyed).
  TComponent* GetComponent(int index) const;
  // First owned component whose name matches (A-Z case folded); nullptr for "".
  TComponent* FindComponent(std::u16string_view name) const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  const UnicodeString& GetName() const;
  virtual void SetName(const UnicodeString& name);
  int32_t GetTag() const { return m_parts ? m_parts->Tag : 0; }
  void SetTag(int32_t tag) {
    if (tag != 0 || m_parts) Parts().Tag = tag;
  }

  bool IsLoading() const { return m_state & csLoading; }
  bool IsReading() const { return m_state & csReading; }
  bool IsDesigning() const { return m_state & csDesigning; }
  bool IsDestroying() const { return m_state & csDestroying; }
  // Stream readers set and clear the loading and reading flags.
  void SetLoading(bool on) { SetFlag(csLoading, on); }
  void SetReading(bool on) { SetFlag(csReading, on); }
  // Marks this component and everything it owns as design-time instances.
  void SetDesigning(bool on);
  // Marks this component and what it owns as being destroyed.
  void Destroying();

  // Called once after a stream was read completely; clears the loading flag.
  virtual void Loaded();
  // Told when component is inserted into or removed from this component's
  // owner, or, when it asked through FreeNotification, destroyed. The base
  // passes the notice on to every owned component.
  virtual void Notification(TComponent* component, TOperation operation);
  // Asks component to tell this one (and this one to tell it) of destruction.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);
  // Whether an owner's Notification reaches this component (see SetHearsSiblings).
  bool Listens() const { return m_hearsSiblings || m_linked || (m_parts && !m_parts->Listeners.empty()); }

  // Design-time position of a non-visual component, streamed as Left and Top.
  int32_t GetDesignInfo() const { return m_parts ? m_parts->DesignInfo : 0; }
  void SetDesignInfo(int32_t value) {
    if (value != 0 || m_parts) Parts().DesignInfo = value;
  }
  void DefineProperties(TFiler& filer) override;

  // Streaming hooks: the children a writer writes below this component, the
  // component a reader hooks a child into, and whether a component is
  // written through its parent's GetChildren rather than as its root's own.
  virtual void GetChildren(const TGetChildProc& proc, TComponent* root);
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* parent) {}
  virtual bool HasParent() const { return false; }
  // Stream children must be scene objects; a component that hosts something
  // else (a window hosting its scene) says which other classes it takes.
  virtual bool AcceptsStreamChild(const TClassInfo& childClass) const { return false; }

 protected:
  // A component that joins its owner already hearing its siblings or not:
  // a class that never hears them is spared being listed as a listener and
  // taken off the list again (SetHearsSiblings in its constructor).
  TComponent(TComponent* owner, bool hearsSiblings);

  // Whether this class's Notification reacts to any component joining or
  // leaving its owner (the default). A class whose Notification only reacts
  // to components it was linked to by FreeNotification, or to those it owns,
  // turns it off: an owner of many such components then tells only those
  // that listen, and adding or removing one stays cheap.
  void SetHearsSiblings(bool value);

 private:
  void SetFlag(uint8_t flag, bool on) { m_state = on ? (m_state | flag) : (m_state & ~flag); }
  void FreeNotify(TObject* dying) override;
  void DestroyComponents();
  // Tells the owner when Listens changed from before.
  void ListeningChanged(bool before);
  void OwnedListeningChanged(TComponent* component, bool listens);
  void ForgetListener(TComponent* component);

  // The name, the tag, the design-time position and the owned components,
  // made on first use: most scene objects have none, and a list holds them
  // by the thousand.
  struct TParts {
    UnicodeString Name;
    int32_t Tag { 0 };
    int32_t DesignInfo { 0 };
    std::vector<TComponent*> Components;  // holes (nullptr) only while being destroyed
    // The owned components that listen, in the order of Components.
    std::vector<TComponent*> Listeners;
  };
  TParts& Parts();
  // The owned components now; empty when there are none.
  const std::vector<TComponent*>& ComponentsNow() const;

  TComponent* m_owner { nullptr };
  std::unique_ptr<TParts> m_parts;
  uint32_t m_ownerIndex { 0 };  // slot in the owner's components
  bool m_hearsSiblings { true };
  bool m_linked { false };  // once linked by FreeNotification
  uint8_t m_state { 0 };
};

// The "application's top-level components" that a stream's root name must not
// clash with: the window framework registers a finder; none by default.
using TFindGlobalComponent = std::function<TComponent*(std::u16string_view name)>;
void SetFindGlobalComponent(TFindGlobalComponent finder);
TComponent* FindGlobalComponent(std::u16string_view name);

// Registers the component base classes and their properties (toolkit start-up).
void RegisterComponentClasses();

}  // namespace scene
