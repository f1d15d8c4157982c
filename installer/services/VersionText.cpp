/*
 * Splits dotted version texts into numbers by walking 1-based dot positions, as the framework's
 * Pos reports them. Parts that are missing, empty or not decimal stay -1.
 */
#include "installer/services/VersionText.h"

#include "installer/services/TextHelpers.h"

namespace installer {

namespace {

// 1-based position of the first "." as the framework's Pos gives it; 0 when none.
size_t Pos(std::u16string_view text) {
  const size_t at = text.find(u'.');
  return at == std::u16string_view::npos ? 0 : at + 1;
}

// The text after 1-based position p.
std::u16string_view After(std::u16string_view text, size_t p) {
  return p >= text.size() ? std::u16string_view() : text.substr(p);
}

// Any part that is not a decimal becomes -1, so "1.x.3.4" gives b = -1.
int Number(std::u16string_view text) { return StrToIntDef(text, -1); }

}  // namespace

void SplitVersionMajorMinor(std::u16string_view text, int& major, int& minor) {
  major = minor = -1;
  if (Trim(text).empty()) return;
  const size_t p = Pos(text);
  // p < 2 means there is no dot, or the text starts with one: both "7" and ".5" leave every number
  // at -1.
  if (p < 2) return;
  major = Number(text.substr(0, p - 1));
  // "7." ends at its dot: major is 7, minor stays -1.
  if (p >= text.size()) return;
  const std::u16string_view rest = After(text, p);
  const size_t q = Pos(rest);
  // Minor is read only when another dot follows it. "12.3.4" gives q = 2, so minor is 3; in "7.2"
  // the rest has no dot and minor stays -1.
  if (q > 1) minor = Number(rest.substr(0, q - 1));
}

void SplitVersion4(std::u16string_view text, int& a, int& b, int& c, int& d) {
  a = b = c = d = -1;
  if (Trim(text).empty()) return;
  const size_t p1 = Pos(text);
  if (p1 < 2) return;
  a = Number(text.substr(0, p1 - 1));
  if (p1 >= text.size()) return;
  const std::u16string_view r1 = After(text, p1);
  const size_t p2 = Pos(r1);
  if (p2 > 1) b = Number(r1.substr(0, p2 - 1));
  if (p2 >= r1.size()) return;
  const std::u16string_view r2 = p2 == 0 ? r1 : After(r1, p2);
  const size_t p3 = Pos(r2);
  if (p3 > 1) c = Number(r2.substr(0, p3 - 1));
  if (p3 >= r2.size()) return;
  const std::u16string_view r3 = p3 == 0 ? r2 : After(r2, p3);
  const size_t p4 = Pos(r3);
  if (p4 > 1) d = Number(r3.substr(0, p4 - 1));
  else if (p4 == 0) d = Number(r3);
}

}  // namespace installer
