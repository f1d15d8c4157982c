#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene/controls/MemoWidthBound.h"
#include "scene/core/TWeakRef.h"
#include "scene/drawing/TvgFont.h"

namespace scene {

class TvgCanvas;
class TvgMenuItem;

// What a menu level needs to know of the entries of one item before it makes
// a row: an upper bound of the widest caption and of the widest shortcut, and
// how many rows of each kind it holds, and the letter of each. One pass over the entries works it out
// without shaping a caption; it is kept until the entries change, so that a
// level opened again costs nothing for them.
//
// A caption is bounded as the memo bounds a line; where that bound does not
// hold (scripts shaped with their neighbours, marks, characters of other
// faces) by the sum of its characters' widths, each measured alone in the
// face that draws it, with a margin for what shaping may add.
class TMenuEntrySizes {
 public:
  struct TSizes {
    float CaptionWidth { 0 };
    float ShortCutWidth { 0 };
    int Items { 0 };       // shown entries that are no separator
    int Separators { 0 };  // shown separators
  };

  TMenuEntrySizes();
  ~TMenuEntrySizes();

  // The sizes of item's shown entries, in the font of a menu row.
  const TSizes& Of(TvgMenuItem& item);
  // The letter that chooses each entry of item, by index (0 for none): a
  // letter is looked up here, not in the items spread over the heap.
  const std::vector<char16_t>& AccessKeys(TvgMenuItem& item);
  // An upper bound of the width of a text in that font.
  float WidthBound(std::u16string_view text);
  // How many texts were measured so far, for a test to see the work done.
  int Measurements() const { return m_measurements; }

 private:
  struct TKept {
    TWeakRef<TvgMenuItem> Item;
    uint32_t Revision { 0 };
    TSizes Sizes;
    std::vector<char16_t> AccessKeys;
  };

  TKept& Kept(TvgMenuItem& item);

  float Measured(std::u16string_view text);
  float LooseBound(std::u16string_view text);

  TvgFont m_font;
  std::unique_ptr<TvgCanvas> m_canvas;
  TMemoWidthBound m_bound;
  TMemoWidthBound::TFont m_boundFont;
  // The width of each character the bound cannot sum, measured alone.
  std::unordered_map<char32_t, float> m_alone;
  std::unordered_map<const TvgMenuItem*, TKept> m_kept;
  std::u16string m_shown;
  int m_measurements { 0 };
};

}  // namespace scene
