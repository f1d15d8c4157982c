/*
 * Tests saving, loading, cloning and splitting of object trees, using test shape, form and host
 * classes. The fixture registers those classes before each test and owns a form. Build adds to
 * that form a named panel holding a child, plus a second shape. Helpers turn objects into text or
 * binary for comparison. Many tests compare a direct copy (CopyObjectTree or a copier) with what a
 * round trip through the stream gives, and check that owners, parents, names and Loaded calls come
 * out the same.
 */
#include <gtest/gtest.h>

#include <memory>

#include "scene/core/ObjectCopy.h"
#include "scene/core/ObjectStreaming.h"
#include "tests/scene/support/StreamFixtures.h"
#include "tests/scene/support/TestClasses.h"

using namespace scene;
using namespace scene::testing;
using platform::TMemoryStream;
using platform::TStringList;

namespace {

class ObjectStreamingTest : public ::testing::Test {
 protected:
  // Registration must run before any test reads class names from a stream.
  void SetUp() override { RegisterTestClasses(); }

  // form > panel (named, with a child) and a second shape.
  void Build() {
    // Every shape is owned by the form but parented separately, so Inner belongs to the form while
    // its place in the tree is under Panel.
    m_panel = new TTestShape(&m_form);
    m_panel->SetName(u"Panel");
    m_panel->SetParent(&m_form);
    m_panel->SetWidth(10);
    auto* inner = new TTestShape(&m_form);
    inner->SetName(u"Inner");
    inner->SetParent(m_panel);
    auto* second = new TTestShape(&m_form);
    second->SetName(u"Second");
    second->SetParent(&m_form);
  }

  std::string SavedText(bool noNames) {
    TMemoryStream text;
    noNames ? m_form.SaveToStreamNoNames(text) : m_form.SaveToStream(text);
    return AsText(text.Bytes());
  }

  static std::vector<uint8_t> WrittenBytes(TvgObject& object) {
    TMemoryStream binary;
    object.SaveToBinStream(binary);
    // TakeBytes moves the buffer out of the local stream rather than leaving it there.
    return binary.TakeBytes();
  }
  static std::string TextOf(TvgObject& object) {
    TMemoryStream text;
    object.SaveToStream(text);
    return AsText(text.Bytes());
  }

  // Being a fixture member, the form is destroyed with the fixture and frees the shapes it owns.
  TTestForm m_form { nullptr };
  TTestShape* m_panel { nullptr };
};

}  // namespace

TEST_F(ObjectStreamingTest, SaveClearsTheRootsOwnNameOnlyWhileWriting) {
  Build();
  m_form.SetName(u"MainForm");
  // rfind at position 0 acts as a starts-with check: the root's header omits its name "MainForm",
  // while the children keep theirs.
  EXPECT_EQ(SavedText(false).rfind("object TTestForm\r\n  object Panel: TTestShape\r\n", 0), 0u);
  // Saving must restore the root's name afterwards.
  EXPECT_EQ(m_form.GetName(), u"MainForm");
  const std::string noNames = SavedText(true);
  EXPECT_EQ(noNames.find("Panel"), std::string::npos);
  EXPECT_NE(noNames.find("object Inner: TTestShape"), std::string::npos);  // only direct children lose names
  EXPECT_EQ(m_panel->GetName(), u"Panel");
}

TEST_F(ObjectStreamingTest, CloneCopiesTheSubtreeWithoutNamesOrParent) {
  Build();
  // With no owner, the unique_ptr is the only thing that frees the clone.
  std::unique_ptr<TvgObject> clone(m_panel->Clone(nullptr));
  ASSERT_NE(clone, nullptr);
  auto* copy = dynamic_cast<TTestShape*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetParent(), nullptr);
  EXPECT_EQ(copy->GetName(), u"");
  EXPECT_EQ(copy->GetWidth(), 10);
  ASSERT_EQ(copy->GetChildrenCount(), 1);
  EXPECT_EQ(copy->GetChild(0)->GetName(), u"");
  EXPECT_EQ(copy->GetChild(0)->GetOwner(), copy);
  EXPECT_EQ(m_panel->GetName(), u"Panel");
}

// A copier's copies are Clone's, each a new object; a source only the stream
// can copy is written once and every copy read from that, as the source stood
// when first copied. A source destroyed since is looked at anew for whatever
// stands at its address.
TEST_F(ObjectStreamingTest, ACopierCopiesAsCloneDoesWritingOnlyWhatCannotBeCopiedDirectly) {
  Build();
  std::unique_ptr<TvgObject> clone(m_panel->Clone(nullptr));
  TvgObjectCopier copier;
  std::unique_ptr<TvgObject> first(copier.Clone(*m_panel, nullptr));
  m_panel->SetWidth(20);
  std::unique_ptr<TvgObject> second(copier.Clone(*m_panel, nullptr));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->GetParent(), nullptr);
  // Comparing the binary forms shows the copier's first copy equals what Clone makes.
  EXPECT_EQ(WrittenBytes(*first), WrittenBytes(*clone));
  EXPECT_EQ(dynamic_cast<TTestShape&>(*second).GetWidth(), 20) << "copied directly, as it stands";
  EXPECT_EQ(first->GetChild(0)->GetOwner(), first.get());

  // Bound to a handler of the root: written once.
  m_form.SetName(u"Form");
  // Binding the click to a handler of the root forces the stream path, so the copier writes the
  // root once and reads every later copy from those bytes.
  m_panel->SetOnClick(TNotifyEvent::Bind<&TTestForm::ButtonClick>(&m_form));
  std::unique_ptr<TvgObject> bound(copier.Clone(m_form, nullptr));
  m_panel->SetWidth(40);
  std::unique_ptr<TvgObject> boundAgain(copier.Clone(m_form, nullptr));
  ASSERT_NE(bound, nullptr);
  ASSERT_NE(boundAgain, nullptr);
  // The width is 20 even though the panel now has 40, because the later copy came from the bytes
  // written at the first copy.
  EXPECT_EQ(dynamic_cast<TTestShape&>(*boundAgain->GetChild(0)).GetWidth(), 20) << "written once, at the first copy";

  m_panel->Free();
  m_panel = nullptr;
  // If the new shape reuses the freed panel's address, a cached stream for that address would give
  // the panel's width and child; 30 and no children show it was copied afresh.
  auto* next = new TTestShape(&m_form);  // may well take the freed panel's place
  next->SetWidth(30);
  std::unique_ptr<TvgObject> third(copier.Clone(*next, nullptr));
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(dynamic_cast<TTestShape&>(*third).GetWidth(), 30);
  EXPECT_EQ(third->GetChildrenCount(), 0);
}

// A shape with a value of every kind the registry publishes, an owned brush,
// a collection, custom properties, and children (one in a host that keeps its
// children in a holder of its own).
TEST_F(ObjectStreamingTest, ADirectCopyIsWhatTheStreamRoundTripMakes) {
  auto* shape = new TTestShape(&m_form);
  shape->SetParent(&m_form);
  shape->SetWidth(7);
  shape->SetBig(int64_t(1) << 40);
  shape->SetMark(u'\u00e9');
  shape->SetVisible(false);
  shape->SetAlign(TTestAlign::taClient);
  shape->SetCorners(TTestCorners { TTestCorner::tcBottomLeft });
  shape->SetOpacity(0.25f);
  shape->SetStoreOpacity(false);  // not stored: the copy keeps its own
  // A signed negative zero is included so that both copy paths must preserve it in the same way.
  shape->SetRotation(-0.0);
  shape->SetText(u"t\u00ebxt \U0001F600");
  shape->GetFill()->SetColor(u"#FF00FF00");
  static_cast<TTestPoint*>(shape->GetPoints()->Add())->SetOffset(0.5f);
  shape->SetBytes({ 1, 2, 3 });
  shape->SetPair(4, 5);
  auto* host = new TTestHost(&m_form);
  host->SetParent(shape);
  auto* hosted = new TTestShape(&m_form);
  hosted->SetName(u"Hosted");
  hosted->SetWidth(3);
  host->AddObject(hosted);
  new TTestShape(&m_form);  // owned but no child: not copied

  // The counter counts Loaded calls on TTestShape; the copy contains two such shapes (the root and
  // the hosted one), hence the difference of 2.
  const int startOrder = TTestShape::s_loadedCounter;
  std::unique_ptr<TvgObject> direct(CopyObjectTree(*shape, nullptr));
  const int afterDirect = TTestShape::s_loadedCounter;
  std::unique_ptr<TvgObject> streamed(CloneThroughStream(*shape, nullptr));
  ASSERT_NE(direct, nullptr);
  ASSERT_NE(streamed, nullptr);
  // Equal text from both copies shows the direct copy loses nothing that the stream would carry.
  EXPECT_EQ(TextOf(*direct), TextOf(*streamed));
  // The unstored opacity comes out as the default 1.0 rather than 0.25.
  EXPECT_EQ(dynamic_cast<TTestShape&>(*direct).GetOpacity(), 1.0f);
  auto& copiedHost = *direct->GetChild(0);
  ASSERT_EQ(copiedHost.GetChildrenCount(), 1);
  TvgObject& holder = *copiedHost.GetChild(0);
  ASSERT_EQ(holder.GetChildrenCount(), 1);
  auto& copiedHosted = dynamic_cast<TTestShape&>(*holder.GetChild(0));
  // Even deep inside the holder, copies are owned by the copied root, matching how a reader
  // assigns owners.
  EXPECT_EQ(copiedHosted.GetOwner(), direct.get());
  EXPECT_EQ(copiedHosted.GetName(), u"");
  // Told they are loaded as a reader tells them: the root first, then each
  // object after what is below it.
  EXPECT_EQ(afterDirect - startOrder, 2);
  EXPECT_LT(dynamic_cast<TTestShape&>(*direct).LoadedOrder(), copiedHosted.LoadedOrder());
  EXPECT_FALSE(direct->IsLoading());
  EXPECT_FALSE(copiedHosted.IsLoading());
}

// What only the stream can carry sends the whole copy through it: a handler
// of the copied root (bound anew to the copy) and a reference by name.
TEST_F(ObjectStreamingTest, CloneTakesTheStreamForHandlersAndReferencesByName) {
  Build();
  m_form.SetName(u"Form");
  m_panel->SetOnClick(TNotifyEvent::Bind<&TTestForm::ButtonClick>(&m_form));
  // A null result means a direct copy is impossible; Clone then has to take the stream.
  EXPECT_EQ(CopyObjectTree(m_form, nullptr), nullptr);
  std::unique_ptr<TvgObject> form(m_form.Clone(nullptr));
  ASSERT_NE(form, nullptr);
  auto& panel = dynamic_cast<TTestShape&>(*form->GetChild(0));
  ASSERT_TRUE(bool(panel.GetOnClick()));
  // Calling the copied handler counts a click on the copied form, not on m_form, so the binding
  // was made anew.
  panel.GetOnClick()(&panel);
  EXPECT_EQ(dynamic_cast<TTestForm&>(*form).Clicks(), 1);

  auto* buddy = new TTestShape(&m_form);
  buddy->SetName(u"Buddy");
  auto* holder = new TTestShape(&m_form);
  holder->SetBuddy(buddy);
  // A reference to another object by name also rules out the direct copy.
  EXPECT_EQ(CopyObjectTree(*holder, nullptr), nullptr);
  std::unique_ptr<TvgObject> copy(holder->Clone(nullptr));
  ASSERT_NE(copy, nullptr);
  std::unique_ptr<TvgObject> streamed(CloneThroughStream(*holder, nullptr));
  EXPECT_EQ(TextOf(*copy), TextOf(*streamed));
}

TEST_F(ObjectStreamingTest, CreateObjectFromBinStreamLeavesNothingBehindOnFailure) {
  // Counting resources before and after shows that a failed read releases everything it created.
  const int before = ResourceCount();
  TMemoryStream unknown(TextToBinary("object TUnknownThing\r\nend\r\n"));
  EXPECT_EQ(CreateObjectFromBinStream(nullptr, unknown), nullptr);
  TMemoryStream badChild(
      TextToBinary("object TTestForm\r\n  object TTestShape\r\n  end\r\n  object TNope\r\n  end\r\nend\r\n"));
  TComponent owner(nullptr);
  // Even though the first child read correctly, one unknown child class fails the whole read, and
  // nothing stays under the owner.
  EXPECT_EQ(CreateObjectFromBinStream(&owner, badChild), nullptr);
  EXPECT_EQ(owner.GetComponentCount(), 0);
  EXPECT_EQ(ResourceCount(), before);
}

TEST_F(ObjectStreamingTest, CreateObjectFromBinStreamSkipsBadValuesAndClearsNames) {
  TMemoryStream binary(TextToBinary(
      "object TTestShape\r\n  Align = taNowhere\r\n  Width = 3\r\n  object Child: TTestShape\r\n  end\r\nend\r\n"));
  TComponent owner(nullptr);
  TvgObject* read = CreateObjectFromBinStream(&owner, binary);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetOwner(), &owner);
  EXPECT_EQ(static_cast<TTestShape*>(read)->GetWidth(), 3);
  EXPECT_EQ(read->GetChild(0)->GetName(), u"");
  EXPECT_EQ(binary.GetPosition(), binary.GetSize());
}

TEST_F(ObjectStreamingTest, SplitKeepsCollectionEndsInsideTheirObject) {
  TMemoryStream text = StreamOf(
      "object Root: TTestForm\r\n"
      "  Tag = 1\r\n"
      "  object A: TTestShape\r\n"
      "    Points = <\r\n"
      "      item\r\n"
      "        Offset = 1\r\n"
      "      end\r\n"
      "      item\r\n"
      "      end>\r\n"
      "    object A1: TTestShape\r\n"
      "    end\r\n"
      "  end\r\n"
      "  object B: TTestShape\r\n"
      "  end\r\n"
      "end\r\n");
  TStringList root;
  std::vector<TStringList> children;
  // The root keeps its own property lines. Each first-level object becomes a separate list, with
  // its object lines stripped of their names, and everything nested stays inside that list.
  SplitObjectsInStream(text, root, children);
  EXPECT_EQ(root.GetText(), u"object Root: TTestForm\r\n  Tag = 1\r\nend\r\n");
  ASSERT_EQ(children.size(), 2u);
  // A's list has 10 lines: "end>" closes the collection, not A, so the lines of A1 and A's own end
  // stay inside it.
  EXPECT_EQ(children[0].Count(), 10);
  EXPECT_EQ(children[0][0], u"object TTestShape");
  EXPECT_EQ(children[0][7], u"object TTestShape");
  EXPECT_EQ(children[1].GetText(), u"object TTestShape\r\n  end\r\n");
}

TEST_F(ObjectStreamingTest, SplitSurvivesStrayEnds) {
  TMemoryStream text = StreamOf("object T\r\nend\r\nend\r\nend\r\n  object X: T\r\n  end\r\n");
  TStringList root;
  std::vector<TStringList> children;
  SplitObjectsInStream(text, root, children);
  // Stray "end" lines after the root stay with the root (four lines) instead of breaking the
  // split.
  EXPECT_EQ(root.Count(), 4);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0][0], u"object T");
}

TEST_F(ObjectStreamingTest, CreateObjectFromStreamBuildsEachFirstLevelChildOnItsOwn) {
  TComponent owner(nullptr);
  // The provider is global state; it is consulted for names, and the child read as A comes out
  // named "Object3".
  SetDesignerNameProvider([](TComponent* owner, TComponent*) {
    return u"Object" + platform::FromAscii(std::to_string(owner->GetComponentCount()));
  });
  TMemoryStream text = StreamOf(
      "object TTestForm\r\n"
      "  object A: TTestShape\r\n"
      "    Width = 4\r\n"
      "    object A1: TTestShape\r\n"
      "    end\r\n"
      "  end\r\n"
      "  object B: TNoSuchClass\r\n"
      "  end\r\n"
      "end\r\n");
  TvgObject* root = CreateObjectFromStream(&owner, text);
  // The provider is cleared before any ASSERT can return early, so it never leaks into other
  // tests.
  SetDesignerNameProvider(nullptr);
  ASSERT_NE(root, nullptr);
  // An unknown class drops only its own child, not the root or its siblings.
  ASSERT_EQ(root->GetChildrenCount(), 1);  // the unknown class is left out
  auto* a = static_cast<TTestShape*>(root->GetChild(0));
  EXPECT_EQ(a->GetWidth(), 4);
  EXPECT_EQ(a->GetName(), u"Object3");
  EXPECT_EQ(a->GetChildrenCount(), 1);
  EXPECT_EQ(a->GetOwner(), &owner);

  TMemoryStream garbage = StreamOf("object TTestForm\r\n  Width = \r\n");
  // Text that ends in the middle of a property yields nullptr instead of a partial tree.
  EXPECT_EQ(CreateObjectFromStream(nullptr, garbage), nullptr);
}

TEST_F(ObjectStreamingTest, CloneChildFromStreamAdoptsTheReadChildren) {
  TTestShape target(nullptr);
  (new TTestShape(&target))->SetParent(&target);
  TMemoryStream text = StreamOf(
      "object TTestShape\r\n"
      "  object TTestShape\r\n    Width = 1\r\n  end\r\n"
      "  object TTestShape\r\n    Width = 2\r\n  end\r\n"
      "end\r\n");
  // Reads the stream's root and adopts its children into the target; the counts below pin how the
  // existing child and the read ones end up.
  target.CloneChildFromStream(text);
  ASSERT_EQ(target.GetChildrenCount(), 2);
  EXPECT_EQ(static_cast<TTestShape*>(target.GetChild(1))->GetWidth(), 2);
  EXPECT_FALSE(target.GetChild(0)->GetStored());
  EXPECT_EQ(target.GetComponentCount(), 3);  // the emptied reader root stays owned here
}

TEST_F(ObjectStreamingTest, ContentHoldersChildrenAreWrittenAndReadAsTheHosts) {
  TTestForm form(nullptr);
  auto* host = new TTestHost(&form);
  host->SetParent(&form);
  auto* hosted = new TTestShape(&form);
  hosted->SetWidth(9);
  host->AddObject(hosted);
  // The hosted shape's parent is the host's content holder, while its parent component is the
  // host.
  EXPECT_EQ(hosted->GetParent(), host->GetContent());
  EXPECT_EQ(hosted->GetParentComponent(), host);

  TMemoryStream text;
  form.SaveToStream(text);
  // The holder level does not appear in the text: the hosted shape is written directly under the
  // host. Big and Points are written even at their defaults.
  EXPECT_EQ(AsText(text.Bytes()),
            "object TTestForm\r\n"
            "  object TTestHost\r\n"
            "    object TTestShape\r\n"
            "      Width = 9\r\n"
            "      Big = 0\r\n"
            "      Points = <>\r\n"
            "    end\r\n"
            "  end\r\n"
            "end\r\n");
  TTestForm copy(nullptr);
  text.SetPosition(0);
  // Loading puts the child back inside the content holder, not directly under the host.
  copy.LoadFromStream(text);
  auto* copiedHost = static_cast<TTestHost*>(copy.GetChild(0));
  ASSERT_EQ(copiedHost->GetContent()->GetChildrenCount(), 1);
  EXPECT_EQ(static_cast<TTestShape*>(copiedHost->GetContent()->GetChild(0))->GetWidth(), 9);
}

TEST_F(ObjectStreamingTest, DesignPositionTravelsAsLeftAndTop) {
  TTestShape shape(nullptr);
  // The high 16 bits hold the top (40) and the low 16 bits hold the left (-3 as 0xFFFD); they are
  // written out as Left and Top and packed again on load.
  shape.SetDesignInfo(int32_t((uint32_t(40) << 16) | uint16_t(-3)));
  TMemoryStream text;
  shape.SaveToStream(text);
  EXPECT_EQ(AsText(text.Bytes()),
            "object TTestShape\r\n  Big = 0\r\n  Points = <>\r\n  Left = -3\r\n  Top = 40\r\nend\r\n");
  TTestShape copy(nullptr);
  text.SetPosition(0);
  copy.LoadFromStream(text);
  EXPECT_EQ(copy.GetDesignInfo(), shape.GetDesignInfo());
}
