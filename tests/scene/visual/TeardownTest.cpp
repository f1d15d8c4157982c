/*
 * Builds scenes in which an object's owner and its parent are different components, with the owner
 * in six places. It then frees the owner, the parent, the object or the whole scene first, and the
 * rest afterwards. Weak references tell which components are still alive, and FreeLog records each
 * watched component's name as it is freed. Each case checks three things: the object went with
 * whatever was freed first, a surviving parent no longer lists it, and every name is logged
 * exactly once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "scene/core/TWeakRef.h"
#include "tests/scene/support/SceneFixtures.h"
#include "tests/support/CaseNames.h"

// The owner frees an object and its parent paints it; the two need not be
// the same. Whichever goes first, every object is freed once and no parent
// keeps a child that is gone.

namespace scene::testing {
namespace {

// Where the object's owner stands, seen from the object's parent.
enum class TOwnerPlace { TheParent, EarlierSibling, LaterSibling, InsideEarlierSibling, AboveParent, OutsideTree };

// What is freed first; the rest follows, the scene last.
enum class TFirstFreed { Owner, Parent, Object, Scene };

// Registers for free notices and logs each dying component's name as UTF-8; the sorted log is
// compared with the expected names, so an extra or missing notice fails the case.
struct FreeLog final : IFreeNotify {
  void Watch(TComponent* component) { component->AddFreeNotify(this); }
  void FreeNotify(TObject* dying) override {
    Freed.push_back(platform::Utf16ToUtf8(static_cast<TComponent*>(dying)->GetName()));
  }
  std::vector<std::string> Freed;
};

// This takes a weak reference's Get result, which is null once the component is gone, so nothing
// already freed is freed again.
void FreeIfLive(TComponent* component) {
  if (component) component->Free();
}

// Top holds Parent; Object hangs on Parent and is owned by Owner.
struct OwnedElsewhere : SceneFixture {
  // For AboveParent, an Owner box is put between Top and Parent. For InsideEarlierSibling, Owner
  // sits in an unnamed box added before Object, and for LaterSibling it is added after Object. For
  // OutsideTree, Owner is a plain component outside the scene. InsertComponent then makes Owner
  // the object's owner while Parent stays its parent.
  explicit OwnedElsewhere(TOwnerPlace place) {
    Top = AddBox(nullptr, 0, 0, 200, 150, "Top");
    TTestBox* above = place == TOwnerPlace::AboveParent ? AddBox(Top, 0, 0, 150, 150, "Owner") : Top;
    TvgObject* parent = AddBox(above, 10, 10, 100, 100, "Parent");
    if (place == TOwnerPlace::AboveParent) Owner = above;
    if (place == TOwnerPlace::TheParent) Owner = parent;
    if (place == TOwnerPlace::EarlierSibling) Owner = AddBox(parent, 0, 0, 10, 10, "Owner");
    if (place == TOwnerPlace::InsideEarlierSibling) Owner = AddBox(AddBox(parent, 0, 0, 10, 10), 0, 0, 5, 5, "Owner");
    if (place == TOwnerPlace::OutsideTree) {
      Owner = new TComponent(nullptr);
      Owner->SetName(u"Owner");
    }
    TTestBox* object = AddBox(parent, 20, 20, 30, 30, "Object");
    if (place == TOwnerPlace::LaterSibling) Owner = AddBox(parent, 0, 0, 10, 10, "Owner");
    Owner->InsertComponent(object);
    for (TComponent* watched : { Owner, static_cast<TComponent*>(parent), static_cast<TComponent*>(object) })
      Log.Watch(watched);
    Parent = parent;
    Object = object;
    // The raw address outlives the object, so the child and tab-order lists can be searched for a
    // pointer left behind.
    ObjectAddress = object;
    Pump();
  }

  // Whether the parent, if still there, lists the object among its children
  // and in its tab order only while the object lives.
  bool ParentAgreesWithObject() const {
    auto* parent = static_cast<TTestBox*>(Parent.Get());
    if (!parent) return true;
    TvgObjectList tabOrder;
    parent->GetTabOrderList(tabOrder, false);
    bool listed = false;
    for (int i = 0; i < parent->GetChildrenCount(); ++i) listed = listed || parent->GetChild(i) == ObjectAddress;
    // Both the child list and the tab order must hold the address exactly when the weak reference
    // says the object lives.
    return listed == bool(Object) && (tabOrder.IndexOf(ObjectAddress) >= 0) == bool(Object);
  }

  FreeLog Log;  // the test frees all it watches before it goes
  TTestBox* Top;
  TComponent* Owner { nullptr };
  TWeakRef<TvgObject> Parent;
  TWeakRef<TvgObject> Object;
  const TvgObject* ObjectAddress;  // compared, never followed
};

// Both tables are indexed by the enum's value, so their entries must stay in the order of the
// enumerators.
std::string Describe(TOwnerPlace place, TFirstFreed first) {
  static const char* const kPlaces[] = { "owned by the parent",          "owned by an earlier sibling",
                                         "owned by a later sibling",     "owned inside an earlier sibling",
                                         "owned by the parent's parent", "owned outside the tree" };
  static const char* const kFirsts[] = { "owner freed first", "parent freed first", "object freed alone",
                                         "scene freed" };
  return std::string(kPlaces[int(place)]) + ", " + kFirsts[int(first)];
}

class OwnerParentTeardown : public ::testing::TestWithParam<std::tuple<TOwnerPlace, TFirstFreed>> {};

TEST_P(OwnerParentTeardown, FreesEachObjectOnceAndLeavesNoParentWithAGoneChild) {
  const auto [place, first] = GetParam();
  OwnedElsewhere s(place);
  // This is taken before anything is freed, because the raw Owner pointer cannot tell whether its
  // component is still alive.
  TWeakRef<TComponent> owner(s.Owner);
  switch (first) {
    case TFirstFreed::Owner: FreeIfLive(owner.Get()); break;
    case TFirstFreed::Parent: FreeIfLive(s.Parent.Get()); break;
    case TFirstFreed::Object:
      FreeIfLive(s.Object.Get());
      EXPECT_TRUE(s.Parent) << "freeing a child leaves its parent";
      break;
    case TFirstFreed::Scene: s.Scene.reset(); break;
  }
  EXPECT_FALSE(s.Object) << "the object goes with whatever went first";
  EXPECT_TRUE(s.ParentAgreesWithObject());
  // A scene that survived paints every child its parents still list.
  if (s.Scene) s.Pump();
  // The rest is freed in the order parent, scene, owner; FreeIfLive makes each step do nothing
  // when that component has already gone.
  FreeIfLive(s.Parent.Get());
  s.Scene.reset();
  FreeIfLive(owner.Get());
  std::vector<std::string> freed = s.Log.Freed;
  std::sort(freed.begin(), freed.end());
  // When the parent is the owner, the two are one component, so only two names are expected.
  const std::vector<std::string> once = place == TOwnerPlace::TheParent
                                            ? std::vector<std::string> { "Object", "Parent" }
                                            : std::vector<std::string> { "Object", "Owner", "Parent" };
  EXPECT_EQ(freed, once);
}

// Every owner place is paired with every first-freed choice, 6 by 4 for 24 cases, each named
// through Describe.
INSTANTIATE_TEST_SUITE_P(Teardown, OwnerParentTeardown,
                         ::testing::Combine(::testing::Values(TOwnerPlace::TheParent, TOwnerPlace::EarlierSibling,
                                                              TOwnerPlace::LaterSibling,
                                                              TOwnerPlace::InsideEarlierSibling,
                                                              TOwnerPlace::AboveParent, TOwnerPlace::OutsideTree),
                                            ::testing::Values(TFirstFreed::Owner, TFirstFreed::Parent,
                                                              TFirstFreed::Object, TFirstFreed::Scene)),
                         [](const auto& info) {
                           return testing_support::CaseName(Describe(std::get<0>(info.param), std::get<1>(info.param)));
                         });

}  // namespace
}  // namespace scene::testing
