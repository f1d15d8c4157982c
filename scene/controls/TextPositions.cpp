#include "scene/controls/TextPositions.h"

#include <algorithm>

namespace scene {

namespace {

bool IsControlCharacter(char16_t c) { return c < 32 || c == 127; }

}  // namespace

bool SplitsPair(std::u16string_view text, int position) {
  return position > 0 && size_t(position) < text.size() && IsHighSurrogate(text[size_t(position) - 1]) &&
         IsLowSurrogate(text[size_t(position)]);
}

int UnitsAfter(std::u16string_view text, int position) {
  if (position < 0 || size_t(position) >= text.size()) return 0;
  return SplitsPair(text, position + 1) ? 2 : 1;
}

int UnitsBefore(std::u16string_view text, int position) {
  if (position <= 0 || size_t(position) > text.size()) return 0;
  return SplitsPair(text, position - 1) ? 2 : 1;
}

// Scans the units after position up to, not including, the last one; stops
// at the first non-space that follows a space after a word was seen. When the
// scan runs out it ends past a last non-space, so the start of a final
// one-letter word and the end of the text are both reached.
int NextWordStart(std::u16string_view text, int position) {
  const int length = int(text.size());
  if (position >= length - 1) return std::min(position + 1, length);
  bool wordSeen = false;
  bool spaceAfterWord = false;
  int i = std::max(position, 0);
  for (; i < length - 1; ++i) {
    if (text[size_t(i)] == u' ') {
      spaceAfterWord = wordSeen;
    } else {
      if (spaceAfterWord) return i;
      wordSeen = true;
    }
  }
  return text[size_t(i) - 1] != u' ' ? i + 1 : i;
}

int PreviousWordStart(std::u16string_view text, int position) {
  int i = std::min(position, int(text.size()));
  while (i > 0 && text[size_t(i) - 1] == u' ') --i;
  while (i > 0 && text[size_t(i) - 1] != u' ') --i;
  return i;
}

UnicodeString CleanPastedText(std::u16string_view text, std::u16string_view filter, size_t maxUnits) {
  UnicodeString clean;
  const auto allowed = [&](char16_t c) { return filter.empty() || filter.find(c) != std::u16string_view::npos; };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      if (clean.size() + 2 > maxUnits) break;
      if (allowed(c) && allowed(text[i + 1])) clean.append(text.substr(i, 2));
      ++i;
      continue;
    }
    if (IsControlCharacter(c) || IsHighSurrogate(c) || IsLowSurrogate(c) || !allowed(c)) continue;
    if (clean.size() + 1 > maxUnits) break;
    clean.push_back(c);
  }
  return clean;
}

std::u16string_view TSurrogateJoiner::Feed(char16_t unit) {
  if (IsHighSurrogate(unit)) {
    m_high = unit;
    return {};
  }
  const char16_t high = m_high;
  m_high = 0;
  if (!IsLowSurrogate(unit)) {
    m_units[0] = unit;
    return { m_units, 1 };
  }
  if (high == 0) return {};
  m_units[0] = high;
  m_units[1] = unit;
  return { m_units, 2 };
}

UnicodeString ReplaceLoneSurrogates(std::u16string_view text) {
  UnicodeString clean(text);
  for (size_t i = 0; i < clean.size(); ++i) {
    if (IsHighSurrogate(clean[i]) && i + 1 < clean.size() && IsLowSurrogate(clean[i + 1])) ++i;
    else if (IsHighSurrogate(clean[i]) || IsLowSurrogate(clean[i])) clean[i] = u'\uFFFD';
  }
  return clean;
}

UnicodeString CleanMemoText(std::u16string_view text, size_t maxUnits, bool& cut) {
  text = text.substr(0, std::min(text.find(u'\0'), text.size()));
  UnicodeString clean;
  cut = false;
  const auto add = [&](std::u16string_view piece) {
    if (clean.size() + piece.size() > maxUnits) return cut = true, false;
    clean.append(piece);
    return true;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    bool added = true;
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      added = add(u"\r\n");
    } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      added = add(text.substr(i, 2));
      ++i;
    } else {
      const char16_t one = IsHighSurrogate(c) || IsLowSurrogate(c) ? u'\uFFFD' : c;
      added = add(std::u16string_view(&one, 1));
    }
    if (!added) break;
  }
  return clean;
}

}  // namespace scene
