#include <gtest/gtest.h>

#include <string>

#include "platform/Exceptions.h"
#include "scene/ObjectStreaming.h"
#include "scene/ObjectText.h"
#include "scene/TReader.h"
#include "scene/TWriter.h"
#include "tests/scene/TestClasses.h"

using namespace scene;
using namespace scene::testing;
using platform::TMemoryStream;

namespace {

class ComponentStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestClasses(); }
};

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string ToText(TvgObject& object) {
  TMemoryStream text;
  object.SaveToStream(text);
  return Text(text.Bytes());
}

TMemoryStream FromText(const std::string& text) { return TMemoryStream(text.data(), text.size()); }

}  // namespace

TEST_F(ComponentStreamTest, TextFormOfEveryPropertyKind) {
  TTestForm form(nullptr);
  auto* shape = new TTestShape(&form);
  shape->SetParent(&form);
  shape->SetName(u"Shape1");
  shape->SetWidth(200);
  shape->SetBig(int64_t(1) << 40);
  shape->SetMark(u'#');
  shape->SetVisible(false);
  shape->SetAlign(TTestAlign::taClient);
  shape->SetCorners({TTestCorner::tcTopLeft, TTestCorner::tcBottomRight});
  shape->SetOpacity(0);
  shape->SetRotation(50);
  shape->SetText(u"it's");
  shape->GetFill()->SetColor(u"#FF0000FF");
  shape->SetBuddy(shape);
  static_cast<TTestPoint*>(shape->GetPoints()->Add())->SetOffset(0.5f);
  shape->SetOnClick(TNotifyEvent::Bind<&TTestForm::ButtonClick>(&form));
  shape->SetBytes({1, 2, 0xAB});
  shape->SetPair(3, -4);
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

  TTestForm copy(nullptr);
  TMemoryStream source = FromText(expected);
  copy.LoadFromStream(source);
  ASSERT_EQ(copy.GetChildrenCount(), 1);
  auto* read = dynamic_cast<TTestShape*>(copy.GetChild(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetName(), u"Shape1");
  EXPECT_EQ(read->GetOpacity(), 0.0f);
  EXPECT_EQ(read->GetBuddy(), read);
  EXPECT_EQ(read->GetOnClick(), TNotifyEvent::Bind<&TTestForm::ButtonClick>(&copy));
  EXPECT_EQ(ToText(copy), expected);
}
