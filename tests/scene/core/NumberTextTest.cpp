/*
 * Checks the conversions between numbers and text. Floats are written with three decimals unless
 * they are whole, and parsing accepts either a comma or a point and rejects non-finite values.
 * Points and rectangles are written as parenthesised lists, and unreadable text yields zeros.
 */
#include <gtest/gtest.h>

#include "platform/base/Exceptions.h"
#include "scene/core/NumberText.h"

using namespace scene;

TEST(NumberText, FloatToStr) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
    { 2, "2" },
    { 2.5f, "2.500" },
    { 0.0001f, "0.000" },
    { -3, "-3" },
    { -1.25f, "-1.250" },
    { 3.14159f, "3.142" },
    { 0, "0" },
    { -0.0f, "0" },
    { 20.5f, "20.500" },
    // Whole values beyond 64 bits are written out, not saturated.
    { 1e30f, "1000000015047466219876688855040" },
  };
  // 0.0001 prints as "0.000", not "0", so only values that are truly whole drop their decimals; -0
  // prints as plain "0".
  for (auto c : cases) EXPECT_EQ(vgFloatToStr(c.value), c.text) << c.value;
}

TEST(NumberText, StrToFloatAcceptsDecimalForms) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
    { "2,5", 2.5f }, { "-1.25", -1.25f }, { "+1.5e2", 150 }, { ".5", 0.5f },        { "5.", 5 },
    { " 7 ", 7 },    { "1E-3", 0.001f },  { "1e-60", 0 },    { "3.4e38", 3.4e38f },
  };
  // "1e-60" underflows to 0 and is accepted, unlike "1e39" and "1e400", which overflow a float and
  // throw.
  for (auto c : cases) EXPECT_FLOAT_EQ(vgStrToFloat(c.text), c.value) << c.text;
  EXPECT_FLOAT_EQ(vgStrToFloat(u"12,25"), 12.25f);
}

TEST(NumberText, StrToFloatRefusesBadText) {
  for (const char* text :
       { "", "abc", "inf", "-inf", "nan", "1.2.3", "1e", "1e39", "-", ".", "0x10", "1 2", "1e400" }) {
    EXPECT_THROW(vgStrToFloat(text), platform::EConvertError) << text;
    // The Def variant returns its fallback for every input that makes the throwing form raise.
    EXPECT_FLOAT_EQ(vgStrToFloatDef(text, -7), -7) << text;
  }
}

TEST(NumberText, PointAndRectTextRoundTrip) {
  EXPECT_EQ(vgPointToString({ 10, 20.5f }), "(10,20.500)");
  EXPECT_EQ(vgRectToString({ 0, 0, 100, 50.25f }), "(0,0,100,50.250)");
  // Reading back the written text gives the same rectangle, including the 50.25 shown as "50.250".
  EXPECT_EQ(vgStringToRect("(0,0,100,50.250)"), (TvgRect { 0, 0, 100, 50.25f }));
}

TEST(NumberText, StringToPointAndRect) {
  const struct {
    const char* text;
    TvgPoint point;
  } points[] = {
    { "(10,20.5)", { 10, 20.5f } },
    { " ( 1 , 2 ) ", { 1, 2 } },
    { "10,20", { 0, 0 } },  // the first number stands
                            // where "(" belongs
    { "(a,b)", { 0, 0 } },
    { "(1)", { 0, 0 } },
    { "", { 0, 0 } },
    { "(nan,1)", { 0, 0 } },
  };
  for (auto c : points) EXPECT_EQ(vgStringToPoint(c.text), c.point) << c.text;
  // A rectangle with only three numbers, or with no numbers at all, gives an all-zero rectangle,
  // just as malformed points give (0,0).
  EXPECT_EQ(vgStringToRect("(1,2,3)"), TvgRect {});
  EXPECT_EQ(vgStringToRect("letters"), TvgRect {});
}
