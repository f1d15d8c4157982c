#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/UnicodeText.h"

namespace scene {

using platform::UnicodeString;

// Pixels are 32-bit words. The caller guarantees the buffers; counts of 0 or
// less do nothing.
void MoveLongword(const uint32_t* source, uint32_t* target, int count);
void FillLongword(uint32_t* target, int count, uint32_t value);
// Sets the alpha byte (bits 24-31) of each word.
void FillAlpha(uint32_t* target, int count, uint8_t alpha);
// Fills [x1, x2) x [y1, y2) of a width x height buffer, clipped to the buffer;
// an empty or inverted rectangle fills nothing.
void FillLongwordRect(uint32_t* target, int width, int height, int x1, int y1, int x2, int y2, uint32_t value);
// Reverses the order of count UTF-16 units in place.
void ReverseBytes(char16_t* units, int count);

float MaxFloat(float a, float b);
float MinFloat(float a, float b);
// Opaque, with red, green and blue drawn uniformly from 0 .. 0xFFFFFE.
uint32_t RandomColor();
// Four upper-case hexadecimal digits per UTF-16 unit: "AB" gives "00410042".
UnicodeString strToNumber(std::u16string_view text);

// Takes characters from the front of text up to a stop character (which stays)
// or a separator (which is removed); both the token and the rest are trimmed of
// the characters up to U+0020.
std::string GetToken(std::string& text, std::string_view separators, std::string_view stop);
UnicodeString WideGetToken(UnicodeString& text, std::u16string_view separators, std::u16string_view stop);
// Reads from the 1-based position without changing text: the characters before
// the first separator or stop character; position then moves past the separators
// that follow (not past a stop character). No trimming.
std::string vgGetToken(int& position, std::string_view text, std::string_view separators, std::string_view stop);
UnicodeString vgWideGetToken(int& position, std::u16string_view text, std::u16string_view separators,
                             std::u16string_view stop);
// 8-bit text: UTF-8 when it is valid (a byte-order mark is skipped), else
// Windows-1250, the code page of the maker's installations.
UnicodeString DecodeEightBitText(std::string_view bytes);
// "object Button1: TvgButton" gives "object TvgButton".
std::string ClearResObjectName(std::string_view line);

// Plain substring searches, no XML parsing.
UnicodeString GetXmlStr(std::u16string_view xml, std::u16string_view tag);
UnicodeString GetAttrStr(std::u16string_view text, std::u16string_view attribute);
void SetAttrStr(UnicodeString& text, std::u16string_view attribute, std::u16string_view value);

// The running program: host paths of the executable.
UnicodeString ExeName();
UnicodeString ExePath();
UnicodeString ExeFileName();
UnicodeString ExeNameWithOutExt();
UnicodeString FileNameWithOutExt(std::u16string_view name);
// Whether the file has no write permission; a missing file answers for the program's own file.
bool IsFileReadOnly(std::u16string_view name);
// The system always offers what the newer platforms offer.
bool IsWin2kUp();

}  // namespace scene
