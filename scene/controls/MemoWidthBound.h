#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace scene {

// An upper bound of the width a line of text takes in one font, without
// shaping the line: the sum of its characters' advances, each measured alone
// once, and of what each pair of neighbours adds to them, also measured once
// (kerning moves some pairs apart). Tabs go to the stop after the bound so
// far. Ligatures only narrow a line. Characters for which the sum does not
// hold make the bound infinite: a mark that combines with the character
// before it, a control or format character, a script whose letters change
// shape with their neighbours, a character that may be drawn as an emoji,
// and any character the font's own face lacks, since the face Pango draws
// it in instead may draw its neighbours too.
class TMemoWidthBound {
 public:
  // What the bound needs of the font: the width of a text as drawn, and
  // whether the font's own face has a character.
  struct TFont {
    std::function<float(std::u16string_view)> Measure;
    std::function<bool(char32_t)> HasCharacter;
  };

  // Forgets every measure, as when the font changes.
  void Clear();
  float Of(std::u16string_view line, const TFont& font);
  // How many texts the bound has measured so far, for a test to see its work.
  int Measurements() const { return m_measurements; }

 private:
  // A character's place among those met so far; kUnbounded for one the sum
  // does not hold for.
  uint16_t IdOf(char16_t c, const TFont& font);
  float PairExtra(uint16_t left, uint16_t right, const TFont& font);
  float TabStopAfter(float x, const TFont& font);
  float Measured(std::u16string_view text, const TFont& font);

  static constexpr uint16_t kUnknown = 0;
  static constexpr uint16_t kUnbounded = 0xFFFF;
  using TPage = std::array<uint16_t, 256>;
  // The ids of the characters by their high byte and low byte.
  std::array<std::unique_ptr<TPage>, 256> m_pages;
  // By id: the character and its advance (id 0 is none).
  std::vector<char16_t> m_characters { u'\0' };
  std::vector<float> m_advances { 0 };
  // By left id, then right id: what the pair adds to the two advances; NaN
  // until measured.
  std::vector<std::vector<float>> m_pairExtras { {} };
  // The distance between tab stops; negative until measured.
  float m_tabWidth { -1 };
  int m_measurements { 0 };
};

}  // namespace scene
