/*
 * Converts text between UTF-8, UTF-16 and Windows-1250, and compares names with A-Z folding.
 * Utf8ToUtf16, its lenient form and IsValidUtf8 all decode through DecodeUtf8, so they accept and
 * reject the same sequences. Decode differs only in whether a bad sequence throws or becomes
 * U+FFFD. Utf16ToUtf8 encodes the other way and pairs surrogates. Both converters copy a leading
 * ASCII run in one step before the per-character loop.
 */
#include "platform/base/UnicodeText.h"

#include <algorithm>
#include <array>

#include "platform/base/Exceptions.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point starting at text[i]; returns false for an invalid
// sequence and leaves `length` at the number of bytes to skip.
bool DecodeUtf8(std::string_view text, size_t i, char32_t& codePoint, size_t& length) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = byte(0);
  // A bad lead byte skips only itself, so decoding resumes at the next byte.
  length = 1;
  if (lead < 0x80) {
    codePoint = lead;
    return true;
  }
  size_t need = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    need = 1, minimum = 0x80, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    need = 2, minimum = 0x800, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    need = 3, minimum = 0x10000, codePoint = lead & 0x07;
  } else {
    return false;
  }
  for (size_t k = 1; k <= need; ++k) {
    // The size test comes before byte(k), so a sequence cut off at the end fails rather than
    // reading past it. Setting length to k makes the offending byte start the next attempt. With
    // E2 82 41, length is 2, and 41 then decodes as 'A'.
    if (i + k >= text.size() || (byte(k) & 0xC0) != 0x80) {
      length = k;
      return false;
    }
    codePoint = (codePoint << 6) | (byte(k) & 0x3F);
  }
  length = need + 1;
  // Overlong forms fail here. C0 80 yields 0, below its minimum of 0x80, and is skipped as one
  // 2-byte sequence.
  if (codePoint < minimum || codePoint > 0x10FFFF) return false;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
  return true;
}

void AppendUtf16(UnicodeString& out, char32_t codePoint) {
  if (codePoint < 0x10000) {
    out.push_back(static_cast<char16_t>(codePoint));
  } else {
    // Code points above U+FFFF become a surrogate pair. U+1F600 minus 0x10000 is 0xF600, giving
    // 0xD800+0x3D = D83D and 0xDC00+0x200 = DE00.
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
  }
}

UnicodeString Decode(std::string_view text, bool strict) {
  // The ASCII run at the start, often the whole text (a file name), maps
  // byte for code unit and is copied in one go.
  const size_t ascii =
      size_t(std::find_if(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; }) - text.begin());
  UnicodeString out(text.begin(), text.begin() + ascii);
  // Each input byte yields at most one UTF-16 unit (a 4-byte sequence gives two), so the output
  // never outgrows this reservation.
  out.reserve(text.size());
  for (size_t i = ascii; i < text.size();) {
    char32_t codePoint = 0;
    size_t length = 0;
    if (!DecodeUtf8(text, i, codePoint, length)) {
      // The reported offset is where the failing sequence starts. In lenient mode, each skipped
      // sequence becomes one U+FFFD.
      if (strict) throw EConvertError("Invalid UTF-8 text at byte " + std::to_string(i));
      codePoint = kReplacement;
    }
    AppendUtf16(out, codePoint);
    i += length;
  }
  return out;
}

// Windows-1250 bytes 0x80..0xFF; 0x81, 0x83, 0x88, 0x90 and 0x98 are undefined
// there and map to the C1 control of the same value, as Windows does.
constexpr std::array<char16_t, 128> kCp1250High = {
  0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
  0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
  0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
  0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
  0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
  0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
  0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
  0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
  0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
  0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

}  // namespace

UnicodeString Utf8ToUtf16(std::string_view text) { return Decode(text, true); }

UnicodeString Utf8ToUtf16Lenient(std::string_view text) { return Decode(text, false); }

std::string Utf16ToUtf8(std::u16string_view text) {
  // The ASCII run at the start, most often the whole text (a name, a
  // number), maps unit for byte and is narrowed in one go.
  const size_t ascii =
      size_t(std::find_if(text.begin(), text.end(), [](char16_t c) { return c >= 0x80; }) - text.begin());
  std::string out(text.begin(), text.begin() + ascii);
  if (ascii == text.size()) return out;
  // This is a starting size only: a unit can take up to three bytes, so the string may still grow.
  out.reserve(text.size());
  for (size_t i = ascii; i < text.size(); ++i) {
    char32_t c = text[i];
    // Only a high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10)
    // + 0x200 = 0x1F600, and the low unit is consumed.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  // Names and paths in streams are ASCII: no sequence to decode.
  if (IsAscii(text)) return true;
  for (size_t i = 0; i < text.size();) {
    char32_t codePoint = 0;
    size_t length = 0;
    if (!DecodeUtf8(text, i, codePoint, length)) return false;
    i += length;
  }
  return true;
}

// The units are OR-ed together without an early exit, which the compiler
// does many at a time: most text asked about is ASCII and read to its end.
bool IsAscii(std::string_view text) {
  unsigned char bits = 0;
  for (char c : text) bits |= static_cast<unsigned char>(c);
  // The OR has its top bit set exactly when some byte does.
  return bits < 0x80;
}

bool IsAscii(std::u16string_view text) {
  char16_t bits = 0;
  for (char16_t c : text) bits |= c;
  // Any unit from 0x80 up, surrogates included, sets bits at or above 0x80, so the result is
  // false.
  return bits < 0x80;
}

UnicodeString Cp1250ToUtf16(std::string_view text) {
  UnicodeString out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The output has exactly one unit per input byte; bytes below 0x80 are widened unchanged.
    out.push_back(byte < 0x80 ? char16_t(byte) : kCp1250High[byte - 0x80]);
  }
  return out;
}

UnicodeString AsciiUpperCase(std::u16string_view text) {
  UnicodeString out(text);
  for (char16_t& c : out) c = AsciiUpper(c);
  return out;
}

UnicodeString AsciiLowerCase(std::u16string_view text) {
  UnicodeString out(text);
  for (char16_t& c : out) c = AsciiLower(c);
  return out;
}

bool SameText(std::u16string_view a, std::u16string_view b) {
  // Texts of different lengths never match, even when they differ only in case.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(static_cast<unsigned char>(a[i])) != AsciiUpper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

int CompareText(std::u16string_view a, std::u16string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    // The first folded difference decides: "abc" against "ABD" gives 'C' minus 'D' = -1. When one
    // text is a prefix of the other, the shorter one sorts first.
    const int difference = int(AsciiUpper(a[i])) - int(AsciiUpper(b[i]));
    if (difference != 0) return difference;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

UnicodeString FromAscii(std::string_view ascii) { return UnicodeString(ascii.begin(), ascii.end()); }

void AppendWidened(UnicodeString& text, std::string_view bytes) {
  const size_t at = text.size();
  // The text is grown once and the bytes are written straight into the new tail. Going through
  // unsigned char maps byte 0xE9 to U+00E9.
  text.resize(at + bytes.size());
  std::transform(bytes.begin(), bytes.end(), text.begin() + std::ptrdiff_t(at),
                 [](char c) { return char16_t(static_cast<unsigned char>(c)); });
}

}  // namespace platform
