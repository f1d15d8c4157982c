/*
 * Tests how value objects stream as properties of a registered object, in text and in binary form,
 * and how unreadable or corrupt values are handled. TValueHolder owns one of each value object and
 * exposes it through a getter and setter pair. The suite setup starts the toolkit and registers
 * those properties once, so the streaming code can find them by name. The helpers save an object
 * to text or binary bytes and load text back. The later tests cover path resources bound by name
 * and lookups in the class registry.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/Exceptions.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/core/TvgBounds.h"
#include "scene/core/TvgPathObject.h"
#include "scene/core/TvgPosition.h"
#include "scene/core/TvgTransform.h"
#include "scene/core/TvgWideStringList.h"
#include "scene/toolkit/Toolkit.h"

using namespace scene;
using platform::TMemoryStream;

namespace {

// An object that carries one of each value object, as visual objects and fills do.
class TValueHolder : public TvgObject {
 public:
  explicit TValueHolder(TComponent* owner) : TvgObject(owner) {}
  TvgBounds* GetMargins() const { return m_margins.get(); }
  // Each setter copies values into the object it already owns with Assign instead of replacing it.
  void SetMargins(TvgBounds* value) { m_margins->Assign(value); }
  TvgBounds* GetPadding() const { return m_padding.get(); }
  void SetPadding(TvgBounds* value) { m_padding->Assign(value); }
  TvgPosition* GetPosition() const { return m_position.get(); }
  void SetPosition(TvgPosition* value) { m_position->Assign(value); }
  TvgTransform* GetTransform() const { return m_transform.get(); }
  void SetTransform(TvgTransform* value) { m_transform->Assign(value); }
  TvgPathData* GetPathData() const { return m_path.get(); }
  void SetPathData(TvgPathData* value) { m_path->Assign(value); }
  TvgWideStringList* GetLines() const { return m_lines.get(); }
  void SetLines(TvgWideStringList* value) { m_lines->Assign(value); }

 private:
  std::unique_ptr<TvgBounds> m_margins { std::make_unique<TvgBounds>(TvgRect {}) };
  // Padding and position start with nonzero defaults, so the tests can see whether a loaded value
  // replaces them or keeps them.
  std::unique_ptr<TvgBounds> m_padding { std::make_unique<TvgBounds>(TvgRect { 1, 1, 1, 1 }) };
  std::unique_ptr<TvgPosition> m_position { std::make_unique<TvgPosition>(TvgPoint { 0, 0.5f }) };
  std::unique_ptr<TvgTransform> m_transform { std::make_unique<TvgTransform>() };
  std::unique_ptr<TvgPathData> m_path { std::make_unique<TvgPathData>() };
  std::unique_ptr<TvgWideStringList> m_lines { std::make_unique<TvgWideStringList>() };
};

class ValueStreamingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartToolkit();
    // Suite setup can run more than once in a process; when the class is already registered, setup
    // returns early.
    if (Classes().Find(typeid(TValueHolder))) return;
    Classes()
        .Class<TValueHolder, TvgObject>(u"TValueHolder")
        .Prop(u"Margins", &TValueHolder::GetMargins, &TValueHolder::SetMargins)
        .Prop(u"Padding", &TValueHolder::GetPadding, &TValueHolder::SetPadding)
        .Prop(u"Position", &TValueHolder::GetPosition, &TValueHolder::SetPosition)
        .Prop(u"Transform", &TValueHolder::GetTransform, &TValueHolder::SetTransform)
        .Prop(u"PathData", &TValueHolder::GetPathData, &TValueHolder::SetPathData)
        .Prop(u"Lines", &TValueHolder::GetLines, &TValueHolder::SetLines);
    RegisterClasses<TValueHolder>();
  }
};

std::string TextOf(TvgObject& object) {
  TMemoryStream text;
  object.SaveToStream(text);
  // Returns the stream's bytes unchanged, CR LF line ends included.
  return std::string(text.Bytes().begin(), text.Bytes().end());
}

std::vector<uint8_t> BinaryOf(TvgObject& object) {
  TMemoryStream binary;
  object.SaveToBinStream(binary);
  return binary.Bytes();
}

void LoadText(TvgObject& object, const std::string& text) {
  TMemoryStream stream(text.data(), text.size());
  object.LoadFromStream(stream);
}

}  // namespace

TEST_F(ValueStreamingTest, ValuesWriteTheirCompactPropertiesOnlyWhenNotDefault) {
  TValueHolder holder(nullptr);
  // A holder with only default values writes no properties at all.
  EXPECT_EQ(TextOf(holder), "object TValueHolder\r\nend\r\n");

  holder.GetMargins()->SetRect({ 2, 2, 2, 2 });
  // Padding differs from its default {1,1,1,1}, so it is written even though three sides are zero.
  holder.GetPadding()->SetRect({ 0, 2.5f, 0, 0 });
  holder.GetPosition()->SetPoint({ 1, 0.5f });
  holder.GetTransform()->GetScale()->SetPoint({ 2, 2 });
  holder.GetTransform()->SetRotateAngle(90);
  holder.GetPathData()->SetPathString("M 0 0 L 1 0");
  holder.GetLines()->Add(u"Linear");
  holder.GetLines()->Add(u"Radial");
  // Each value object writes one compact property (Rect, Point or Path), and fractions use three
  // decimals, as in "2.500".
  const std::string expected =
      "object TValueHolder\r\n"
      "  Margins.Rect = '(2,2,2,2)'\r\n"
      "  Padding.Rect = '(0,2.500,0,0)'\r\n"
      "  Position.Point = '(1,0.500)'\r\n"
      "  Transform.Scale.Point = '(2,2)'\r\n"
      "  Transform.RotateAngle = 90.000000000000000000\r\n"
      "  PathData.Path = {02000000000000000000000000000000010000000000803F00000000}\r\n"
      "  Lines.strings = (\r\n"
      "    'Linear'\r\n"
      "    'Radial')\r\n"
      "end\r\n";
  EXPECT_EQ(TextOf(holder), expected);

  TValueHolder copy(nullptr);
  // Loading this text and saving again gives the same text, so the format round-trips.
  LoadText(copy, expected);
  EXPECT_EQ(copy.GetMargins()->GetRect(), (TvgRect { 2, 2, 2, 2 }));
  EXPECT_EQ(copy.GetPadding()->GetRect(), (TvgRect { 0, 2.5f, 0, 0 }));
  EXPECT_EQ(copy.GetPosition()->GetPoint(), (TvgPoint { 1, 0.5f }));
  EXPECT_EQ(copy.GetTransform()->GetMatrix(), holder.GetTransform()->GetMatrix());
  EXPECT_EQ(copy.GetPathData()->Points(), holder.GetPathData()->Points());
  EXPECT_EQ(copy.GetLines()->GetCommaText(), u"Linear,Radial");
  EXPECT_EQ(TextOf(copy), expected);

  // Once the margins are back at their default, they vanish from the text.
  holder.GetMargins()->SetRect({});
  EXPECT_EQ(TextOf(holder).find("Margins"), std::string::npos);
}

TEST_F(ValueStreamingTest, PointIsAShortStringInBinaryStreams) {
  TValueHolder holder(nullptr);
  holder.GetPosition()->SetPoint({ 270, 267 });
  const std::vector<uint8_t> bytes = BinaryOf(holder);
  const std::string binary(bytes.begin(), bytes.end());
  // The point is stored as one short string value, "(270,267)", not as separate numbers.
  EXPECT_NE(binary.find(std::string("\x0EPosition.Point\x06\x09(270,267)")), std::string::npos);
}

TEST_F(ValueStreamingTest, UnreadableRectTextGivesZeros) {
  TValueHolder holder(nullptr);
  // Neither 'abc' nor '(4' can be parsed, and the values become zeros rather than keeping the
  // defaults {1,1,1,1} and (0,0.5).
  LoadText(holder, "object TValueHolder\r\n  Padding.Rect = 'abc'\r\n  Position.Point = '(4'\r\nend\r\n");
  EXPECT_EQ(holder.GetPadding()->GetRect(), TvgRect {});
  EXPECT_EQ(holder.GetPosition()->GetPoint(), TvgPoint {});
}

TEST_F(ValueStreamingTest, ACorruptPathIsRefusedAndKeepsThePath) {
  const std::string corrupt =
      "object TValueHolder\r\n"
      "  PathData.Path = {FFFFFF7F00}\r\n"
      "  Lines.strings = (\r\n"
      "    'kept')\r\n"
      "end\r\n";
  TValueHolder strict(nullptr);
  strict.GetPathData()->SetPathString("M 1 1");
  // Ordinary loading throws on the bad path data and keeps the earlier path, which is written back
  // as "M 1,1 ".
  EXPECT_THROW(LoadText(strict, corrupt), platform::EReadError);
  EXPECT_EQ(strict.GetPathData()->GetPathString(), "M 1,1 ");

  // Loading that skips unreadable values keeps the path and reads on.
  TValueHolder lenient(nullptr);
  lenient.GetPathData()->SetPathString("M 1 1");
  TMemoryStream text(corrupt.data(), corrupt.size());
  // LoadObjectFromStream returns the object it loaded into, here the same holder.
  TvgObject* loaded = LoadObjectFromStream(&lenient, text);
  EXPECT_EQ(loaded, &lenient);
  EXPECT_EQ(lenient.GetPathData()->GetPathString(), "M 1,1 ");
  EXPECT_EQ(lenient.GetLines()->GetCommaText(), u"kept");
}

TEST_F(ValueStreamingTest, AListWithABadValueKeepsItsStrings) {
  TValueHolder holder(nullptr);
  holder.GetLines()->Add(u"before");
  const std::string text = "object TValueHolder\r\n  Lines.strings = (\r\n    'x'\r\n    5)\r\nend\r\n";
  TMemoryStream stream(text.data(), text.size());
  // The 5 is not a string, so the list keeps its old line instead of the partial "x".
  EXPECT_EQ(LoadObjectFromStream(&holder, stream), &holder);
  EXPECT_EQ(holder.GetLines()->GetCommaText(), u"before");
}

TEST_F(ValueStreamingTest, PathsBindToPathResourcesByName) {
  auto holder = std::make_unique<TvgPathObject>(nullptr);
  holder->SetName(u"arrow");
  // The object's name serves as its resource name.
  EXPECT_EQ(holder->GetResourceName(), u"arrow");
  holder->GetPath()->SetPathString("M 0 0 L 5 5");

  TvgPathData path;
  EXPECT_EQ(path.GetPath(), nullptr);
  path.SetResourceName(u"ARROW");
  // The name matches regardless of case, and GetResourceName then returns the resource's own
  // spelling.
  EXPECT_EQ(path.GetPath(), holder->GetPath());
  EXPECT_EQ(path.GetResource(), holder.get());
  EXPECT_EQ(path.GetResourceName(), u"arrow");

  TvgPathData copy;
  // Assign copies the binding to the same resource.
  copy.Assign(&path);
  EXPECT_EQ(copy.GetResource(), holder.get());

  // Destroying the resource clears the binding in both path data objects but leaves the name.
  holder.reset();
  EXPECT_EQ(path.GetResource(), nullptr);
  EXPECT_EQ(copy.GetResource(), nullptr);
  EXPECT_EQ(path.GetResourceName(), u"arrow");
  EXPECT_EQ(path.GetPath(), nullptr);

  auto second = std::make_unique<TvgPathObject>(nullptr);
  // A new resource with the same name is found by the next GetPath.
  second->SetResourceName(u"arrow");
  EXPECT_EQ(path.GetPath(), second->GetPath());  // looked up again by name
}

TEST_F(ValueStreamingTest, RegisteredForStreams) {
  for (const char16_t* name :
       { u"TvgBounds", u"tvgposition", u"TvgPathData", u"TvgWideStrings", u"TvgWideStringList", u"TvgPathObject" })
    EXPECT_NE(GetClass(name), nullptr) << platform::Utf16ToUtf8(name);
  const TClassInfo* bounds = GetClass(u"TvgBounds");
  ASSERT_NE(bounds, nullptr);
  const TPropInfo* left = bounds->FindProperty(u"left");
  ASSERT_NE(left, nullptr);
  TvgBounds value({ 3, 0, 0, 0 });
  // Bounds stream as one Rect property, so the single side Left is not stored even though it holds
  // 3; its value still reads as 3.
  EXPECT_FALSE(left->IsStored(value));
  EXPECT_DOUBLE_EQ(left->GetFloat(value), 3);
  // The corner type enumeration is registered as well.
  EXPECT_NE(Classes().EnumOf<TvgCornerType>(), nullptr);
}
