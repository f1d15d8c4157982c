#include "platform/machine/WindowsPath.h"

namespace platform {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

std::u16string_view WithoutLongPathPrefix(std::u16string_view path) {
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
      (path[2] == u'?' || path[2] == u'.') && IsSeparator(path[3]))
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

char16_t FoldFileNameChar(char16_t c) {
  if (c < 0x80) return AsciiUpper(c);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 0x20);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs upper and lower case as even/odd, except in the
    // runs 0x139..0x148 and 0x179..0x17E where upper case is odd.
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpper) return (c & 1) == 0 ? char16_t(c - 1) : c;
    return (c & 1) == 1 ? char16_t(c - 1) : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return char16_t(c - 0x20);
  if (c >= 0x430 && c <= 0x44F) return char16_t(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return char16_t(c - 0x50);
  if (c >= 0x490 && c <= 0x4BF) return (c & 1) == 1 ? char16_t(c - 1) : c;
  return c;
}

UnicodeString FoldFileName(std::u16string_view name) {
  UnicodeString out(name);
  for (char16_t& c : out) c = FoldFileNameChar(c);
  return out;
}

bool SameFileName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldFileNameChar(a[i]) != FoldFileNameChar(b[i])) return false;
  return true;
}

int CompareFileNames(std::u16string_view a, std::u16string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const int difference = int(FoldFileNameChar(a[i])) - int(FoldFileNameChar(b[i]));
    if (difference != 0) return difference;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace platform
