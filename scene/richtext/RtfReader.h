#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

#include "scene/richtext/RichDocument.h"

namespace scene {

// Why an RTF document was refused.
class TRtfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads an RTF document into styled paragraphs: bold, italic, underline,
// font size, alignment, paragraph spacing, indents and keep-with-next; \uN (with \ucN),
// \'hh in the code page of \ansicpg, and the symbol escapes. Destinations
// that hold no body text (font, colour and style tables, document info,
// pictures, headers, footers, every \* group) are skipped. Throws TRtfError
// for what is not RTF or is damaged: no {\rtf header, unbalanced groups,
// nesting deeper than kMaxRtfDepth, or more than kMaxRtfBytes.
TRichDocument ReadRtf(std::span<const uint8_t> rtf);

inline constexpr int kMaxRtfDepth = 100;
inline constexpr size_t kMaxRtfBytes = 8u << 20;

// The bytes as plain text (UTF-8, invalid sequences replaced), one
// paragraph a line: how a document that ReadRtf refuses is still shown.
TRichDocument PlainTextDocument(std::span<const uint8_t> bytes);

// ReadRtf, or PlainTextDocument of the same bytes when it refuses them.
TRichDocument ReadRtfOrPlainText(std::span<const uint8_t> bytes);

}  // namespace scene
