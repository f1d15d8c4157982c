#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Streams.h"

namespace scene {

// Where each token of a text form landed in the binary it became: pairs of
// (binary offset, text line), ascending, so errors found in the binary can be
// reported at their line.
class TLineMap {
 public:
  void Add(int64_t offset, int line);
  // The line of the token that produced the byte at offset; 0 when unknown.
  int LineAt(int64_t offset) const;

 private:
  std::vector<std::pair<int64_t, int>> m_entries;
};

// The binary component stream at input's position becomes its text form:
// CR LF lines, two spaces per nesting level, a UTF-8 byte-order mark in front
// when a name or identifier needs non-ASCII bytes. Throws
// EComponentStreamError on a corrupt stream; output is then incomplete.
void ObjectBinaryToText(platform::TStream& input, platform::TStream& output);

// The text form at input's position (UTF-8, see IsUtf8ComponentText, else
// 8-bit Windows-1250) becomes the binary stream. Throws EComponentStreamError with
// the line of the offending token. A memory stream's text is read where it
// lies; any other stream's a piece at a time, so it is never held whole.
void ObjectTextToBinary(platform::TStream& input, platform::TStream& output, TLineMap* lineMap = nullptr);

// Whether a text form's bytes are UTF-8: after a byte-order mark, or when
// they are valid UTF-8 without one (the text files written on this system);
// other bytes are the 8-bit code page of older files.
bool IsUtf8ComponentText(std::string_view text);

// The line of the text form at input's position whose token became the byte
// at offset of its binary form; 0 when unknown. Converts the text again: only
// an error asks, so a conversion need not keep a map of its lines.
int TextLineOfBinaryOffset(platform::TStream& input, int64_t offset);

// Whether the bytes at the stream's position start with the binary signature.
bool IsBinaryComponentStream(platform::TStream& stream);

}  // namespace scene
