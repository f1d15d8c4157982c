/*
 * Tests that scene objects written by TWriter, by SaveToStream or by SaveToBinStream come back
 * through TReader, LoadFromStream or LoadFromBinStream with the same properties, children,
 * references and handlers. They also pin the exact bytes the writer chooses, how damaged, cut or
 * overdeep streams are refused without leaking objects, strict reading, outlines that split a
 * stream into per-child stretches, and string-list sizing. Every test runs after
 * RegisterTestClasses, so streams can name the test classes. Several tests set process-wide hooks
 * (TTestShape::s_loadedCounter, s_onLoaded, SetFindGlobalComponent) and reset them before
 * returning, so later tests start clean.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/UnicodeText.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/core/ObjectText.h"
#include "scene/core/TReader.h"
#include "scene/core/TWriter.h"
#include "tests/scene/support/StreamFixtures.h"
#include "tests/scene/support/TestClasses.h"

using namespace scene;
using namespace scene::testing;
using platform::TMemoryStream;

namespace {

// Fixture shared by every test; registration in SetUp must come before any stream names a test
// class, or reading fails with a class-not-found error.
class ComponentStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestClasses(); }
};

// Returns the text form, since SaveToStream writes the readable "object ... end" layout that the
// first test compares line by line.
std::string ToText(TvgObject& object) {
  TMemoryStream text;
  object.SaveToStream(text);
  return AsText(text.Bytes());
}

}  // namespace

// Sets one property of each streamed kind, checks the exact text the writer makes, then reads that
// text into a fresh form and checks that saving it again gives identical text.
TEST_F(ComponentStreamTest, TextFormOfEveryPropertyKind) {
  TTestForm form(nullptr);
  // The form passed to the constructor becomes the owner, and nothing here deletes the shape;
  // SetParent is what puts it among the form's children in the written tree.
  auto* shape = new TTestShape(&form);
  shape->SetParent(&form);
  shape->SetName(u"Shape1");
  shape->SetWidth(200);
  // 2^40 = 1099511627776 needs more than 32 bits, so the value must survive as a 64-bit integer.
  shape->SetBig(int64_t(1) << 40);
  shape->SetMark(u'#');
  shape->SetVisible(false);
  shape->SetAlign(TTestAlign::taClient);
  shape->SetCorners({ TTestCorner::tcTopLeft, TTestCorner::tcBottomRight });
  // Opacity is written only because 0 differs from its class default of 1, as the float-default
  // test shows.
  shape->SetOpacity(0);
  shape->SetRotation(50);
  shape->SetText(u"it's");
  shape->GetFill()->SetColor(u"#FF0000FF");
  // A reference to the object itself is written by name ("Buddy = Shape1"), and on reading it
  // resolves to the read copy, not to the original.
  shape->SetBuddy(shape);
  static_cast<TTestPoint*>(shape->GetPoints()->Add())->SetOffset(0.5f);
  // Only the method name is streamed; on load it is bound again to the new root, which is why the
  // check below binds to &copy.
  shape->SetOnClick(TNotifyEvent::Bind<&TTestForm::ButtonClick>(&form));
  shape->SetBytes({ 1, 2, 0xAB });
  shape->SetPair(3, -4);
  // Quotes inside text are written as #39 between quoted runs, floats carry 18 decimals, a
  // sub-object's property is written as a dotted path, collection items sit between < and >, bytes
  // in braces as hex and a pair as a parenthesised list.
  const std::string expected =
      "object TTestForm\r\n"
      "  object Shape1: TTestShape\r\n"
      "    Width = 200\r\n"
      "    Big = 1099511627776\r\n"
      "    Mark = '#'\r\n"
      "    Visible = False\r\n"
      "    Align = taClient\r\n"
      "    Corners = [tcTopLeft, tcBottomRight]\r\n"
      "    Opacity = 0.000000000000000000\r\n"
      "    Rotation = 50.000000000000000000\r\n"
      "    Text = 'it'#39's'\r\n"
      "    Fill.Color = '#FF0000FF'\r\n"
      "    Buddy = Shape1\r\n"
      "    Points = <\r\n"
      "      item\r\n"
      "        Offset = 0.500000000000000000\r\n"
      "      end>\r\n"
      "    OnClick = ButtonClick\r\n"
      "    Data = {0102AB}\r\n"
      "    Pair = (\r\n"
      "      3\r\n"
      "      -4)\r\n"
      "  end\r\n"
      "end\r\n";
  EXPECT_EQ(ToText(form), expected);

  // The copy has no children before loading, so exactly one child proves the shape was created
  // from the stream.
  TTestForm copy(nullptr);
  TMemoryStream source = StreamOf(expected);
  copy.LoadFromStream(source);
  ASSERT_EQ(copy.GetChildrenCount(), 1);
  auto* read = dynamic_cast<TTestShape*>(copy.GetChild(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetName(), u"Shape1");
  EXPECT_EQ(read->GetOpacity(), 0.0f);
  EXPECT_EQ(read->GetBuddy(), read);
  // The handler must equal one bound to the copy, which shows the method name was looked up on the
  // new root.
  EXPECT_EQ(read->GetOnClick(), TNotifyEvent::Bind<&TTestForm::ButtonClick>(&copy));
  EXPECT_EQ(ToText(copy), expected);
}

namespace {

// Captures the binary form that LoadFromBinStream and CreateObjectFromBinStream read back.
std::vector<uint8_t> Binary(TvgObject& object) {
  TMemoryStream binary;
  object.SaveToBinStream(binary);
  return binary.Bytes();
}

// A form with one shape child read from text.
std::string FormWith(const std::string& shapeLines) {
  // The caller's lines must already carry their indent and CRLF endings; the shape gets no name,
  // so nothing in these tests depends on name lookup.
  return "object TTestForm\r\n  object TTestShape\r\n" + shapeLines + "  end\r\nend\r\n";
}

// Null when the form has no child, several children or a child of another class, so a single
// ASSERT_NE covers all three outcomes.
TTestShape* OnlyShape(TvgObject& form) {
  return form.GetChildrenCount() == 1 ? dynamic_cast<TTestShape*>(form.GetChild(0)) : nullptr;
}

}  // namespace

// Each case writes one value through a fresh writer and compares the raw bytes: a type code, then
// the payload in little-endian order, as small as the value allows.
TEST_F(ComponentStreamTest, WriterPicksTheSmallestCodeAndTheTextCodeByContent) {
  const struct {
    const char* what;
    std::function<void(TWriter&)> write;
    // Worked cases: 200 is outside -128..127 and takes two bytes {200, 0}; -128 fits one byte as
    // 0x80; 40000 is 0x9C40 and overflows 16 signed bits, so it takes four; 2^32 takes eight. Text
    // that is pure ASCII gets a one-byte length, text with a Latin letter outside ASCII goes out
    // as UTF-8 with a 32-bit byte count (3 for two characters), and a lone surrogate, which has no
    // UTF-8 form, goes out as UTF-16.
    std::vector<uint8_t> bytes;
  } cases[] = {
    { "200", [](TWriter& w) { w.WriteInteger(200); }, { 3, 200, 0 } },
    { "-128", [](TWriter& w) { w.WriteInteger(-128); }, { 2, 0x80 } },
    { "40000", [](TWriter& w) { w.WriteInteger(40000); }, { 4, 0x40, 0x9C, 0, 0 } },
    { "2^32", [](TWriter& w) { w.WriteInteger(int64_t(1) << 32); }, { 19, 0, 0, 0, 0, 1, 0, 0, 0 } },
    { "ASCII", [](TWriter& w) { w.WriteString(u"ok"); }, { 6, 2, 'o', 'k' } },
    { "Polish", [](TWriter& w) { w.WriteString(u"\u0142a"); }, { 20, 3, 0, 0, 0, 0xC5, 0x82, 'a' } },
    { "Chinese", [](TWriter& w) { w.WriteString(u"\u4F60"); }, { 18, 1, 0, 0, 0, 0x60, 0x4F } },
    { "lone surrogate", [](TWriter& w) { w.WriteString(u"a\xD800"); }, { 18, 2, 0, 0, 0, 'a', 0, 0x00, 0xD8 } },
    { "identifiers",
      [](TWriter& w) { w.WriteIdent(u"false"), w.WriteIdent(u"nil"), w.WriteIdent(u"x"); },
      { 8, 13, 7, 1, 'x' } },
    { "float", [](TWriter& w) { w.WriteFloat(50); }, { 5, 0, 0, 0, 0, 0, 0, 0, 0xC8, 0x04, 0x40 } },
  };
  for (const auto& c : cases) {
    TMemoryStream out;
    {
      // The writer lives in an inner scope so that its destructor pushes the buffered bytes into
      // out before out.Bytes() is read.
      TWriter writer(out);
      c.write(writer);
    }
    EXPECT_EQ(out.Bytes(), c.bytes) << c.what;
  }
  TMemoryStream out;
  TWriter writer(out);
  // 300 units do not fit a one-byte length, so the code is 12, the same long-string code the
  // loading test uses; this writer stays alive, hence the explicit FlushBuffer.
  writer.WriteString(std::u16string(300, u'a'));
  writer.FlushBuffer();
  EXPECT_EQ(out.Bytes()[0], 12);
  // An infinite float has no streamed form, and an identifier of 256 units is refused; both throw
  // EWriteError instead of writing a bad value.
  EXPECT_THROW(writer.WriteFloat(std::numeric_limits<double>::infinity()), platform::EWriteError);
  EXPECT_THROW(writer.WriteIdent(std::u16string(256, u'a')), platform::EWriteError);
}

// A chain of objects below a form, depth levels deep.
void NestShapes(TTestForm& form, int depth) {
  // Every shape is owned by the form but parented to the one before, so depth shapes give depth +
  // 1 levels counting the form.
  TvgObject* parent = &form;
  for (int i = 0; i < depth; ++i) {
    auto* shape = new TTestShape(&form);
    shape->SetParent(parent);
    parent = shape;
  }
}

// The writer refuses a tree deeper than it streams, and the refusal leaves it
// able to write the next tree.
TEST_F(ComponentStreamTest, TheWriterRefusesTreesNestedTooDeeply) {
  TTestForm tooDeep(nullptr), deepest(nullptr);
  NestShapes(tooDeep, 300);
  NestShapes(deepest, 255);  // 256 levels with the form: as deep as a stream goes
  TMemoryStream out;
  TWriter writer(out);
  // The refusal throws before a usable root is written; the next call on the same writer must
  // still succeed, so a failed write leaves the writer usable.
  EXPECT_THROW(writer.WriteRootComponent(&tooDeep), platform::EWriteError);
  EXPECT_NO_THROW(writer.WriteRootComponent(&deepest));
}

// A float is written only when it differs from its class default; a property with no declared
// default behaves as if 0 were its default, and the store flag can suppress even a differing
// value.
TEST_F(ComponentStreamTest, FloatsAreWrittenWhenTheyDifferFromTheClassDefault) {
  TTestShape shape(nullptr);
  // Looks for the property name in the binary bytes viewed as text, which works because property
  // names are stored as plain bytes.
  const auto written = [&](const char* name) { return AsText(Binary(shape)).find(name) != std::string::npos; };
  EXPECT_FALSE(written("Opacity"));   // 1, the default
  EXPECT_FALSE(written("Rotation"));  // 0, no default declared
  shape.SetOpacity(0);
  EXPECT_TRUE(written("Opacity"));
  shape.SetStoreOpacity(false);
  EXPECT_FALSE(written("Opacity"));
  // Storing is turned back on so that the binary below carries Opacity = 0; without it the copy
  // would keep its default of 1 and the checks would fail.
  shape.SetStoreOpacity(true);

  TTestShape copy(nullptr);
  TMemoryStream binary(Binary(shape));
  copy.LoadFromBinStream(binary);
  EXPECT_EQ(copy.GetOpacity(), 0.0f);
  // The clone must keep the non-default 0 as well, the same as a binary round trip does.
  std::unique_ptr<TvgObject> clone(shape.Clone(nullptr));
  EXPECT_EQ(static_cast<TTestShape*>(clone.get())->GetOpacity(), 0.0f);
}

// The filter sees each instance and property and drops those for which it returns false; here only
// the left shape's Opacity is dropped, so the text keeps one Opacity (the right shape's) and both
// Rotations.
TEST_F(ComponentStreamTest, APropertyFilterLeavesOutWhatItRefusesOfTheInstanceItNames) {
  TTestForm form(nullptr);
  auto* left = new TTestShape(&form);
  left->SetParent(&form);
  auto* right = new TTestShape(&form);
  right->SetParent(&form);
  // Both shapes get non-default values, so without the filter each would write both properties.
  for (TTestShape* shape : { left, right }) shape->SetOpacity(0), shape->SetRotation(5);
  TMemoryStream binary, text;
  {
    TWriter writer(binary);
    writer.SetPropertyFilter([left](const TPersistent& instance, const TPropInfo& prop) {
      return &instance != left || prop.Name() != u"Opacity";
    });
    writer.WriteRootComponent(&form);
  }
  // Writing left the position at the end; converting must start from the signature.
  binary.SetPosition(0);
  ObjectBinaryToText(binary, text);
  const std::string written = AsText(text.Bytes());
  const auto count = [&](const std::string& what) {
    int n = 0;
    // Restarting the search at at + 1 counts every occurrence, including overlapping ones.
    for (size_t at = written.find(what); at != std::string::npos; at = written.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Opacity"), 1) << written;
  EXPECT_EQ(count("Rotation"), 2) << written;
}

// Each value is assigned to a property the shape lacks, so it must be skipped; the values are
// chosen to cover integers of each width, floats, strings, identifiers, binary data, sets, nested
// lists and collections. Width = 7 read afterwards proves the skip consumed exactly that value.
TEST_F(ComponentStreamTest, LoadFromBinStreamSkipsUnknownPropertiesOfEveryValueKind) {
  const char* values[] = { "5",
                           "300",
                           "70000",
                           "4294967296",
                           "1.5",
                           "1.5s",
                           "2c",
                           "3d",
                           "'s'",
                           "'\u00e9'",
                           "#20320",
                           "ident",
                           "True",
                           "nil",
                           "Null",
                           "{00}",
                           "[a]",
                           "(1 (2))",
                           "<item\r\n A = 1\r\nend>" };
  for (const char* value : values) {
    const std::string text = FormWith(std::string("    Unknown = ") + value + "\r\n    Width = 7\r\n");
    TTestForm form(nullptr);
    TMemoryStream binary(TextToBinary(text));
    // A binary load goes on past the unknown property instead of throwing, which the next test
    // shows for value errors as well.
    form.LoadFromBinStream(binary);
    ASSERT_NE(OnlyShape(form), nullptr) << value;
    EXPECT_EQ(OnlyShape(form)->GetWidth(), 7) << value;
  }
}

// For each bad line, a binary load skips it and still reads Width = 7, while a text load throws
// EComponentStreamError with the given message and the Value kind.
TEST_F(ComponentStreamTest, ValueErrorsAreSkippableButStopAPlainLoad) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    { "Unknown = 1", "Property Unknown does not exist" },
    { "Fill.Unknown = 1", "Property Fill.Unknown does not exist" },
    { "Align = taLeft", "Invalid property value" },
    { "Align = 1", "Invalid property value" },
    { "Width = 'text'", "Invalid property value" },
    { "Width = 99999999999", "Invalid property value" },
    { "Visible = 1", "Invalid property value" },
    { "Corners = [tcTopLeft, tcMiddle]", "Invalid property value" },
    { "Opacity = 1e300", "Invalid property value" },
    { "Opacity = 1.5s", "Invalid property value" },
    { "Mark = 'ab'", "Invalid property value" },
    { "Fill = nil", "Invalid property value" },
    { "Fill = Shape1", "Invalid property value" },
    { "Points = nil", "Invalid property value" },
    { "Width.Color = 1", "Invalid property path" },
    { "Buddy.Name = 'x'", "Invalid property path" },
    { "Area = 1", "Property is read-only" },
  };
  for (const auto& c : cases) {
    const std::string text = FormWith(std::string("    ") + c.line + "\r\n    Width = 7\r\n");
    TTestForm skipping(nullptr);
    TMemoryStream binary(TextToBinary(text));
    // LoadFromBinStream is the lenient path: the bad property is dropped and the rest of the shape
    // is read.
    skipping.LoadFromBinStream(binary);
    ASSERT_NE(OnlyShape(skipping), nullptr) << c.line;
    EXPECT_EQ(OnlyShape(skipping)->GetWidth(), 7) << c.line;

    TTestForm strict(nullptr);
    TMemoryStream source = StreamOf(text);
    try {
      // LoadFromStream reads text and stops at the first value error, so any return here is a
      // failure.
      strict.LoadFromStream(source);
      ADD_FAILURE() << c.line << ": accepted";
    } catch (const EComponentStreamError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.line;
      EXPECT_EQ(error.Kind(), EComponentStreamError::TKind::Value) << c.line;
    }
    // What was read before the error stays, and nothing is left loading.
    ASSERT_NE(OnlyShape(strict), nullptr) << c.line;
    // Even after the throw, neither the shape nor the form may stay in the loading state.
    EXPECT_FALSE(OnlyShape(strict)->IsLoading()) << c.line;
    EXPECT_FALSE(strict.IsLoading()) << c.line;
  }
}

TEST_F(ComponentStreamTest, TheErrorHookCannotResumeABrokenStructure) {
  // An unknown property whose value has an unknown type code: the hook would
  // skip the property, but the value cannot be skipped, so the load ends.
  TBytes bytes;
  // Code 99 is one the reader does not know, so it cannot tell where the value ends and the
  // property cannot be skipped.
  bytes.Sig().Object("TTestForm").End().Object("TTestShape").Prop("Unknown").Byte(99).End().End().End();
  TTestForm form(nullptr);
  TMemoryStream binary = bytes.Stream();
  try {
    form.LoadFromBinStream(binary);
    ADD_FAILURE() << "accepted";
  } catch (const EComponentStreamError& error) {
    // The kind is Format rather than Value, which is what the load checks when it refuses to
    // resume.
    EXPECT_EQ(error.Kind(), EComponentStreamError::TKind::Format);
    EXPECT_STREQ(error.what(), "Invalid stream format");
  }
}

TEST_F(ComponentStreamTest, LoadingRefusesTextsLongerThanWhatIsLeft) {
  // Each string code with a 32-bit length beyond the stream's end, on a property the
  // class knows (read) and on one it does not (skipped): a format error, never
  // an allocation of the claimed size.
  const struct {
    const char* what;
    uint8_t code;
    uint32_t length;
  } cases[] = {
    { "long string", 12, 0x80000000 },
    { "wide string", 18, 0x80000000 },
    { "wide string of 2^31 - 1 units", 18, 0x7FFFFFFF },
    { "UTF-8 string", 20, 0x80000000 },
  };
  for (const auto& c : cases)
    for (const char* property : { "Text", "Unknown" }) {
      TBytes bytes;
      // The claimed length is followed by only "abcd" and the end markers, so any length above
      // four runs past the stream's end.
      bytes.Sig().Object("TTestForm").End().Object("TTestShape").Prop(property).Byte(c.code).U32(c.length);
      bytes.Raw("abcd").End().End().End();
      TTestForm form(nullptr);
      TMemoryStream binary = bytes.Stream();
      try {
        form.LoadFromBinStream(binary);
        ADD_FAILURE() << c.what << " in " << property << ": accepted";
      } catch (const EComponentStreamError& error) {
        EXPECT_STREQ(error.what(), "Invalid stream format") << c.what << " in " << property;
        EXPECT_EQ(error.Kind(), EComponentStreamError::TKind::Format) << c.what << " in " << property;
      }
    }
}

// Each class name here is either not a scene object or not registered at all; each is refused with
// the same "Class ... not found" message and no component is left behind.
TEST_F(ComponentStreamTest, OnlySceneObjectsBecomeChildren) {
  for (const char* className : { "TTestComponent", "TTestBrush", "TNoSuchClass", "TObject" }) {
    TBytes bytes;
    bytes.Sig().Object("TTestForm").End().Object(className).End().End().End();
    TTestForm form(nullptr);
    TMemoryStream binary = bytes.Stream();
    try {
      form.LoadFromBinStream(binary);
      ADD_FAILURE() << className << ": accepted";
    } catch (const EComponentStreamError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("Class ") + className + " not found");
    }
    // A count of 0 shows that an object created before the refusal is not kept in the form.
    EXPECT_EQ(form.GetComponentCount(), 0) << className;
  }
}

// Cuts a valid stream at every length short of the whole: each prefix must give null and leave
// ResourceCount where it was, so every object built before the cut is freed.
TEST_F(ComponentStreamTest, CorruptStreamsFreeEverythingTheyBuilt) {
  TTestForm form(nullptr);
  for (int i = 0; i < 5; ++i) (new TTestShape(&form))->SetParent(&form);
  // A text on one child puts a string payload in the stream, so some cuts fall inside a string's
  // bytes.
  static_cast<TTestShape*>(form.GetChild(2))->SetText(u"text");
  const std::vector<uint8_t> binary = Binary(form);
  const int objectsBefore = ResourceCount();
  for (size_t length = 0; length < binary.size(); ++length) {
    // Lengths run from 0 to size - 1, covering cuts in the signature, headers, properties and end
    // markers.
    TMemoryStream cut(std::vector<uint8_t>(binary.begin(), binary.begin() + ptrdiff_t(length)));
    EXPECT_EQ(CreateObjectFromBinStream(nullptr, cut), nullptr) << length;
    EXPECT_EQ(ResourceCount(), objectsBefore) << length;
  }
  // The uncut stream reads fine, so the failures above come from the cuts alone.
  TMemoryStream whole(binary);
  std::unique_ptr<TvgObject> read(CreateObjectFromBinStream(nullptr, whole));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetChildrenCount(), 5);
}

// 1000 nested shapes go beyond what a reader accepts; CreateObjectFromBinStream must give null
// without leaking, and LoadFromBinStream must throw a format error.
TEST_F(ComponentStreamTest, NestingBeyondTheLimitIsAFormatError) {
  TBytes bytes;
  bytes.Sig().Object("TTestForm").End();
  for (int i = 0; i < 1000; ++i) bytes.Object("TTestShape").End();
  for (int i = 0; i < 1000; ++i) bytes.End();
  bytes.End();
  const int objectsBefore = ResourceCount();
  TMemoryStream binary = bytes.Stream();
  EXPECT_EQ(CreateObjectFromBinStream(nullptr, binary), nullptr);
  EXPECT_EQ(ResourceCount(), objectsBefore);
  TTestForm form(nullptr);
  // The first read moved the position, so the second must start again at the signature.
  binary.SetPosition(0);
  try {
    form.LoadFromBinStream(binary);
    ADD_FAILURE() << "accepted";
  } catch (const EComponentStreamError& error) {
    EXPECT_STREQ(error.what(), "Invalid stream format");
  }
}

// A1 is told Loaded before its parent A, and A before its later sibling B; each is told once,
// references are resolved, and no loading or reading flag is left set.
TEST_F(ComponentStreamTest, LoadedRunsRootFirstThenEachObjectAfterItsChildren) {
  const std::string text =
      "object TTestForm\r\n"
      "  object A: TTestShape\r\n"
      "    object A1: TTestShape\r\n"
      "    end\r\n"
      "  end\r\n"
      "  object B: TTestShape\r\n"
      "    Buddy = A\r\n"
      "  end\r\n"
      "end\r\n";
  TTestForm form(nullptr);
  TMemoryStream source = StreamOf(text);
  // The counter is static and shared by all shapes across tests, so it is reset before the load
  // whose order is checked.
  TTestShape::s_loadedCounter = 0;
  form.LoadFromStream(source);
  auto* a = static_cast<TTestShape*>(form.FindComponent(u"A"));
  auto* a1 = static_cast<TTestShape*>(form.FindComponent(u"A1"));
  auto* b = static_cast<TTestShape*>(form.FindComponent(u"B"));
  ASSERT_TRUE(a && a1 && b);
  EXPECT_EQ(a1->LoadedOrder(), 1);
  EXPECT_EQ(a->LoadedOrder(), 2);
  EXPECT_EQ(b->LoadedOrder(), 3);
  EXPECT_EQ(a->LoadedCount(), 1);
  EXPECT_EQ(b->GetBuddy(), a);
  EXPECT_EQ(a1->GetParent(), a);
  EXPECT_FALSE(a1->IsLoading() || a1->IsReading() || form.IsLoading());
}

// The hook frees B while A is being told Loaded; B must then be skipped, so the counter ends at 1
// and B is gone from the form.
TEST_F(ComponentStreamTest, AnObjectThatAnEarlierLoadedFreesIsNotToldLoaded) {
  const std::string text =
      "object TTestForm\r\n"
      "  object A: TTestShape\r\n"
      "  end\r\n"
      "  object B: TTestShape\r\n"
      "  end\r\n"
      "end\r\n";
  TTestForm form(nullptr);
  TMemoryStream source = StreamOf(text);
  TTestShape::s_loadedCounter = 0;
  TTestShape::s_onLoaded = [&form](TTestShape& shape) {
    if (shape.GetName() == u"A") form.FindComponent(u"B")->Free();
  };
  form.LoadFromStream(source);
  // The hook captures this test's form by reference, so it is cleared before the form goes out of
  // scope.
  TTestShape::s_onLoaded = nullptr;
  EXPECT_EQ(TTestShape::s_loadedCounter, 1);
  EXPECT_EQ(form.FindComponent(u"B"), nullptr);
  ASSERT_NE(form.FindComponent(u"A"), nullptr);
}

namespace {

// Converts text to binary with ObjectTextToBinary and returns the bytes, for tests that need
// offsets into the binary form.
std::vector<uint8_t> BinaryOfText(const std::string& text) {
  TMemoryStream in = StreamOf(text), out;
  ObjectTextToBinary(in, out);
  return out.Bytes();
}

// No object has a name, position or inherited flag, which is what lets ReadOutline accept it; the
// next tests show that any of these makes it refuse.
const std::string kTwoChildren =
    "object TTestForm\r\n"
    "  ResourceName = 'root'\r\n"
    "  object TTestShape\r\n"
    "    ResourceName = 'first'\r\n"
    "    Align = taTop\r\n"
    "    object TTestShape\r\n"
    "      ResourceName = 'inner'\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object TTestShape\r\n"
    "    Width = 4\r\n"
    "  end\r\n"
    "end\r\n";

}  // namespace

// ReadOutline returns where the root's children begin and, for each direct child, its byte range,
// class, its own property paths and the resource names found in it and its descendants.
TEST_F(ComponentStreamTest, AnOutlineGivesEachChildsStretchClassPathsAndResourceNames) {
  const std::vector<uint8_t> bytes = BinaryOfText(kTwoChildren);
  TMemoryStream stream(bytes.data(), bytes.size());
  const std::optional<TReader::TOutline> outline = TReader::ReadOutline(stream);
  ASSERT_TRUE(outline);
  ASSERT_EQ(outline->Children.size(), 2u);
  const TReader::TChildOutline& first = outline->Children[0];
  const TReader::TChildOutline& second = outline->Children[1];
  EXPECT_EQ(first.Start, outline->ChildrenStart);
  EXPECT_EQ(first.End, second.Start);
  // Exactly one byte follows the last child: the end of the root's list of children.
  EXPECT_EQ(second.End + 1, int64_t(bytes.size()));  // the root's end of children follows
  EXPECT_EQ(first.ClassName, "TTestShape");
  // OwnPaths lists the child's own properties in stream order and leaves out the inner shape's
  // ResourceName, while ResourceNames includes it.
  EXPECT_EQ(first.OwnPaths, (std::vector<std::string> { "ResourceName", "Align" }));
  EXPECT_EQ(first.ResourceNames, (std::vector<UnicodeString> { u"first", u"inner" }));
  EXPECT_EQ(second.OwnPaths, (std::vector<std::string> { "Width" }));
  EXPECT_TRUE(second.ResourceNames.empty());

  // The root's own record and one child's stretch read as the root with that child alone.
  std::vector<uint8_t> alone(bytes.begin(), bytes.begin() + outline->ChildrenStart);
  alone.insert(alone.end(), bytes.begin() + second.Start, bytes.begin() + second.End);
  alone.push_back(0);
  TMemoryStream aloneStream(std::move(alone));
  // The root read here has no owner, so the deleter calls Free on it.
  const std::unique_ptr<TvgObject, void (*)(TvgObject*)> read(CreateObjectFromBinStream(nullptr, aloneStream),
                                                              [](TvgObject* o) { o->Free(); });
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetChildrenCount(), 1);
  EXPECT_EQ(read->GetResourceName(), u"root");
  EXPECT_EQ(static_cast<TTestShape*>(read->GetChild(0))->GetWidth(), 4);
}

// Each damaged stream is refused both by ReadOutline and by a whole read.
TEST_F(ComponentStreamTest, AStreamAnOutlineRefusesIsOneAReadRefuses) {
  const std::vector<uint8_t> good = BinaryOfText(kTwoChildren);
  // Copies the good bytes and overwrites the first byte of the first match of text.
  const auto breakAt = [&good](std::string_view text, char replacement) {
    std::vector<uint8_t> bytes = good;
    const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    *at = uint8_t(replacement);
    return bytes;
  };
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
    { "cut short", std::vector<uint8_t>(good.begin(), good.end() - 3) },
    { "a class nobody registered", breakAt("TTestShape", 'X') },
    { "an identifier that is not UTF-8", breakAt("taTop", char(0xC0)) },
  };
  for (const auto& [name, bytes] : cases) {
    TMemoryStream outlined(bytes.data(), bytes.size());
    EXPECT_FALSE(TReader::ReadOutline(outlined)) << name;
    TMemoryStream read(bytes.data(), bytes.size());
    EXPECT_EQ(CreateObjectFromBinStream(nullptr, read), nullptr) << name;
  }
}

// Names tie objects together (a reference finds its target by name anywhere
// under the root) and a position reorders the siblings: a child's stretch
// would not read alone as it reads among the others.
TEST_F(ComponentStreamTest, AnOutlineLeavesStreamsWithNamesOrPrefixesToAWholeRead) {
  // Replaces the first match of from in the text form before it is converted.
  const auto replaced = [](std::string_view from, std::string_view to) {
    std::string text = kTwoChildren;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::pair<const char*, std::string> cases[] = {
    { "a named root", replaced("object TTestForm", "object Form1: TTestForm") },
    { "a named child", replaced("object TTestShape", "object Shape1: TTestShape") },
    { "a named grandchild",
      replaced("  object TTestShape\r\n      Resource", "  object Inner: TTestShape\r\n      Resource") },
    { "a child placed by position", replaced("object TTestShape\r\n    Width", "object TTestShape [0]\r\n    Width") },
    { "an inherited child", replaced("object TTestShape\r\n    Width", "inherited TTestShape\r\n    Width") },
  };
  for (const auto& [name, text] : cases) {
    const std::vector<uint8_t> bytes = BinaryOfText(text);
    TMemoryStream outlined(bytes.data(), bytes.size());
    // The outline declines each of these streams, while the whole read below accepts them.
    EXPECT_FALSE(TReader::ReadOutline(outlined)) << name;
    TMemoryStream read(bytes.data(), bytes.size());
    TvgObject* const root = CreateObjectFromBinStream(nullptr, read);
    EXPECT_NE(root, nullptr) << name;
    if (root) root->Free();
  }
}

// While a TLoadingScope lives, loaded objects stay in the loading state and are not told Loaded;
// when the scope ends each is told once.
TEST_F(ComponentStreamTest, ALoadingScopeDefersLoadedToItsEnd) {
  TTestForm form(nullptr);
  (new TTestShape(&form))->SetParent(&form);
  TMemoryStream binary(Binary(form));
  TTestForm copy(nullptr);
  {
    TLoadingScope scope;
    copy.LoadFromBinStream(binary);
    EXPECT_EQ(OnlyShape(copy)->LoadedCount(), 0);
    EXPECT_TRUE(OnlyShape(copy)->IsLoading());
  }
  EXPECT_EQ(OnlyShape(copy)->LoadedCount(), 1);
}

// With a global lookup that finds an existing Form1, ignoring case, the read root is renamed
// Form1_1 instead of taking a name already in use.
TEST_F(ComponentStreamTest, RootNamesAreMadeUniqueAmongTopLevelComponents) {
  TTestForm existing(nullptr);
  existing.SetName(u"Form1");
  SetFindGlobalComponent([&](std::u16string_view name) -> TComponent* {
    return platform::SameText(name, existing.GetName()) ? &existing : nullptr;
  });
  TTestForm form(nullptr);
  TMemoryStream source = StreamOf("object Form1: TTestForm\r\nend\r\n");
  TMemoryStream binary(TextToBinary("object Form1: TTestForm\r\nend\r\n"));
  TReader reader(binary);
  reader.ReadRootComponent(&form);
  EXPECT_EQ(form.GetName(), u"Form1_1");
  // The lookup is process-wide and captures a local, so it is cleared before the test ends.
  SetFindGlobalComponent(nullptr);
}

// A checked layout names each property of an object once: a second value
// would silently win. The same name on another object or item is no repeat.
TEST_F(ComponentStreamTest, StrictReadingRefusesAPropertyGivenTwice) {
  // Each case is read twice: leniently, where it must be accepted, and strictly, where a repeated
  // name must throw with the name as the stream spelled it.
  const struct {
    const char* name;
    const char* lines;
    const char* message;  // nullptr: accepted
  } cases[] = {
    { "a value twice", "    Width = 1\r\n    Width = 2\r\n", "Property Width is given twice" },
    { "in another case", "    Width = 1\r\n    WIDTH = 2\r\n", "Property WIDTH is given twice" },
    { "a nested value twice", "    Fill.Color = 'a'\r\n    Fill.Color = 'b'\r\n",
      "Property Fill.Color is given twice" },
    { "twice in one item", "    Points = <\r\n      item\r\n        Offset = 1\r\n        Offset = 2\r\n      end>\r\n",
      "Property Offset is given twice" },
    { "once in each item",
      "    Points = <\r\n      item\r\n        Offset = 1\r\n      end\r\n      item\r\n"
      "        Offset = 2\r\n      end>\r\n",
      nullptr },
    { "nested and plain names apart", "    Fill.Color = 'a'\r\n    Fill.Kind = taTop\r\n    Width = 1\r\n", nullptr },
    { "the same name on a child", "    Width = 1\r\n    object TTestShape\r\n      Width = 2\r\n    end\r\n", nullptr },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = FormWith(c.lines);
    TMemoryStream lenient(TextToBinary(text));
    // The root comes back without an owner; the unique_ptr frees it.
    EXPECT_NE(std::unique_ptr<TComponent>(TReader(lenient).ReadRootComponent()), nullptr) << "only a check refuses it";
    TMemoryStream binary(TextToBinary(text));
    TReader strict(binary);
    strict.SetStrict(true);
    try {
      // On success the temporary unique_ptr frees the root at once.
      std::unique_ptr<TComponent>(strict.ReadRootComponent());
      EXPECT_TRUE(c.message == nullptr) << "accepted, though it should fail with: " << c.message;
    } catch (const EComponentStreamError& error) {
      ASSERT_NE(c.message, nullptr) << error.what();
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

// Strict reading throws for a reference or handler name that nothing resolves, and for a handler
// of the wrong signature; the error's offset points at the property's record.
TEST_F(ComponentStreamTest, StrictReadingRefusesUnresolvedReferencesAndHandlers) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    { "Buddy = Nobody", "Reference Nobody not found" },
    { "OnClick = NoHandler", "Handler NoHandler not found" },
    { "OnClick = Resized", "Invalid property value" },  // a handler of another signature
  };
  for (const auto& c : cases) {
    const std::string text = FormWith(std::string("    ") + c.line + "\r\n");
    // Only the unresolved names are checked leniently, where they are accepted and left nil.
    if (std::string(c.message) != "Invalid property value") {
      TMemoryStream lenient(TextToBinary(text));
      std::unique_ptr<TComponent> read(TReader(lenient).ReadRootComponent());
      EXPECT_NE(read, nullptr) << c.line;  // unresolved names are simply left nil
    }
    TMemoryStream binary(TextToBinary(text));
    TReader strict(binary);
    strict.SetStrict(true);
    try {
      std::unique_ptr<TComponent>(strict.ReadRootComponent());
      ADD_FAILURE() << c.line << ": accepted";
    } catch (const EComponentStreamError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.line;
      // 10 and 11 match TTestForm and TTestShape, each with its length byte, so the offset lands
      // where the shape's first property begins.
      EXPECT_EQ(error.Offset(), 4 + 10 + 1 + 1 + 11 + 1) << c.line;  // the property's record
    }
  }
}

// A design environment learns from the reader what the stream gave: the
// root's name, which a root in the design state is not given, and each
// property set, by its registered name whatever case the stream used.
TEST_F(ComponentStreamTest, TheReaderTellsTheRootsNameAndEachPropertyItSets) {
  const std::string text =
      "inline Form1: TTestForm [3]\r\n  object TTestShape\r\n    WIDTH = 7\r\n    Unknown = 1\r\n"
      "    Fill.Color = 'a'\r\n    Buddy = Nobody\r\n  end\r\nend\r\n";
  TTestForm form(nullptr);
  form.SetDesigning(true);
  TMemoryStream binary(TextToBinary(text));
  TReader reader(binary);
  std::vector<UnicodeString> names;
  reader.SetOnRootName([&](const UnicodeString& name) { names.push_back(name); });
  std::vector<std::string> told;
  reader.SetOnPropertyRead([&](TPersistent& instance, const TPropInfo& prop) {
    told.push_back(platform::Utf16ToUtf8(instance.ClassName()) + "." + platform::Utf16ToUtf8(prop.Name()));
  });
  // The unknown property is skipped, not told.
  reader.SetOnError([](const platform::Exception&, bool& handled) { handled = true; });
  reader.ReadRootComponent(&form);
  EXPECT_EQ(names, std::vector<UnicodeString> { u"Form1" });
  EXPECT_EQ(form.GetName(), u"");
  // Buddy is reported even though Nobody never resolves: the report is about the property read,
  // not its target.
  EXPECT_EQ(told, (std::vector<std::string> { "TTestShape.Width", "TTestBrush.Color", "TTestShape.Buddy" }));
  ASSERT_NE(OnlyShape(form), nullptr);
  EXPECT_EQ(OnlyShape(form)->GetWidth(), 7);
}

// A's and B's stretches carry no position; C's -7 is clamped to the front and D's 99 to the end,
// giving the order CABD.
TEST_F(ComponentStreamTest, ChildPositionsAreClamped) {
  const std::string text =
      "object TTestForm\r\n"
      "  object A: TTestShape\r\n  end\r\n"
      "  object B: TTestShape\r\n  end\r\n"
      "  inherited C: TTestShape [-7]\r\n  end\r\n"
      "  inline D: TTestShape [99]\r\n  end\r\n"
      "end\r\n";
  TTestForm form(nullptr);
  TMemoryStream source = StreamOf(text);
  form.LoadFromStream(source);
  std::u16string order;
  for (int i = 0; i < form.GetChildrenCount(); ++i) order += form.GetChild(i)->GetName();
  EXPECT_EQ(order, u"CABD");
}

// An empty collection in the stream leaves the two existing items alone, while a collection with
// one item replaces both.
TEST_F(ComponentStreamTest, CollectionsReplaceItemsOnlyWhenTheStreamHasSome) {
  TTestShape shape(nullptr);
  shape.GetPoints()->Add();
  shape.GetPoints()->Add();
  TMemoryStream empty = StreamOf("object TTestShape\r\n  Points = <>\r\nend\r\n");
  shape.LoadFromStream(empty);
  EXPECT_EQ(shape.GetPoints()->GetCount(), 2);
  TMemoryStream one =
      StreamOf("object TTestShape\r\n  Points = <\r\n    item [5]\r\n      Offset = 0.25\r\n    end>\r\nend\r\n");
  shape.LoadFromStream(one);
  ASSERT_EQ(shape.GetPoints()->GetCount(), 1);
  EXPECT_EQ(static_cast<TTestPoint*>(shape.GetPoints()->GetItem(0))->GetOffset(), 0.25f);
}

// Short and long 8-bit texts are decoded as Windows-1250; for instance, byte F1 becomes U+0144 and
// B9 becomes U+0105, as the expected value shows.
TEST_F(ComponentStreamTest, EightBitTextsReadAsWindows1250) {
  TBytes bytes;
  bytes.Sig()
      .Object("TTestShape")
      .Prop("Text")
      .Byte(6)
      .Short(
          "Zako\xF1"
          "cz \xB9")
      .End()
      .End();
  TTestShape shape(nullptr);
  TMemoryStream binary = bytes.Stream();
  shape.LoadFromBinStream(binary);
  EXPECT_EQ(shape.GetText(), u"Zako\u0144cz \u0105");

  // A long one, read piece by piece: its letters on both sides of the reader's buffer ends.
  std::string text(10000, 'a');
  // 4095 and 4096 sit on either side of the 4096 mark, and 0 and 9999 are the first and last
  // bytes, so decoding must not split or drop a letter when the text is read piece by piece.
  for (size_t at : { size_t(0), size_t(4000), size_t(4095), size_t(4096), size_t(9999) }) text[at] = '\xF1';
  TBytes longBytes;
  longBytes.Sig().Object("TTestShape").Prop("Text").Byte(12).U32(uint32_t(text.size())).Raw(text).End().End();
  TMemoryStream longBinary = longBytes.Stream();
  shape.LoadFromBinStream(longBinary);
  // The expected text comes from the same code-page conversion, so the check is that piecewise
  // reading gives what a whole-string conversion gives.
  EXPECT_EQ(shape.GetText(), platform::Cp1250ToUtf16(text));
}

// A non-finite Rotation in a binary stream is skipped by LoadFromBinStream, leaving 0 and still
// reading Width, while a TReader reading the same bytes throws.
TEST_F(ComponentStreamTest, NonFiniteFloatsInABinaryStreamAreRefused) {
  const std::string infinity("\0\0\0\0\0\0\0\x80\xFF\x7F", 10);
  const std::string nan("\0\0\0\0\0\0\0\xC0\xFF\x7F", 10);
  for (const std::string& bits : { infinity, nan }) {
    TBytes bytes;
    bytes.Sig().Object("TTestShape").Prop("Rotation").Byte(5).Raw(bits).Prop("Width").Int8(3).End().End();
    TTestShape skipping(nullptr);
    TMemoryStream binary = bytes.Stream();
    skipping.LoadFromBinStream(binary);
    EXPECT_EQ(skipping.GetRotation(), 0.0);
    EXPECT_EQ(skipping.GetWidth(), 3);
    TTestShape strict(nullptr);
    // The lenient load consumed the stream; the second read starts again at the signature.
    binary.SetPosition(0);
    EXPECT_THROW(TReader(binary).ReadRootComponent(&strict), EComponentStreamError);
  }
}

// A child whose class is not declared for streaming makes SaveToStreamNoNames throw, and
// afterwards the form and the named child must still have their names.
TEST_F(ComponentStreamTest, AFailedSaveStillGivesTheNamesBack) {
  struct TUndeclared : TvgObject {
    using TvgObject::TvgObject;
  };
  TTestForm form(nullptr);
  form.SetName(u"Form1");
  auto* child = new TTestShape(&form);
  child->SetName(u"Child");
  child->SetParent(&form);
  (new TUndeclared(&form))->SetParent(&form);
  TMemoryStream text;
  EXPECT_THROW(form.SaveToStreamNoNames(text), platform::EWriteError);
  EXPECT_EQ(form.GetName(), u"Form1");
  EXPECT_EQ(child->GetName(), u"Child");
}

// A string read from a stream is handed to the property's taking setter,
// where the class gave one; setting it by name still copies through the plain
// setter, and a property without one takes the string through that.
TEST_F(ComponentStreamTest, AStreamHandsItsStringsToATakingSetter) {
  const std::string longText(3000, 'm');
  TTestShape shape(nullptr);
  TMemoryStream binary(TextToBinary("object Shape1: TTestShape\r\n  Text = '" + longText +
                                    "'\r\n  Fill.Color = '#FF00FF00'\r\nend\r\n"));
  TReader(binary).ReadRootComponent(&shape);
  EXPECT_EQ(platform::Utf16ToUtf8(shape.GetText()), longText);
  // TextsTaken counts calls of the taking setter: one from the stream's Text, while Fill.Color,
  // which has no taking setter, is still set.
  EXPECT_EQ(shape.TextsTaken(), 1);
  EXPECT_EQ(shape.GetFill()->GetColor(), u"#FF00FF00");

  const TPropInfo& text = *Classes().Of<TTestShape>().FindProperty(u"Text");
  // SetString goes through the plain setter, so the count stays at 1; TakeString uses the taking
  // setter and raises it to 2.
  text.SetString(shape, u"set");
  EXPECT_EQ(shape.GetText(), u"set");
  EXPECT_EQ(shape.TextsTaken(), 1);
  text.TakeString(shape, u"taken");
  EXPECT_EQ(shape.GetText(), u"taken");
  EXPECT_EQ(shape.TextsTaken(), 2);
}

// A list of strings is sized without being read: the strings that lead it
// and their UTF-16 units at most, the position left where it was. A value
// that is not a string, or one the stream cuts short, ends the count; nothing
// is refused before the list is read.
TEST_F(ComponentStreamTest, AListOfStringsIsSizedWithoutBeingRead) {
  // Each case starts with the list code; strings are then added by hand to pick their codes and
  // lengths.
  const auto list = [] { return TBytes().Byte(uint8_t(TValueType::vaList)); };
  const std::string longText(300, 'x');
  const struct {
    const char* what;
    TBytes bytes;
    // Units is an upper bound: the UTF-8 string is counted by its 3 bytes, though it decodes to
    // two UTF-16 units, so the first case gives 2 + 300 + 2 + 3.
    int64_t count, units;
  } cases[] = {
    { "every string code",
      list()
          .String("ab")
          .Byte(uint8_t(TValueType::vaLString))
          .U32(300)
          .Raw(longText)
          .Byte(uint8_t(TValueType::vaWString))
          .U32(2)
          .Raw(std::string("\x7C\x01\x36\x04", 4))
          .Byte(uint8_t(TValueType::vaUTF8String))
          .U32(3)
          .Raw("\xC5\xBC"
               "a")
          .End(),
      4, 2 + 300 + 2 + 3 },
    { "no strings", list().End(), 0, 0 },
    { "a number among them", list().String("a").Int8(5).String("bc").End(), 1, 1 },
    { "a string longer than the stream", list().String("a").Byte(uint8_t(TValueType::vaLString)).U32(1000).Raw("cut"),
      1, 1 },
    { "a length cut short", list().String("a").Byte(uint8_t(TValueType::vaLString)).Raw("\x01"), 1, 1 },
    { "a wide string of two bytes a unit", list().Byte(uint8_t(TValueType::vaWString)).U32(3).Raw("abcd"), 0, 0 },
    { "a string, not a list", TBytes().String("a"), 0, 0 },
    { "nothing", TBytes(), 0, 0 },
  };
  for (const auto& c : cases) {
    TMemoryStream binary(c.bytes.Bytes());
    TReader reader(binary);
    const TReader::TStringListSize size = reader.PeekStringListSize();
    EXPECT_EQ(size.Count, c.count) << c.what;
    EXPECT_EQ(size.Units, c.units) << c.what;
    // Peeking must leave the position at 0 in every case, including the cut and empty ones.
    EXPECT_EQ(reader.GetPosition(), 0) << c.what;
  }

  TMemoryStream binary(cases[0].bytes.Bytes());
  TReader reader(binary);
  // After the peek, the read still starts at the list code, so peeking does not disturb a read
  // that follows.
  reader.PeekStringListSize();
  reader.ReadListBegin();
  UnicodeString read;
  while (!reader.EndOfList()) read += reader.ReadString() + u"|";
  reader.ReadListEnd();
  EXPECT_EQ(read, u"ab|" + platform::FromAscii(longText) + u"|\u017C\u0436|\u017Ca|");
}

namespace {

// A list of strings sized and read from the stream's position: what was read,
// then the error, where it came, and whether a second read fails alike.
std::string ReadListFrom(platform::TStream& stream, int64_t start) {
  stream.SetPosition(start);
  std::string result;
  {
    TReader reader(stream);
    // The peek comes first and reports the count before any string is read.
    result = std::to_string(reader.PeekStringListSize().Count) + ":";
    UnicodeString read;
    try {
      reader.ReadListBegin();
      while (!reader.EndOfList()) {
        // AppendString adds the next string to read in place; a string that fails partway may
        // already have added its bytes, as the cut-short case shows.
        reader.AppendString(read);
        read += u"|";
      }
      reader.ReadListEnd();
    } catch (const EComponentStreamError& error) {
      result += std::string(error.what()) + " at " + std::to_string(error.Offset()) + ":";
      try {
        // A second read after the error: "read on" if it succeeds, nothing if it fails at the same
        // offset, "moved" if it fails elsewhere.
        reader.NextValue();
        result += "read on:";
      } catch (const EComponentStreamError& again) {
        result += again.Offset() == error.Offset() ? "" : "moved:";
      }
    }
    // The reader is destroyed at the end of this block, before the stream's position is taken, so
    // the position reflects what the reader left.
    result = platform::Utf16ToUtf8(read) + "/" + result;
  }
  return result + " left at " + std::to_string(stream.GetPosition());
}

}  // namespace

// A memory stream is read in place, any other stream through a buffer: both
// read the same, fail at the same offset, and are left after the last byte read.
TEST_F(ComponentStreamTest, AMemoryStreamReadsAsAnyOtherStream) {
  // Every case is read twice, from a memory stream and through TPlainStream, and both must give
  // the same string.
  const auto list = [] { return TBytes().Byte(uint8_t(TValueType::vaList)); };
  TBytes longList = list();
  std::string longRead;
  // Each string is 1 code byte, 1 length byte and 200 letters, so the list is 1 + 40 × 202 + 1 =
  // 8082 bytes, the position the case expects.
  for (int i = 0; i < 40; ++i) {
    const std::string line = std::string(200, char('a' + i % 26));
    longList.String(line);
    longRead += line + "|";
  }
  longList.End();
  // Strings of two bytes a unit and of UTF-8, longer than a buffer or across
  // its end: read where they lie in memory, copied out of a buffer otherwise.
  const auto longString = [](TValueType type, const std::string& bytes, uint32_t count) {
    return TBytes().Byte(uint8_t(type)).U32(count).Raw(bytes);
  };
  std::string wide;
  // 3000 units of two bytes give a 6000-byte payload; with the list code, string code, 32-bit
  // count and end, the list ends at 1 + 5 + 6000 + 1 = 6007.
  for (int i = 0; i < 3000; ++i) wide += std::string("a\0", 2);
  std::string utf8;
  for (int i = 0; i < 50; ++i) utf8 += "\xC5\xBC";
  TBytes wideList = list();
  wideList.Raw(AsText(longString(TValueType::vaWString, wide, 3000).Bytes())).End();
  TBytes acrossList = list();
  // The first string ends at 1 + 5 + 4090 = 4096, so the UTF-8 string's header starts right at
  // that mark; the total is 4096 + 5 + 100 + 1 = 4202.
  acrossList.Raw(AsText(longString(TValueType::vaLString, std::string(4090, 'x'), 4090).Bytes()))
      .Raw(AsText(longString(TValueType::vaUTF8String, utf8, 100).Bytes()))
      .End();
  TBytes invalidList = list();
  // Byte C5 followed by 41 is not valid UTF-8; the error comes at 8, after the 2-byte payload, and
  // the retry then succeeds.
  invalidList.Raw(AsText(longString(TValueType::vaUTF8String, "\xC5\x41", 2).Bytes())).End();
  const struct {
    const char* what;
    TBytes bytes;
    int64_t start;
    std::string expected;
  } cases[] = {
    { "a whole list", list().String("ab").String("cd").End(), 0, "ab|cd|/2: left at 10" },
    { "a list after other bytes", TBytes().Raw("xyz").Byte(1).String("ab").End(), 3, "ab|/1: left at 9" },
    { "bytes after the list", list().String("ab").End().Raw("xyz"), 0, "ab|/1: left at 6" },
    { "a list longer than a buffer", longList, 0, longRead + "/40: left at 8082" },
    { "a string cut short", list().String("ab").Byte(6).Byte(5).Raw("cd"), 0,
      "ab|cd/1:Stream read error at 9: left at 9" },
    { "a list without its end", list().String("ab"), 0, "ab|/1:Stream read error at 5: left at 5" },
    { "a start past the end", list().End(), 5, "/0:Stream read error at 5: left at 5" },
    { "a wide string longer than a buffer", wideList, 0, std::string(3000, 'a') + "|/1: left at 6007" },
    { "a UTF-8 string across a buffer's end", acrossList, 0,
      std::string(4090, 'x') + "|" + utf8 + "|/2: left at 4202" },
    { "a UTF-8 string that is not", invalidList, 0, "/1:Invalid stream format at 8:read on: left at 8" },
  };
  for (const auto& c : cases) {
    // The same bytes in both streams, so any difference comes from reading in place versus through
    // a buffer.
    TMemoryStream memory(c.bytes.Bytes());
    TPlainStream plain(c.bytes.Bytes());
    EXPECT_EQ(ReadListFrom(memory, c.start), c.expected) << c.what << ", in memory";
    EXPECT_EQ(ReadListFrom(plain, c.start), c.expected) << c.what << ", through a buffer";
  }
}
