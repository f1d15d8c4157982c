#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scene {

// An upper bound of the width a line of text takes in one font, without
// shaping the line: the sum of its grapheme clusters' advances, each measured
// alone once, and of what each pair of neighbours adds to them, also measured
// once (kerning moves some pairs apart). Tabs go to the stop after the bound
// so far. Ligatures only narrow a line.
//
// Characters of the Latin, Greek and Cyrillic scripts the font's own face has
// are summed one by one with their pairs. Any other cluster (a base with its
// marks, an ideograph, an emoji sequence, a character the face lacks, a
// control or format character) is measured whole, so in the face Pango draws
// it in; a letter that joins its neighbours (Arabic) is measured in the form
// they give it: alone, joined on one side or on both.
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
  // What a unit is to the bound.
  enum class TKind : uint8_t {
    Summed,     // its advance alone and its pairs
    Cluster,    // starts a cluster measured whole
    Extending,  // belongs to the cluster before it
    Unbounded,  // makes the bound infinite
  };

  // A unit's place among those met so far (0 for none yet).
  uint16_t IdOf(char16_t c, const TFont& font);
  uint16_t NewId(char16_t c, TKind kind, float advance);
  // The end of the cluster that starts at `from`.
  size_t ClusterEnd(std::u16string_view line, size_t from, const TFont& font);
  bool Extends(std::u16string_view line, size_t at, const TFont& font);
  // How a cluster joins its neighbours: 0 alone, 1 to the next, 2 to the one
  // before, 3 to both.
  using TForm = uint8_t;
  float ClusterAdvance(std::u16string_view cluster, TForm form, const TFont& font);
  float FormAdvance(uint16_t id, TForm form, const TFont& font);
  float MeasuredInForm(std::u16string_view cluster, TForm form, const TFont& font);
  // The joining type of the unit at `at` (ICU's UJoiningType), for a
  // cluster's first unit.
  int JoiningAt(std::u16string_view line, size_t at, const TFont& font);
  float PairExtra(uint16_t left, uint16_t right, const TFont& font);
  float TabStopAfter(float x, const TFont& font);
  float Measured(std::u16string_view text, const TFont& font);

  static constexpr uint16_t kUnknown = 0;
  static constexpr uint16_t kMaxIds = 0xFFFF;
  using TPage = std::array<uint16_t, 256>;
  // The ids of the units by their high byte and low byte.
  std::array<std::unique_ptr<TPage>, 256> m_pages;
  // By id: the unit, its kind and its advance (a cluster's when alone; id 0 is none).
  std::vector<char16_t> m_characters { u'\0' };
  std::vector<TKind> m_kinds { TKind::Unbounded };
  std::vector<float> m_advances { 0 };
  // By id: the joining type, and the advances of the joined forms (NaN until
  // measured; form 0 is the advance alone).
  std::vector<uint8_t> m_joining { 0 };
  std::vector<std::array<float, 4>> m_formAdvances { {} };
  // By left id, then right id, for summed units: what the pair adds to the
  // two advances; NaN until measured.
  std::vector<std::vector<float>> m_pairExtras { {} };
  // Clusters of more than one unit by their form and text.
  std::unordered_map<std::u16string, float> m_clusters;
  // The distance between tab stops; negative until measured.
  float m_tabWidth { -1 };
  int m_measurements { 0 };
};

}  // namespace scene
