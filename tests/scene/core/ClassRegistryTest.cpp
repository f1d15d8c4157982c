/*
 * Tests for the class registry: case-insensitive lookup of classes and properties by UTF-16 or
 * UTF-8 names, creating objects through class info, property order and kinds, setters that reject
 * values outside a property's type, dotted paths into owned objects, handlers bound by name, and
 * palette categories. The fixture registers the test classes before each test, and
 * RegisterVGObjects adds palette entries that ObjectList returns sorted by category.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene/core/ClassRegistry.h"
#include "tests/scene/support/TestClasses.h"

using namespace scene;
using namespace scene::testing;

namespace {

class ClassRegistryTest : public ::testing::Test {
 protected:
  // Every test starts with the test classes registered.
  void SetUp() override { RegisterTestClasses(); }
};

// Collects property names in the order Properties() yields them, which the ordering test compares
// as a whole list.
std::vector<std::u16string> Names(const TClassInfo& info) {
  std::vector<std::u16string> names;
  for (const TPropInfo* prop : info.Properties()) names.push_back(prop->Name());
  return names;
}

}  // namespace

TEST_F(ClassRegistryTest, FindsRegisteredClassesAndTheirAncestorsWithoutRegardToCase) {
  EXPECT_EQ(GetClass(u"ttestshape"), &Classes().Of<TTestShape>());
  EXPECT_EQ(GetClass(u"TVGOBJECT"), &Classes().Of<TvgObject>());
  EXPECT_EQ(GetClass(u"TComponent"), &Classes().Of<TComponent>());  // an ancestor of a registered class
  EXPECT_EQ(GetClass(u"TTestPoint"), nullptr);                      // declared, never registered
  EXPECT_EQ(GetClass(u"TNoSuchClass"), nullptr);
  // InheritsFrom follows the ancestor chain. TTestBrush is not under TComponent, which also
  // explains why it cannot be created later on.
  EXPECT_TRUE(Classes().Of<TTestShape>().InheritsFrom(Classes().Of<TComponent>()));
  EXPECT_FALSE(Classes().Of<TTestBrush>().InheritsFrom(Classes().Of<TComponent>()));
}

// The UTF-8 lookup is checked against the results of the UTF-16 lookup, so both paths must agree.
// A prefix, a trailing space and an empty name all fail.
TEST_F(ClassRegistryTest, StreamsFindNamesWhateverTheCaseOfAToZButOnlyThat) {
  const TClassInfo& shape = Classes().Of<TTestShape>();
  const struct {
    std::string_view name;
    const TPropInfo* found;
  } properties[] = {
    { "Width", shape.FindProperty(u"Width") },
    { "wIDTH", shape.FindProperty(u"Width") },
    { "onclick", shape.FindProperty(u"OnClick") },
    { "Widt", nullptr },
    { "Width ", nullptr },
    { "", nullptr },
  };
  for (const auto& c : properties) EXPECT_EQ(shape.FindPropertyUtf8(c.name), c.found) << c.name;
  EXPECT_EQ(Classes().GetClassUtf8("tTESTsHAPE"), &shape);

  // Bytes that differ only in bit 5 are the same name only when they are letters.
  const struct {
    std::string_view a, b;
    bool same;
  } names[] = {
    { "Fill.Color", "FILL.COLOR", true }, { "[x", "{x", false },      { "@", "`", false },
    { "\xC3\x89", "\xC3\xA9", false },    { "Fill", "Fill.", false },
  };
  // Hashes are compared only for pairs that are equal, because equal names must hash alike, while
  // unequal ones may collide. "[x"/"{x" and "@"/"`" differ only in bit 5 but are not letters, so
  // they stay distinct.
  for (const auto& c : names) {
    EXPECT_EQ(TFoldedNameEqual()(c.a, c.b), c.same) << c.a << " " << c.b;
    if (c.same) EXPECT_EQ(TFoldedNameHash()(c.a), TFoldedNameHash()(c.b)) << c.a;
  }
}

// Create through the class info must build the declared class, with the given owner and the
// registered class name.
TEST_F(ClassRegistryTest, VirtualConstructorMakesTheDeclaredClass) {
  TComponent owner(nullptr);
  TComponent* made = GetClass(u"TTestShape")->Create(&owner);
  EXPECT_NE(dynamic_cast<TTestShape*>(made), nullptr);
  EXPECT_EQ(made->GetOwner(), &owner);
  EXPECT_EQ(made->ClassName(), u"TTestShape");
  EXPECT_FALSE(Classes().Of<TTestBrush>().CanCreate());
}

// The expected list fixes the complete order. A property added anywhere in the class chain must be
// inserted here at its place.
TEST_F(ClassRegistryTest, PropertiesComeBaseFirstInDeclarationOrder) {
  const std::vector<std::u16string> names = Names(Classes().Of<TTestShape>());
  const std::vector<std::u16string> expected { u"Name",    u"Tag",   u"ResourceName", u"BindingName", u"Parent",
                                               u"Index",   u"Width", u"Area",         u"Big",         u"Mark",
                                               u"Visible", u"Align", u"Corners",      u"Opacity",     u"Rotation",
                                               u"Text",    u"Fill",  u"Buddy",        u"Points",      u"OnClick" };
  EXPECT_EQ(names, expected);
}

// Each kind is derived from the type the getter returns, so a changed getter type would show up
// here as a different kind.
TEST_F(ClassRegistryTest, KindsFollowFromTheGettersTypes) {
  const TClassInfo& shape = Classes().Of<TTestShape>();
  const struct {
    const char16_t* name;
    TPropKind kind;
  } cases[] = {
    { u"Width", TPropKind::Integer },    { u"Big", TPropKind::Int64 },         { u"Mark", TPropKind::Char },
    { u"Visible", TPropKind::Boolean },  { u"Align", TPropKind::Enumeration }, { u"Corners", TPropKind::Set },
    { u"Opacity", TPropKind::Float },    { u"Text", TPropKind::String },       { u"Fill", TPropKind::Owned },
    { u"Buddy", TPropKind::Reference },  { u"Points", TPropKind::Collection }, { u"OnClick", TPropKind::Method },
    { u"Parent", TPropKind::Reference },
  };
  for (const auto& c : cases) {
    const TPropInfo* prop = shape.FindProperty(c.name);
    ASSERT_NE(prop, nullptr) << platform::Utf16ToUtf8(c.name);
    EXPECT_EQ(prop->Kind(), c.kind) << platform::Utf16ToUtf8(c.name);
  }
  // The lookup is case-insensitive, and Opacity and Rotation differ only in float width, single
  // against double.
  EXPECT_EQ(shape.FindProperty(u"opacity")->FloatWidth(), TFloatWidth::Single);
  EXPECT_EQ(shape.FindProperty(u"Rotation")->FloatWidth(), TFloatWidth::Double);
  EXPECT_FALSE(shape.FindProperty(u"Big")->HasDefault());
  EXPECT_TRUE(shape.FindProperty(u"Width")->HasDefault());
  EXPECT_EQ(shape.FindProperty(u"Opacity")->DefaultFloat(), 1.0);
  // A collection property is reported as not writable, even though its items can be edited.
  EXPECT_FALSE(shape.FindProperty(u"Points")->IsWritable());
}

// SetEnumName accepts "TACLIENT" in any case, but GetEnumName returns the declared spelling
// "taClient". Corners 0b0101 sets bits 0 and 2, which the expectation reads as top-left and
// bottom-left.
TEST_F(ClassRegistryTest, GettersAndSettersRunTheClassesOwnLogic) {
  TTestShape shape(nullptr);
  const TClassInfo& info = Classes().Of<TTestShape>();
  info.FindProperty(u"Width")->SetOrd(shape, 42);
  info.FindProperty(u"Align")->SetEnumName(shape, u"TACLIENT");
  info.FindProperty(u"Corners")->SetOrd(shape, 0b0101);
  info.FindProperty(u"Opacity")->SetFloat(shape, 0.25);
  info.FindProperty(u"Text")->SetString(shape, u"hi");
  EXPECT_EQ(shape.GetWidth(), 42);
  EXPECT_EQ(shape.GetAlign(), TTestAlign::taClient);
  EXPECT_EQ(shape.GetCorners(), (TTestCorners { TTestCorner::tcTopLeft, TTestCorner::tcBottomLeft }));
  EXPECT_EQ(shape.GetOpacity(), 0.25f);
  EXPECT_EQ(info.FindProperty(u"Align")->GetEnumName(shape), u"taClient");
  EXPECT_EQ(info.FindProperty(u"Text")->GetString(shape), u"hi");
}

TEST_F(ClassRegistryTest, SettersRefuseValuesOutsideTheType) {
  TTestShape shape(nullptr);
  TComponent plain(nullptr);
  const TClassInfo& info = Classes().Of<TTestShape>();
  const struct {
    const char* what;
    std::function<void()> set;
    const char* message;
  } cases[] = {
    { "integer beyond 32 bits", [&] { info.FindProperty(u"Width")->SetOrd(shape, int64_t(1) << 40); },
      "Invalid property value" },
    { "enumeration value 3 of 3", [&] { info.FindProperty(u"Align")->SetOrd(shape, 3); }, "Invalid property value" },
    { "unknown member name", [&] { info.FindProperty(u"Align")->SetEnumName(shape, u"taLeft"); },
      "Invalid property value" },
    { "set bit beyond the members", [&] { info.FindProperty(u"Corners")->SetOrd(shape, 0x10); },
      "Invalid property value" },
    { "single beyond its range", [&] { info.FindProperty(u"Opacity")->SetFloat(shape, 1e300); },
      "Invalid property value" },
    { "not a number", [&] { info.FindProperty(u"Rotation")->SetFloat(shape, std::nan("")); },
      "Invalid property value" },
    { "read-only collection", [&] { info.FindProperty(u"Points")->SetObject(shape, nullptr); },
      "Property is read-only" },
    { "object of the wrong class", [&] { info.FindProperty(u"Parent")->SetObject(shape, &plain); },
      "Invalid property value" },
    { "handler of another signature",
      [&] {
        info.FindProperty(u"OnClick")
            ->SetMethod(shape, TMethod { &shape, reinterpret_cast<TMethod::TCode>(1) }, typeid(TEvent<TObject*, int>));
      },
      "Invalid property value" },
  };
  // Each case must throw EPropertyError with the listed message. A case that does not throw is
  // reported as accepted, and any other exception would escape and fail the test.
  for (const auto& c : cases) {
    try {
      c.set();
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const EPropertyError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.what;
    }
  }
  // Width and Align still hold their initial values, so a refused value leaves no trace on the
  // object.
  EXPECT_EQ(shape.GetWidth(), 0);
  EXPECT_EQ(shape.GetAlign(), TTestAlign::taNone);
}

TEST_F(ClassRegistryTest, PathsReachPropertiesOfOwnedObjects) {
  TTestShape shape(nullptr);
  // The path is matched regardless of case. The target's Instance is the owned Fill object, so the
  // property setter must be called on that object, not on the shape.
  TPropertyTarget target = FindPropertyPath(shape, u"fill.COLOR");
  ASSERT_TRUE(target);
  EXPECT_EQ(target.Instance, shape.GetFill());
  target.Prop->SetString(*target.Instance, u"#FF000000");
  EXPECT_EQ(shape.GetFill()->GetColor(), u"#FF000000");
  // A path fails for an unknown property, for a segment that is not an object, for an object
  // property holding null and for a trailing dot.
  EXPECT_FALSE(FindPropertyPath(shape, u"Fill.Nothing"));
  EXPECT_FALSE(FindPropertyPath(shape, u"Width.Color"));  // not an object
  EXPECT_FALSE(FindPropertyPath(shape, u"Buddy.Name"));   // holds nil
  EXPECT_FALSE(FindPropertyPath(shape, u"Fill."));
}

TEST_F(ClassRegistryTest, HandlersBoundByNameCompareEqualToHandlersBoundInCode) {
  TTestForm form(nullptr);
  const TMethodInfo* handler = Classes().Of<TTestForm>().FindMethod(u"buttonclick");
  ASSERT_NE(handler, nullptr);
  // A handler found by name carries only code, and FromMethod pairs that code with the form
  // instance. Equality needs both the same code and the same object.
  const TNotifyEvent byName = TNotifyEvent::FromMethod(TMethod { &form, handler->Code });
  EXPECT_EQ(byName, TNotifyEvent::Bind<&TTestForm::ButtonClick>(&form));
  EXPECT_NE(byName, TNotifyEvent::Bind<&TTestForm::OtherClick>(&form));
  TTestForm other(nullptr);
  EXPECT_NE(byName, TNotifyEvent::Bind<&TTestForm::ButtonClick>(&other));  // same code, other object
  byName(&form);
  EXPECT_EQ(form.Clicks(), 1);
  // The reverse lookup by code must return the same method info as the lookup by name.
  EXPECT_EQ(Classes().Of<TTestForm>().FindMethod(handler->Code), handler);
}

TEST_F(ClassRegistryTest, PaletteKeepsCategoriesSorted) {
  // The same classes are registered under categories that differ only in case. Each entry keeps
  // the spelling it was registered with, while sorting ignores case.
  RegisterVGObjects<TTestShape>(u"Zeta tests");
  RegisterVGObjects<TTestForm, TTestShape>(u"alpha tests");
  RegisterVGObjects<TTestForm>(u"ALPHA TESTS");
  std::vector<std::u16string> categories;
  // Within a category (case folded), the classes in the order they were offered.
  std::vector<std::u16string> alpha;
  for (const TPaletteEntry& entry : Classes().ObjectList()) {
    categories.push_back(entry.Category);
    if (platform::SameText(entry.Category, u"alpha tests"))
      alpha.push_back(entry.Category + u" " + entry.Class->Name());
  }
  EXPECT_TRUE(std::is_sorted(categories.begin(), categories.end(),
                             [](const auto& a, const auto& b) { return platform::CompareText(a, b) < 0; }));
  // Two entries carry the exact spelling "alpha tests", the form and the shape from one call.
  // "ALPHA TESTS" keeps its own spelling and follows them in the order it was registered.
  EXPECT_EQ(std::count(categories.begin(), categories.end(), u"alpha tests"), 2);
  const std::vector<std::u16string> offered { u"alpha tests TTestForm", u"alpha tests TTestShape",
                                              u"ALPHA TESTS TTestForm" };
  EXPECT_EQ(alpha, offered);
}
