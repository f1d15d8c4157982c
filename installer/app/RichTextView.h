#pragma once

#include <cstdint>
#include <span>

#include "platform/UnicodeText.h"

namespace scene {
class TvgText;
}

namespace installer {

// The text of an RTF document as plain paragraphs: groups of destinations
// (font and colour tables, pictures) are left out, \par and \line end lines,
// \'hh takes a byte of the code page 1250/1251/1252 named by \ansicpg, \uN a
// UTF-16 unit.
platform::UnicodeString RtfToPlainText(std::span<const uint8_t> rtf);

// The licence view of the wizard: shows the document's text in a text object.
void ShowRichText(scene::TvgText& view, std::span<const uint8_t> rtf);

}  // namespace installer
