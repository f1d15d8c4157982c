#include "scene/drawing/TvgTextLayouts.h"

#include <cmath>
#include <functional>

#include "platform/base/UnicodeText.h"
#include "scene/drawing/TvgFontLibrary.h"

namespace scene {

namespace {

// Larger texts would only make Cairo rasterise enormous glyphs.
constexpr float kMaxFontSize = 4096;
constexpr double kMaxTextCoordinate = 1e7;

bool IsPlaceable(float value) { return std::isfinite(value) && std::fabs(value) < kMaxTextCoordinate; }

PangoAlignment ToPango(TvgTextAlign align) {
  switch (align) {
    case vgTextAlignNear: return PANGO_ALIGN_LEFT;
    case vgTextAlignFar: return PANGO_ALIGN_RIGHT;
    default: return PANGO_ALIGN_CENTER;
  }
}

// Where a block of the given extent starts in [start, end) for an alignment.
double AlignedStart(double start, double end, double extent, TvgTextAlign align) {
  switch (align) {
    case vgTextAlignNear: return start;
    case vgTextAlignFar: return end - extent;
    default: return start + (end - start - extent) / 2;
  }
}

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// A Windows path starts at i: a drive letter, a colon and a backslash, not
// inside a word.
bool PathStartsAt(std::u16string_view text, size_t i) {
  return i + 2 < text.size() && IsAsciiLetter(text[i]) && text[i + 1] == u':' && text[i + 2] == u'\\' &&
         (i == 0 || !(IsAsciiLetter(text[i - 1]) || (text[i - 1] >= u'0' && text[i - 1] <= u'9')));
}

// Where the path starting at `start` ends: its folders run to the last
// backslash before a character no path holds, its last name to the next blank.
size_t PathEnd(std::u16string_view text, size_t start) {
  size_t lastBackslash = start + 2;
  for (size_t i = start + 3; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\n' || c == u':' || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*') break;
    if (c == u'\\') lastBackslash = i;
  }
  size_t end = lastBackslash + 1;
  while (end < text.size() && text[end] != u' ' && text[end] != u'\n' && text[end] != u'\t') ++end;
  return end;
}

// Forbids line breaks inside [start, end) of the laid-out bytes.
void KeepWhole(PangoAttrList*& attributes, size_t start, size_t end) {
  if (end <= start) return;
  if (!attributes) attributes = pango_attr_list_new();
  PangoAttribute* whole = pango_attr_allow_breaks_new(FALSE);
  whole->start_index = guint(start);
  whole->end_index = guint(end);
  pango_attr_list_insert(attributes, whole);
}

// The text to lay out as UTF-8. A path in it breaks only after a backslash:
// the parts between are kept whole, and each backslash is followed by a zero
// width space, a break that the line-breaking rules would not offer before a
// letter. `attributes` gets the parts; it stays null for a text without a path.
std::string TextBreakingPathsAtBackslashes(std::u16string_view text, PangoAttrList*& attributes) {
  std::string laidOut;
  size_t copied = 0;
  for (size_t start = 0; start < text.size(); ++start) {
    if (!PathStartsAt(text, start)) continue;
    const size_t end = PathEnd(text, start);
    laidOut += platform::Utf16ToUtf8(text.substr(copied, start - copied));
    size_t part = laidOut.size();
    size_t from = start;
    for (size_t i = start; i < end; ++i) {
      if (text[i] != u'\\') continue;
      laidOut += platform::Utf16ToUtf8(text.substr(from, i + 1 - from)) + "\u200B";
      KeepWhole(attributes, part, laidOut.size());
      part = laidOut.size();
      from = i + 1;
    }
    laidOut += platform::Utf16ToUtf8(text.substr(from, end - from));
    KeepWhole(attributes, part, laidOut.size());
    copied = end;
    start = end - 1;
  }
  return laidOut + platform::Utf16ToUtf8(text.substr(copied));
}

}  // namespace

size_t TvgTextLayouts::KeyHash::operator()(const Key& key) const {
  size_t h = std::hash<std::u16string>()(key.Text);
  auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
  mix(std::hash<std::string>()(key.Family));
  mix(std::hash<float>()(key.Size));
  mix(size_t(key.Style) | size_t(key.Align) << 8);
  mix(std::hash<int>()(key.WrapWidth));
  return h;
}

TvgTextLayouts::~TvgTextLayouts() { Clear(); }

void TvgTextLayouts::Clear() {
  for (auto& [key, entry] : m_entries) g_object_unref(entry.Layout);
  m_entries.clear();
  m_ages.clear();
}

PangoLayout* TvgTextLayouts::LayoutFor(Key key) {
  uint64_t fontGeneration = TvgFontLibrary::Instance().GetGeneration();
  if (fontGeneration != m_fontGeneration) {
    Clear();
    m_fontGeneration = fontGeneration;
  }
  if (auto found = m_entries.find(key); found != m_entries.end()) {
    m_ages.splice(m_ages.begin(), m_ages, found->second.Age);
    return found->second.Layout;
  }
  if (m_entries.size() >= kCapacity) {
    auto oldest = m_entries.find(m_ages.back());
    g_object_unref(oldest->second.Layout);
    m_entries.erase(oldest);
    m_ages.pop_back();
  }
  PangoLayout* layout = pango_layout_new(TvgFontLibrary::Instance().Context());
  PangoAttrList* attributes = nullptr;
  // Only wrapped lines break: a line of its own keeps the text as it is.
  const std::string utf8 =
      key.WrapWidth >= 0 ? TextBreakingPathsAtBackslashes(key.Text, attributes) : platform::Utf16ToUtf8(key.Text);
  pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
  TvgTextFont font { key.Family, key.Size, key.Style };
  PangoFontDescription* description = TvgFontLibrary::Instance().Describe(font);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  if (key.Style == vgFontUnderline || key.Style == vgFontStrikeout) {
    if (!attributes) attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, key.Style == vgFontUnderline ? pango_attr_underline_new(PANGO_UNDERLINE_SINGLE)
                                                                    : pango_attr_strikethrough_new(TRUE));
  }
  if (attributes) {
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
  pango_layout_set_width(layout, key.WrapWidth);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, ToPango(key.Align));
  m_ages.push_front(key);
  m_entries.emplace(std::move(key), Entry { layout, m_ages.begin() });
  return layout;
}

std::optional<TvgPlacedText> TvgTextLayouts::Place(const TvgRect& rect, std::u16string_view text,
                                                   const TvgTextFont& font, bool wordWrap, TvgTextAlign horizontal,
                                                   TvgTextAlign vertical) {
  if (!(font.Size > 0) || font.Size > kMaxFontSize || !IsPlaceable(rect.Left) || !IsPlaceable(rect.Top) ||
      !IsPlaceable(rect.Right) || !IsPlaceable(rect.Bottom))
    return std::nullopt;
  float width = rect.Right - rect.Left;
  int wrapWidth = -1;
  if (wordWrap) wrapWidth = width > 0 ? int(std::lround(double(width) * PANGO_SCALE)) : 0;
  PangoLayout* layout =
      LayoutFor(Key { std::u16string(text), font.Family, font.Size, font.Style, wrapWidth, horizontal });

  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  double x = double(logical.x) / PANGO_SCALE, y = double(logical.y) / PANGO_SCALE;
  double w = double(logical.width) / PANGO_SCALE, h = double(logical.height) / PANGO_SCALE;
  TvgPlacedText placed;
  placed.Layout = layout;
  // Unwrapped text is aligned within the rectangle as one block; wrapped lines
  // are aligned by Pango within the width.
  double left = wordWrap ? rect.Left + x : AlignedStart(rect.Left, rect.Right, w, horizontal);
  double top = AlignedStart(rect.Top, rect.Bottom, h, vertical);
  placed.X = left - x;
  placed.Y = top - y;
  placed.Bounds = TvgRect { float(left), float(top), float(left + w), float(top + h) };
  return placed;
}

}  // namespace scene
