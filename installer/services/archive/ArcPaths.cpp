/*
 * Vets archive entry names before they become paths below a destination, and renders them
 * printable for messages. CheckStoredName refuses rooted, drive-qualified and dot names outright,
 * then splits the rest into UTF-8 parts. PrintableName escapes control bytes after conversion.
 */
#include "installer/services/archive/ArcPaths.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/UnicodeText.h"

namespace installer::archive {

namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

TArcCheckedName Refused(std::string why) { return TArcCheckedName { {}, std::move(why) }; }

}  // namespace

TArcCheckedName CheckStoredName(std::u16string_view stored) {
  if (stored.empty()) return Refused("empty name");
  if (stored.find(u'\0') != std::u16string_view::npos) return Refused("name holds a NUL");
  if (IsSeparator(stored[0]))
    return Refused(stored.size() > 1 && IsSeparator(stored[1]) ? "network path" : "absolute path");
  if (stored.find(u':') != std::u16string_view::npos) return Refused("drive letter or ':' in name");

  TArcCheckedName checked;
  size_t start = 0;
  // The <= lets the part after the last separator be taken. For "a/b" (size 3) the loop takes "a",
  // then "b" from 2 with end at 3, and start becomes 4, which ends it.
  while (start <= stored.size()) {
    const auto end = std::find_if(stored.begin() + start, stored.end(), IsSeparator) - stored.begin();
    const std::u16string_view part = stored.substr(start, size_t(end) - start);
    if (part == u"." || part == u"..") return Refused("'" + platform::Utf16ToUtf8(part) + "' in path");
    // Empty parts from repeated or trailing separators are dropped, so "a//b/" yields a and b.
    if (!part.empty()) checked.parts.push_back(platform::Utf16ToUtf8(part));
    start = size_t(end) + 1;
  }
  if (checked.parts.empty()) return Refused("empty name");
  return checked;
}

std::string PrintableName(std::u16string_view stored) {
  std::string result;
  for (char c : platform::Utf16ToUtf8(stored)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      result += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      result += escaped;
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace installer::archive
