/*
 * Tests IntRect::KeptOnScreen, which moves a rectangle whole onto a screen rectangle without
 * changing its size, pinning it to the left or top edge where it is wider or taller than the
 * screen. PrintTo makes gtest print a failing IntRect by its corners.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "platform/window/WindowTypes.h"

namespace platform {
// gtest finds PrintTo by argument-dependent lookup, so it has to live in namespace platform beside
// IntRect.
void PrintTo(const IntRect& r, std::ostream* out) {
  *out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
}  // namespace platform

using namespace platform;

namespace {

struct KeptCase {
  const char* what;
  IntRect placed;
  IntRect kept;
};

// A 1000 x 800 screen that does not start at the origin, so that a rule
// written against 0 instead of the screen's own edge shows.
constexpr IntRect kScreen { 100, 50, 1100, 850 };

}  // namespace

TEST(WindowTypesTest, KeptOnScreenMovesARectInWholeAndKeepsItsSize) {
  // Over the right edge, 1000..1200 is moved back by 100 to end at the screen's right edge 1100,
  // giving left 900. A rectangle wider than the screen keeps its width and starts at the screen's
  // left edge 100.
  const KeptCase cases[] = {
    { "inside", IntRect::OfSize(300, 200, 200, 100), IntRect::OfSize(300, 200, 200, 100) },
    { "touching every edge", kScreen, kScreen },
    { "over the left edge", IntRect::OfSize(60, 200, 200, 100), IntRect::OfSize(100, 200, 200, 100) },
    { "over the top edge", IntRect::OfSize(300, -20, 200, 100), IntRect::OfSize(300, 50, 200, 100) },
    { "over the right edge", IntRect::OfSize(1000, 200, 200, 100), IntRect::OfSize(900, 200, 200, 100) },
    { "over the bottom edge", IntRect::OfSize(300, 790, 200, 100), IntRect::OfSize(300, 750, 200, 100) },
    { "over a corner", IntRect::OfSize(1050, 800, 200, 100), IntRect::OfSize(900, 750, 200, 100) },
    { "wholly off the screen", IntRect::OfSize(-5000, 9000, 200, 100), IntRect::OfSize(100, 750, 200, 100) },
    { "wider than the screen", IntRect::OfSize(400, 200, 1500, 100), IntRect::OfSize(100, 200, 1500, 100) },
    { "taller than the screen", IntRect::OfSize(300, 0, 200, 1200), IntRect::OfSize(300, 50, 200, 1200) },
    { "larger, placed left and above", IntRect::OfSize(-900, -900, 1500, 1200), IntRect::OfSize(100, 50, 1500, 1200) },
  };
  for (const KeptCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.placed.KeptOnScreen(kScreen), c.kept);
  }
}
