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

UnicodeString CleanPastedText(std::u16string_view text, std::u16string_view filter) {
  UnicodeString clean;
  const auto allowed = [&](char16_t c) { return filter.empty() || filter.find(c) != std::u16string_view::npos; };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      if (allowed(c) && allowed(text[i + 1])) clean.append(text.substr(i, 2));
      ++i;
      continue;
    }
    if (IsControlCharacter(c) || IsHighSurrogate(c) || IsLowSurrogate(c) || !allowed(c)) continue;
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

// Runs of units that stay as they are are copied whole: a pasted text may
// be megabytes long.
UnicodeString CleanMemoText(std::u16string_view text) {
  text = text.substr(0, std::min(text.find(u'\0'), text.size()));
  UnicodeString clean;
  clean.reserve(text.size());
  size_t run = 0;
  const auto replace = [&](size_t i, std::u16string_view by) {
    clean.append(text.substr(run, i - run));
    clean.append(by);
    run = i + 1;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool pairFollows = i + 1 < text.size() && (c == u'\r' ? text[i + 1] == u'\n' : IsLowSurrogate(text[i + 1]));
    if (c == u'\r' && pairFollows) ++i;
    else if (c == u'\r' || c == u'\n') replace(i, u"\r\n");
    else if (IsHighSurrogate(c) && pairFollows) ++i;
    else if (IsHighSurrogate(c) || IsLowSurrogate(c)) replace(i, u"\uFFFD");
  }
  clean.append(text.substr(run));
  return clean;
}

}  // namespace scene
