#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scene {

// The widths of long texts kept per piece: a key in a line of a million
// characters measures the piece it changed, not the line. A text is cut
// after a space before a printable ASCII character, where the few characters
// before the cut say so: the cuts depend on the text near them alone, so an
// edit changes the pieces around it and no others, and a prefix of a text
// has the text's cuts. Pieces are told apart by their characters, so the same
// piece anywhere is measured once. Tabs are kept at their stops (see Cuts).
// A text with characters written right to left (their order spans the line)
// is not cut: it is measured whole.
class TMemoPieceWidths {
 public:
  using TMeasure = std::function<float(std::u16string_view)>;
  // Texts shorter than this are measured whole.
  static constexpr size_t kLongText = 4096;

  struct TPiece {
    size_t Start;
    size_t Length;
    float Width;
  };

  // Forgets every width, as when the font changes.
  void Clear();
  float Of(std::u16string_view text, const TMeasure& measure);
  // The pieces of a long text that may be cut, with their widths; empty for
  // one measured whole. Kept until the next call, for when the same text is
  // asked for again (a paint after an edit) or its prefixes are (the caret's x).
  const std::vector<TPiece>& Pieces(std::u16string_view text, const TMeasure& measure);
  // Where the pieces of a text start after its first; none for a short text
  // or one that may not be cut.
  static std::vector<size_t> Cuts(std::u16string_view text);

 private:
  float PieceWidth(std::u16string_view piece, const TMeasure& measure);
  bool IsLastText(std::u16string_view text, size_t units) const;

  struct THash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
  };
  std::unordered_map<std::u16string, float, THash, std::equal_to<>> m_widths;
  std::u16string m_lastText;
  std::vector<TPiece> m_lastPieces;
  // Where each of the last pieces ends, summed in double: a float loses
  // fractions of a pixel over thousands of pieces.
  std::vector<double> m_lastEnds;
  // The units the kept pieces hold: past a bound they are all forgotten.
  size_t m_keptUnits { 0 };
};

}  // namespace scene
