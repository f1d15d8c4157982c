#include "platform/machine/WindowsPath.h"

#include <unicode/uchar.h>

#include <algorithm>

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

std::optional<std::vector<UnicodeString>> ParseRelativeWindowsPath(std::u16string_view path) {
  auto parts = ParseWindowsPath(u"C:\\" + UnicodeString(path));
  if (!parts) return std::nullopt;
  return std::move(parts->names);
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

namespace {

// The characters no Windows name holds: control characters and < > : " | ? * \ /.
bool IsForbiddenInAName(char16_t c) {
  switch (c) {
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'|':
    case u'?':
    case u'*':
    case u'\\':
    case u'/': return true;
    default: return c < 0x20;
  }
}

// A device name stays one with an extension, and with blanks before it.
bool IsDeviceName(std::u16string_view name) {
  std::u16string_view base = name.substr(0, name.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
  if (base.size() != 3 && base.size() != 4) return false;
  const UnicodeString upper = AsciiUpperCase(base);
  if (upper == u"CON" || upper == u"PRN" || upper == u"AUX" || upper == u"NUL") return true;
  const bool numbered = upper.size() == 4 && upper[3] >= u'1' && upper[3] <= u'9';
  return numbered && (upper.starts_with(u"COM") || upper.starts_with(u"LPT"));
}

}  // namespace

bool IsWindowsFileName(std::u16string_view name) {
  if (name.empty() || std::any_of(name.begin(), name.end(), IsForbiddenInAName)) return false;
  // Windows drops a trailing dot or blank, so such a name opens another entry.
  if (name.back() == u'.' || name.back() == u' ') return false;
  return !IsDeviceName(name);
}

bool IsValidWindowsPath(std::u16string_view path) {
  const auto parts = ParseWindowsPath(path);
  return path.size() >= 3 && parts && AreWindowsFileNames(parts->names);
}

bool AreWindowsFileNames(const std::vector<UnicodeString>& names) {
  return std::all_of(names.begin(), names.end(), [](const UnicodeString& name) { return IsWindowsFileName(name); });
}

namespace {

// Wine matches names unit by unit, each by its simple upper case, but only
// where lowering that capital gives the unit back: final sigma, dotless i,
// the long s, micro sign, the Greek symbol forms and title-case digraphs keep
// their own form, and a capital whose lower case is another letter's (the
// Kelvin, Ohm and Angstrom signs, capital sharp s) is matched only by itself.
// A surrogate has no case of its own, so the letters beyond the first plane
// stay as they are.
char16_t FoldUnit(char16_t unit) {
  if (unit < 0x80) return AsciiUpper(unit);
  const UChar32 upper = u_toupper(unit);
  return u_tolower(upper) == unit ? char16_t(upper) : unit;
}

}  // namespace

UnicodeString FoldFileName(std::u16string_view name) {
  UnicodeString out(name);
  for (char16_t& unit : out) unit = FoldUnit(unit);
  return out;
}

bool SameFileName(std::u16string_view a, std::u16string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return x == y || FoldUnit(x) == FoldUnit(y); });
}

int CompareFileNames(std::u16string_view a, std::u16string_view b) {
  const int folded = FoldFileName(a).compare(FoldFileName(b));
  return folded < 0 ? -1 : folded > 0 ? 1 : 0;
}

}  // namespace platform
