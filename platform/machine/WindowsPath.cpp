#include "platform/machine/WindowsPath.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace platform {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

std::u16string_view WithoutLongPathPrefix(std::u16string_view path) {
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == u'?' || path[2] == u'.') &&
      IsSeparator(path[3]))
    return path.substr(4);
  return path;
}

}  // namespace

std::optional<WindowsPathParts> ParseWindowsPath(std::u16string_view path) {
  path = WithoutLongPathPrefix(path);
  if (path.size() < 2 || !IsDriveLetter(path[0]) || path[1] != u':') return std::nullopt;
  if (path.size() > 2 && !IsSeparator(path[2])) return std::nullopt;
  WindowsPathParts parts;
  parts.drive = AsciiUpper(path[0]);
  std::u16string_view rest = path.substr(2);
  parts.trailingSeparator = !rest.empty() && IsSeparator(rest.back());
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::u16string_view name = rest.substr(start, end - start);
    if (name.find(u'\0') != std::u16string_view::npos) return std::nullopt;
    if (name == u"..") {
      if (!parts.names.empty()) parts.names.pop_back();
    } else if (!name.empty() && name != u".") {
      parts.names.emplace_back(name);
    }
    start = end + 1;
  }
  if (parts.names.empty()) parts.trailingSeparator = true;
  return parts;
}

UnicodeString JoinWindowsPath(const WindowsPathParts& parts) {
  UnicodeString out;
  out.push_back(parts.drive);
  out.push_back(u':');
  for (const UnicodeString& name : parts.names) {
    out.push_back(u'\\');
    out += name;
  }
  if (parts.names.empty() || parts.trailingSeparator) out.push_back(u'\\');
  return out;
}

UnicodeString NormalizeWindowsPath(std::u16string_view path) {
  auto parts = ParseWindowsPath(path);
  if (!parts) return UnicodeString(path);
  parts->trailingSeparator = false;
  return JoinWindowsPath(*parts);
}

bool IsWindowsDriveRoot(std::u16string_view path) {
  const auto parts = ParseWindowsPath(path);
  return parts && parts->names.empty();
}

bool IsWindowsFileName(std::u16string_view name) {
  if (name.empty()) return false;
  for (char16_t c : name)
    if (c < 0x20 || std::u16string_view(u"<>:\"|?*\\/").find(c) != std::u16string_view::npos) return false;
  // A device name stays one with an extension, and with blanks before it.
  std::u16string_view base = name.substr(0, name.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
  const UnicodeString upper = AsciiUpperCase(base);
  if (upper == u"CON" || upper == u"PRN" || upper == u"AUX" || upper == u"NUL") return false;
  const bool numbered = upper.size() == 4 && upper[3] >= u'1' && upper[3] <= u'9';
  return !(numbered && (upper.starts_with(u"COM") || upper.starts_with(u"LPT")));
}

namespace {

// Wine matches names by each character's simple upper case. Folding that
// (Unicode simple case folding) keeps every match Wine makes, the dotless i
// with I among them, and also joins the few capitals that upper-case apart
// (ẞ and ß, the Kelvin sign and K). Lengths in code units never change.
// ASCII folds to its lower case, without ICU's tables: most names are ASCII.
UChar32 FoldCharacter(UChar32 c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  return u_foldCase(u_toupper(c), U_FOLD_CASE_DEFAULT);
}

// Calls each(folded a, folded b) for the characters of a and b in step; false
// when the lengths differ.
template <class Each>
bool ForEachFoldedPair(std::u16string_view a, std::u16string_view b, Each each) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0, j = 0; i < a.size();) {
    UChar32 x = 0, y = 0;
    U16_NEXT(a.data(), i, a.size(), x);
    U16_NEXT(b.data(), j, b.size(), y);
    if (!each(FoldCharacter(x), FoldCharacter(y))) return false;
  }
  return true;
}

}  // namespace

UnicodeString FoldFileName(std::u16string_view name) {
  if (IsAscii(name)) return AsciiLowerCase(name);  // one loop over all units
  UnicodeString out(name);
  for (size_t i = 0; i < name.size();) {
    // Most names are ASCII: a unit below 0x80 is a whole character.
    if (name[i] < 0x80) {
      out[i] = char16_t(FoldCharacter(name[i]));
      ++i;
      continue;
    }
    const size_t start = i;
    UChar32 c = 0;
    U16_NEXT(name.data(), i, name.size(), c);
    size_t at = start;
    U16_APPEND_UNSAFE(out.data(), at, FoldCharacter(c));
  }
  return out;
}

bool SameFileName(std::u16string_view a, std::u16string_view b) {
  return ForEachFoldedPair(a, b, [](UChar32 x, UChar32 y) { return x == y; });
}

int CompareFileNames(std::u16string_view a, std::u16string_view b) {
  const int folded = FoldFileName(a).compare(FoldFileName(b));
  if (folded != 0) return folded < 0 ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace platform
