#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/UnicodeText.h"

namespace platform {

// What another program drags over a window: a list of files or a text.
struct DropData {
  std::vector<UnicodeString> files;  // host paths, in the order of the source's list
  std::optional<UnicodeString> text;

  bool Empty() const { return files.empty() && !text; }
};

// The local file paths of a text/uri-list (RFC 2483): one URI a line, lines
// beginning with '#' are comments, %XX escapes decoded. URIs that name no file
// of this machine are left out.
std::vector<UnicodeString> ParseUriList(std::string_view uriList);

// Dropped text is read by its length: bytes decoded as UTF-8 (invalid sequences
// replaced), trailing NULs that some sources count in are cut off.
UnicodeString DecodeDroppedText(std::string_view bytes);

}  // namespace platform
