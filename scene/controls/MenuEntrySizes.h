#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scene/controls/MemoWidthBound.h"
#include "scene/core/TWeakRef.h"
#include "scene/drawing/TvgFont.h"

namespace scene {

class TvgCanvas;
class TvgMenuItem;

// What a menu level needs to know of the entries of one item before it makes
// a row: an upper bound of the widest caption and of the widest shortcut, and
// how many rows of each kind it holds.
struct TMenuLevelSizes {
  float CaptionWidth { 0 };
  float ShortCutWidth { 0 };
  int Items { 0 };       // shown entries that are no separator
  int Separators { 0 };  // shown separators
};

// Widths in whole pixels, each with how many entries have it: the widest is
// known at once as entries come and go.
class TWidthTally {
 public:
  void Count(uint16_t width, int sign);
  uint16_t Widest() const { return m_counts.empty() ? 0 : m_counts.back().first; }

 private:
  std::vector<std::pair<uint16_t, uint32_t>> m_counts;  // by width
};

// The sizes and access keys of the entries of one long item, kept up to date
// by the item as entries join, change and leave, so that opening its level
// reads them instead of visiting every entry.
class TMenuEntryTally {
 public:
  // Counts an entry in (sign 1) or out (-1) of the sizes, as it stands.
  void Count(const TvgMenuItem& entry, int sign);
  // An entry appended to the item, or the one at index taken out.
  void Joined(const TvgMenuItem& entry);
  void Left(size_t index, const TvgMenuItem& entry);
  // An entry whose caption changed: its key is looked up again when asked.
  void Renamed(const TvgMenuItem& entry);

  TMenuLevelSizes Sizes() const;
  // Shown entries not measured yet (they joined outside any menu).
  int Unmeasured() const { return m_unmeasured; }
  // The letter of each of `entries` (the item's), by index.
  const std::vector<char16_t>& AccessKeys(const std::vector<TWeakRef<TvgMenuItem>>& entries);

 private:
  static constexpr size_t kRenamedApart = 64;

  int m_items { 0 };
  int m_separators { 0 };
  int m_unmeasured { 0 };
  TWidthTally m_captions;
  TWidthTally m_shortCuts;
  std::vector<char16_t> m_keys;
  // Compared by address only: one may be gone since.
  std::vector<const TvgMenuItem*> m_renamed;
};

// Measures the entries of a menu in the font of a menu row, and works out a
// level's sizes: from the tally its item keeps when the entries are many,
// else by one pass over them (no more than a screenful or so). Each entry
// keeps its own bounds, measured when it joins a menu or changes, so opening
// a level measures nothing already known.
//
// A caption is bounded as the memo bounds a line; where that bound does not
// hold (scripts shaped with their neighbours, marks, characters of other
// faces) by the sum of its characters' widths, each measured alone in the
// face that draws it, with a margin for what shaping may add.
class TMenuEntrySizes {
 public:
  using TSizes = TMenuLevelSizes;
  // An item with this many entries keeps a tally of them.
  static constexpr int kKeptFrom = 32;

  TMenuEntrySizes();
  ~TMenuEntrySizes();

  // The sizes of item's shown entries.
  TSizes Of(TvgMenuItem& item);
  // The letter that chooses each entry of item, by index (0 for none): a
  // letter is looked up here, not in the items spread over the heap.
  const std::vector<char16_t>& AccessKeys(TvgMenuItem& item);
  // Gives an entry the bounds of its caption and shortcut, unless it has them.
  void Measure(TvgMenuItem& entry);
  // An upper bound of the width of a text in that font.
  float WidthBound(std::u16string_view text);
  // How many texts were measured, and entries visited to work out a level's
  // sizes, so far: for a test to see the work done.
  int Measurements() const { return m_measurements; }
  int EntriesVisited() const { return m_entriesVisited; }

 private:
  void MeasureUnmeasured(TvgMenuItem& item, TMenuEntryTally& tally);
  float Measured(std::u16string_view text);
  float LooseBound(std::u16string_view text);

  TvgFont m_font;
  std::unique_ptr<TvgCanvas> m_canvas;
  TMemoWidthBound m_bound;
  TMemoWidthBound::TFont m_boundFont;
  // The width of each character the bound cannot sum, measured alone.
  std::unordered_map<char32_t, float> m_alone;
  std::u16string m_shown;
  std::vector<char16_t> m_fewKeys;
  int m_measurements { 0 };
  int m_entriesVisited { 0 };
};

}  // namespace scene
