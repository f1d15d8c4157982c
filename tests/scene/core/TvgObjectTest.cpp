/*
 * Exercises the TvgObject tree and its helpers: reparenting and cycle refusal, child order,
 * freeing of whole branches, the scene each object reports after a move, depth-first and global
 * resource lookup, bindings, weak references and sorting. It also covers the bounds checks of
 * TvgObjectList and the text ids ObjectVariants gives to live objects and handlers. The fixture's
 * m_root owns every object Child makes, while the parent is set separately, so m_root's
 * owned-component count and its child list can differ. Tests that detach objects from m_root free
 * those objects before their local scenes go out of scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/base/UnicodeText.h"
#include "scene/core/ObjectVariants.h"
#include "scene/core/TvgObject.h"
#include "tests/scene/support/FakeScene.h"
#include "tests/scene/support/TestClasses.h"

using namespace scene;
using namespace scene::testing;

namespace {

class TvgObjectTest : public ::testing::Test {
 protected:
  // Each fixture test registers the test classes before it runs; the ObjectVariants tests outside
  // the fixture call it themselves.
  void SetUp() override { RegisterTestClasses(); }

  // A root owning and parenting children named by the letters of names.
  TvgObject* Child(const char16_t* name, TvgObject* parent = nullptr) {
    // The owner is always m_root whatever the parent, so m_root's component count grows by one per
    // call, even for grandchildren.
    auto* object = new TvgObject(&m_root);
    object->SetName(name);
    // With no parent given, the object goes under m_root, after its earlier children.
    object->SetParent(parent ? parent : &m_root);
    return object;
  }
  std::u16string ChildNames(const TvgObject& parent) {
    std::u16string names;
    // Names are joined in child-list order, so "cab" means c is at index 0.
    for (int i = 0; i < parent.GetChildrenCount(); ++i) names += parent.GetChild(i)->GetName();
    return names;
  }

  TvgObject m_root { nullptr };
};

// A child that records the parent changes it sees.
class TWatcher : public TvgObject {
 public:
  using TvgObject::TvgObject;
  void ChangeParent() override { ++changes; }
  int changes { 0 };
};

}  // namespace

TEST_F(TvgObjectTest, SetParentMovesBetweenParentsAndIgnoresTheSameParent) {
  TvgObject* a = Child(u"a");
  TvgObject* b = Child(u"b");
  // Made directly rather than through Child, so the watcher has m_root as owner but starts with no
  // parent.
  auto* watcher = new TWatcher(&m_root);
  watcher->SetParent(a);
  EXPECT_EQ(watcher->changes, 2);  // AddObject's and SetParent's own
  // Setting the parent it already has causes no change call: the count stays at 2.
  watcher->SetParent(a);
  EXPECT_EQ(watcher->changes, 2);
  // Moving to b takes the watcher out of a's list first.
  watcher->SetParent(b);
  EXPECT_EQ(a->GetChildrenCount(), 0);
  EXPECT_EQ(watcher->GetParent(), b);
  // The index is the position in the new parent's list; b had no children, so 0.
  EXPECT_EQ(watcher->GetIndex(), 0);
  watcher->SetParent(nullptr);
  EXPECT_EQ(b->GetChildrenCount(), 0);
  EXPECT_EQ(watcher->GetIndex(), -1);
}

TEST_F(TvgObjectTest, AddObjectTakesTheChildFromItsOldParent) {
  TvgObject* a = Child(u"a");
  TvgObject* b = Child(u"b");
  TvgObject* c = Child(u"c", a);
  // c starts under a; AddObject removes it from a before putting it under b.
  b->AddObject(c);
  EXPECT_EQ(a->GetChildrenCount(), 0);
  EXPECT_EQ(ChildNames(*b), u"c");
  EXPECT_EQ(c->GetParent(), b);
}

TEST_F(TvgObjectTest, AnObjectNeverBecomesItsOwnAncestor) {
  TvgObject* a = Child(u"a");
  TvgObject* b = Child(u"b", a);
  TvgObject* c = Child(u"c", b);
  // a is above b and c, so making c its parent would close a loop; this call, the AddObject below
  // and adding a to itself must all leave the tree unchanged.
  a->SetParent(c);
  c->AddObject(a);
  a->AddObject(a);
  EXPECT_EQ(a->GetParent(), &m_root);
  EXPECT_EQ(ChildNames(*c), u"");
  EXPECT_EQ(ChildNames(*a), u"b");
}

TEST_F(TvgObjectTest, IndexesAreClampedAndOutOfRangeChildrenAreNil) {
  Child(u"a");
  Child(u"b");
  TvgObject* c = Child(u"c");
  // Indexes below 0 clamp to the front: c moves from 2 to 0, giving cab.
  c->SetIndex(-5);
  EXPECT_EQ(ChildNames(m_root), u"cab");
  // Indexes past the end clamp to the last place, so c is back at index 2.
  c->SetIndex(99);
  EXPECT_EQ(ChildNames(m_root), u"abc");
  c->SendToBack();
  c->BringToFront();
  // SendToBack then BringToFront leaves c at the end, the order from before.
  EXPECT_EQ(ChildNames(m_root), u"abc");
  // GetChild returns nullptr rather than failing, for a negative index, for the count itself, and
  // on an object with no children.
  EXPECT_EQ(m_root.GetChild(-1), nullptr);
  EXPECT_EQ(m_root.GetChild(3), nullptr);
  EXPECT_EQ(c->GetChild(0), nullptr);
}

TEST_F(TvgObjectTest, ChildrenAreFreedWithTheirParentAndLeaveTheirOwner) {
  TvgObject* a = Child(u"a");
  TvgObject* b = Child(u"b", a);
  Child(u"c", b);
  const TWeakRef<TvgObject> watchB(b);
  // a, b and c are all owned by m_root, though only a is its child, hence 3.
  EXPECT_EQ(m_root.GetComponentCount(), 3);
  // Freeing a frees b and c with it; each leaves m_root's owned components, bringing the count to
  // 0, and the weak reference to b is cleared.
  a->Free();
  EXPECT_FALSE(watchB);
  EXPECT_EQ(m_root.GetComponentCount(), 0);
  EXPECT_EQ(m_root.GetChildrenCount(), 0);
}

// A scene that records the objects it is told are removed.
class TRemovalLog final : public IvgScene {
 public:
  TComponent* GetComponent() override { return nullptr; }
  void AddObject(TvgObject*) override {}
  void RemoveObject(TvgObject*) override {}
  void Notification(TComponent* component, TOperation operation) override {
    // Appends the name of each component reported as removed, so the string shows the order of the
    // notifications.
    if (operation == TOperation::opRemove) removed += component->GetName();
  }
  void UpdateResource() override {}
  std::u16string removed;
};

struct SceneMove {
  const char* name;
  // Moves the branch; the scene it is in afterwards.
  std::function<IvgScene*(TvgObject& branch, TvgObject& first, TvgObject& second, IvgScene& other)> move;
};

// Whether or not an object asked for its scene before, it answers the one
// its branch was moved into.
TEST_F(TvgObjectTest, EveryObjectOfAMovedBranchAnswersTheSceneItIsIn) {
  const SceneMove moves[] = {
    { "to a parent in another scene",
      [](TvgObject& branch, TvgObject&, TvgObject& second, IvgScene& other) {
        branch.SetParent(&second);
        return &other;
      } },
    { "out of any parent",
      [](TvgObject& branch, TvgObject&, TvgObject&, IvgScene&) {
        // A branch with no parent belongs to no scene.
        branch.SetParent(nullptr);
        return static_cast<IvgScene*>(nullptr);
      } },
    { "its root into another scene",
      [](TvgObject&, TvgObject& first, TvgObject&, IvgScene& other) {
        // The branch stays under first; moving first into the other scene carries the branch
        // along.
        first.SetNewScene(&other);
        return &other;
      } },
  };
  for (const SceneMove& m : moves) {
    // New scenes for each case, destroyed at the end of the pass; the objects made here are freed
    // before then.
    TFakeScene one, two;
    TvgObject* first = Child(u"first");
    TvgObject* second = Child(u"second");
    // first and second become parentless roots so each can be given its own scene.
    first->SetParent(nullptr);
    second->SetParent(nullptr);
    first->SetNewScene(&one);
    second->SetNewScene(&two);
    TvgObject* branch = Child(u"branch", first);
    TvgObject* asked = Child(u"asked", branch);
    TvgObject* below = Child(u"below", asked);
    TvgObject* unasked = Child(u"unasked", branch);
    // Only below is asked before the move; unasked is first asked in the checks.
    ASSERT_EQ(below->GetScene(), &one) << m.name;
    IvgScene* const now = m.move(*branch, *first, *second, two);
    for (TvgObject* object : { branch, asked, below, unasked })
      EXPECT_EQ(object->GetScene(), now) << m.name << ": " << platform::Utf16ToUtf8(object->GetName());
    branch->Free();
    first->Free();
    second->Free();
  }
}

// Objects freed with their parent, asked for their scene or not, leave it.
TEST_F(TvgObjectTest, ObjectsFreedWithTheirParentLeaveItsScene) {
  TRemovalLog scene;
  TvgObject* top = Child(u"t");
  top->SetParent(nullptr);
  top->SetNewScene(&scene);
  TvgObject* branch = Child(u"b", top);
  Child(u"c", branch);
  // e goes under branch after c, and d under e, so below t sit b, its children c and e, and e's
  // child d.
  Child(u"d", Child(u"e", branch));
  branch->Free();
  // Each object is reported before its children, and siblings in child order: b, then c, then e,
  // then d.
  EXPECT_EQ(scene.removed, u"bced");
  top->Free();
}

TEST_F(TvgObjectTest, FindResourceSearchesDescendantsDepthFirstButNotItself) {
  // m_root's own name never matches, since the search skips the object it starts from.
  m_root.SetResourceName(u"style");
  TvgObject* a = Child(u"a");
  TvgObject* deep = Child(u"deep", a);
  deep->SetResourceName(u"Style");
  TvgObject* later = Child(u"later");
  later->SetResourceName(u"style");
  // Names compare without case; deep is reached through a, which comes before later, so the
  // depth-first walk finds deep first.
  EXPECT_EQ(m_root.FindResource(u"STYLE"), deep);
  // deep has no descendants and skips itself, so nothing is found.
  EXPECT_EQ(deep->FindResource(u"style"), nullptr);
  EXPECT_EQ(m_root.FindResource(u""), nullptr);
}

TEST_F(TvgObjectTest, GlobalFindResourcePrefersTheNewestStoredObject) {
  TvgObject* older = Child(u"older");
  older->SetResourceName(u"shared-name-1");
  TvgObject* newer = Child(u"newer");
  newer->SetResourceName(u"shared-name-1");
  // Both objects share one name; the global lookup returns newer, the one made last, ignoring
  // case.
  EXPECT_EQ(FindResource(u"SHARED-NAME-1"), newer);
  // With newer no longer stored, it is skipped and older is found.
  newer->SetStored(false);
  EXPECT_EQ(FindResource(u"shared-name-1"), older);
  older->Free();
  EXPECT_EQ(FindResource(u"shared-name-1"), nullptr);
}

TEST_F(TvgObjectTest, ResourceListStaysCorrectThroughManyFrees) {
  const int before = ResourceCount();
  std::vector<TvgObject*> objects;
  for (int i = 0; i < 1000; ++i) objects.push_back(Child(u"x"));
  objects[500]->SetResourceName(u"survivor-500");
  for (int i = 0; i < 1000; ++i)
    if (i != 500) objects[size_t(i)]->Free();
  // Only the survivor adds to the count taken before the loop, and it is still found by its name.
  EXPECT_EQ(ResourceCount(), before + 1);
  EXPECT_EQ(FindResource(u"survivor-500"), objects[500]);
}

TEST_F(TvgObjectTest, BindingsReadAndWriteTheBoundObjectsData) {
  // Data is kept in value; the text refuse makes SetData throw, standing for a bound setter that
  // rejects input.
  struct TBox : TvgObject {
    using TvgObject::TvgObject;
    Variant GetData() override { return value; }
    void SetData(const Variant& v) override {
      if (v.AsString() == u"refuse") throw platform::EConvertError("refused");
      value = v;
    }
    Variant value;
  };
  auto* box = new TBox(&m_root);
  // The box sits under panel, so the binding is reached on a grandchild of m_root.
  box->SetParent(Child(u"panel"));
  box->SetBindingName(u"Amount");
  // Binding names compare without case: amount reaches the box named Amount, and AMOUNT reads it
  // back.
  m_root.SetBinding(u"amount", Variant(12));
  EXPECT_EQ(m_root.GetBinding(u"AMOUNT").AsInteger(), 12);
  m_root.SetBinding(u"amount", Variant(u"refuse"));  // swallowed
  EXPECT_EQ(box->value.AsInteger(), 12);
  // An unknown binding reads as an empty string variant rather than failing.
  EXPECT_EQ(m_root.GetBinding(u"missing").Kind(), Variant::TKind::String);
  EXPECT_EQ(m_root.GetBinding(u"missing").AsString(), u"");
  // Writing an unknown binding must not throw, since an escaping exception fails the test.
  m_root.SetBinding(u"missing", Variant(1));
}

TEST_F(TvgObjectTest, DestroyingAnObjectClearsWeakReferencesToIt) {
  TvgObject* resource = Child(u"brush");
  TWeakRef<TvgObject> holder(resource);
  m_root.DeleteChildren();
  EXPECT_EQ(holder.Get(), nullptr);
  EXPECT_EQ(m_root.GetChildrenCount(), 0);
}

TEST_F(TvgObjectTest, SortStaysInsideTheListEvenWithACompareThatLies) {
  for (int i = 0; i < 200; ++i) Child(i % 2 ? u"odd" : u"even");
  int calls = 0;
  // Calls 1, 2, 3 give 0, 1, -1 and then repeat, an inconsistent order that must still leave all
  // 200 children in the list.
  m_root.Sort([&](TObject*, TObject*) { return (++calls % 3) - 1; });  // random-looking answers
  EXPECT_EQ(m_root.GetChildrenCount(), 200);
  // A real compare by name then puts every "even" before every "odd".
  m_root.Sort([](TObject* a, TObject* b) {
    return platform::CompareText(static_cast<TvgObject*>(a)->GetName(), static_cast<TvgObject*>(b)->GetName());
  });
  EXPECT_EQ(m_root.GetChild(0)->GetName(), u"even");
  EXPECT_EQ(m_root.GetChild(199)->GetName(), u"odd");
}

TEST(TvgObjectList, ChecksIndexesAndKeepsOrder) {
  TvgObjectList list;
  TComponent a(nullptr), b(nullptr), c(nullptr);
  EXPECT_EQ(list.Pop(), nullptr);
  list.Add(&a);
  list.Add(&b);
  list.Insert(0, &c);
  // Insert at 0 gives c, a, b, and the first growth gives a capacity of 16.
  EXPECT_EQ(list.GetCapacity(), 16);
  // Move takes c from index 0 to 2, giving a, b, c.
  list.Move(0, 2);
  EXPECT_EQ(list.Get(2), &c);
  list.AddNils(2);
  // Pack removes the two nils AddNils appended, so the count is back to 3.
  list.Pack();
  EXPECT_EQ(list.GetCount(), 3);
  // Remove returns the index b had, 1, leaving a, c; a second call finds nothing and returns -1.
  EXPECT_EQ(list.Remove(&b), 1);
  EXPECT_EQ(list.Remove(&b), -1);
  // With two items, indexes from 2 up are out of range; each misuse must throw EListError and
  // leave the list as it was.
  const std::function<void()> misuses[] = {
    [&] { list.Get(-1); },    [&] { list.Get(2); },         [&] { list.Insert(3, &a); },
    [&] { list.Delete(5); },  [&] { list.Exchange(0, 9); }, [&] { list.DeleteItems(1, 5); },
    [&] { list.Move(0, 2); }, [&] { list.SetCount(-1); },
  };
  for (const auto& misuse : misuses) EXPECT_THROW(misuse(), platform::EListError);
  EXPECT_EQ(list.GetCount(), 2);
  // Pop takes the last item, c, since the failed calls left the list at a, c.
  EXPECT_EQ(list.Pop(), &c);
}

TEST(TvgObjectList, RemoveLastTakesTheLastOccurrence) {
  TvgObjectList list;
  TComponent a(nullptr), b(nullptr);
  for (TObject* item : { &a, &b, &a, &b }) list.Add(item);
  // From a, b, a, b: RemoveLast takes the a at 2 and Remove the first b at 1, leaving a, b;
  // RemoveLast then takes the a at 0, and after that finds none.
  EXPECT_EQ(list.RemoveLast(&a), 2);
  EXPECT_EQ(list.Remove(&b), 1);
  EXPECT_EQ(list.RemoveLast(&a), 0);
  EXPECT_EQ(list.RemoveLast(&a), -1);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.Get(0), &b);
}

TEST(ObjectVariants, CarryLiveObjectsAndHandlersAsOpaqueIds) {
  RegisterTestClasses();
  auto* form = new TTestForm(nullptr);
  const Variant object = ObjectToVariant(form);
  const Variant handler = EventToVariant(TNotifyEvent::Bind<&TTestForm::ButtonClick>(form).Method());
  EXPECT_TRUE(VarIsObject(object));
  EXPECT_TRUE(VarIsEvent(handler));
  EXPECT_EQ(object, ObjectToVariant(form));  // one id per object
  EXPECT_EQ(VariantToObject(object), form);
  EXPECT_EQ(VariantToEvent(handler), TNotifyEvent::Bind<&TTestForm::ButtonClick>(form).Method());
  // A handler id is no object and an object id is no handler.
  EXPECT_EQ(VariantToObject(handler), nullptr);
  // The object text with its first five characters replaced by vgmet must not resolve as a
  // handler.
  EXPECT_FALSE(VariantToEvent(Variant(u"vgmet" + object.AsString().substr(5))));
  form->Free();
  // Once the form is freed, neither its object id nor its handler id resolves.
  EXPECT_EQ(VariantToObject(object), nullptr);
  EXPECT_FALSE(VariantToEvent(handler));
}

TEST(ObjectVariants, MadeUpTextsAreNil) {
  const char16_t* texts[] = { u"vgobj",   u"vgobj12345678901234567890123", u"vgobj-1", u"vgobj 1", u"vgobj0x10",
                              u"vgobj1 ", u"vgmet00000000DEADBEEF",        u"VGOBJ1",  u"" };
  // Each malformed or unknown text resolves to neither an object nor a handler.
  for (const char16_t* text : texts) {
    EXPECT_EQ(VariantToObject(Variant(text)), nullptr);
    EXPECT_FALSE(VariantToEvent(Variant(text)));
  }
  EXPECT_FALSE(VarIsObject(Variant(42)));
}
