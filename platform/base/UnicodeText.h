#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Text types of the system: UTF-16 for the toolkit and the installer, 8-bit
// text (UTF-8) for host paths and byte-oriented formats.
using UnicodeString = std::u16string;
using WideString = std::u16string;
using AnsiString = std::string;

// Strict UTF-8 decoding: overlong forms, surrogates, values above U+10FFFF and
// truncated sequences throw EConvertError.
UnicodeString Utf8ToUtf16(std::string_view text);

// Like Utf8ToUtf16, but replaces each invalid sequence with U+FFFD.
UnicodeString Utf8ToUtf16Lenient(std::string_view text);

// A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

bool IsValidUtf8(std::string_view text);
bool IsAscii(std::string_view text);
bool IsAscii(std::u16string_view text);

// Windows-1250, the 8-bit code page of the maker's installations; every byte maps.
UnicodeString Cp1250ToUtf16(std::string_view text);

// Name comparisons of the system fold A-Z only; every other character is exact.
constexpr char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }
constexpr char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
UnicodeString AsciiUpperCase(std::u16string_view text);
UnicodeString AsciiLowerCase(std::u16string_view text);
bool SameText(std::u16string_view a, std::u16string_view b);
bool SameText(std::string_view a, std::string_view b);
// Negative, zero or positive, ordering by the A-Z folded code units.
int CompareText(std::u16string_view a, std::u16string_view b);

// Shorthand for ASCII literals in code that builds UTF-16 text.
UnicodeString FromAscii(std::string_view ascii);
// Adds ASCII (or Latin-1) bytes to text widened unit by unit, in place:
// append from a byte range would build a temporary string first.
void AppendWidened(UnicodeString& text, std::string_view bytes);

}  // namespace platform
