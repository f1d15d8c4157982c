/*
 * Turns drag-and-drop payloads into host data. ParseUriList splits a uri-list into lines, drops
 * blank and comment lines, and keeps only file URIs whose host is empty, localhost or this
 * machine's name, percent-decoded and converted from UTF-8. DecodeDroppedText trims trailing NULs
 * before the same lenient conversion.
 */
#include "platform/window/DropData.h"

#include <unistd.h>

#include <climits>
#include <string>

namespace platform {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A %XX that is not followed by two hex digits stays as it is.
std::string PercentDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Two characters must follow the '%': "%41" becomes 'A', while "%zz", or "%4" at the end, is
    // copied as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        decoded += char(high * 16 + low);
        i += 2;
        continue;
      }
    }
    decoded += text[i];
  }
  return decoded;
}

std::string LocalHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The buffer is zeroed and its last byte held back, so the name ends in a NUL even if
  // gethostname cuts it short.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// "file:///p", "file://localhost/p" and "file://<this host>/p" name the local path "/p".
std::optional<std::string> LocalPathOfUri(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.size() < scheme.size() || !SameText(uri.substr(0, scheme.size()), scheme)) return std::nullopt;
  std::string_view rest = uri.substr(scheme.size());
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && !SameText(host, "localhost") && host != LocalHostName()) return std::nullopt;
  std::string path = PercentDecode(rest.substr(slash));
  // A decoded %00 would cut the path short, so such a URI is left out.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace

std::vector<UnicodeString> ParseUriList(std::string_view uriList) {
  std::vector<UnicodeString> files;
  size_t start = 0;
  while (start < uriList.size()) {
    // CR and LF each end a line, so a CRLF pair leaves an empty line between them, which the empty
    // check skips.
    size_t end = uriList.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = uriList.size();
    std::string_view line = uriList.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\0')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (auto path = LocalPathOfUri(line)) files.push_back(Utf8ToUtf16Lenient(*path));
  }
  return files;
}

UnicodeString DecodeDroppedText(std::string_view bytes) {
  while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
  return Utf8ToUtf16Lenient(bytes);
}

}  // namespace platform
