#pragma once

#include <pango/pangocairo.h>

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "scene/core/Geometry.h"
#include "scene/drawing/DrawingTypes.h"
#include "scene/drawing/TvgFontLibrary.h"

namespace scene {

// A text laid out in a rectangle: the layout to draw at (X, Y) and the bounds
// of its logical extents (trailing blanks included).
struct TvgPlacedText {
  PangoLayout* Layout { nullptr };
  double X { 0 };
  double Y { 0 };
  TvgRect Bounds;
};

// Pango layouts of texts, kept between frames: a scene redraws the same
// labels with the same fonts over and over.
class TvgTextLayouts {
 public:
  TvgTextLayouts() = default;
  TvgTextLayouts(const TvgTextLayouts&) = delete;
  TvgTextLayouts& operator=(const TvgTextLayouts&) = delete;
  ~TvgTextLayouts();

  // Without word wrap the text runs on one line from a zero-width box placed
  // by the horizontal alignment; with it, lines break within the rectangle's
  // width. Nothing (no value) for a size or rectangle that is not a finite,
  // drawable value. The layout belongs to the cache and lives until the next call.
  std::optional<TvgPlacedText> Place(const TvgRect& rect, std::u16string_view text, const TvgTextFont& font,
                                     bool wordWrap, TvgTextAlign horizontal, TvgTextAlign vertical);

  size_t CachedCount() const { return m_entries.size(); }

 private:
  struct Key {
    std::u16string Text;
    std::string Family;
    float Size;
    TvgFontStyle Style;
    int WrapWidth;  // Pango units, -1 for none
    TvgTextAlign Align;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  struct Entry {
    PangoLayout* Layout;
    std::list<Key>::iterator Age;
  };

  PangoLayout* LayoutFor(Key key);
  void Clear();

  static constexpr size_t kCapacity = 1024;
  std::unordered_map<Key, Entry, KeyHash> m_entries;
  std::list<Key> m_ages;  // most recently used first
  uint64_t m_fontGeneration { 0 };
};

}  // namespace scene
