#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scene {

// The widths of long texts kept per piece: a key in a line of a million
// characters measures the pieces around it, not the line. A text is cut
// after a space before a printable ASCII character, where the few characters
// before the cut say so: the cuts depend on the text near them (see Cuts),
// so an edit changes the pieces around it and those of the last text are
// kept, moved by what the edit added. Pieces are told apart by their
// characters, so the same piece anywhere is measured once. Tabs are kept at
// their stops (see Cuts).
//
// Text written right to left is cut too, only where the order Pango gives
// the characters is the same in the pieces as in the whole: before an ASCII
// letter, in a text whose first strong character is written left to right
// and which holds no explicit embedding, override or isolate.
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
  // one measured whole. Kept until the next call: the next text is cut anew
  // only where it differs from this one, and its prefixes (the caret's x)
  // are the pieces before their end.
  const std::vector<TPiece>& Pieces(std::u16string_view text, const TMeasure& measure);
  // Where the pieces of a text start after its first; none for a short text
  // or one that may not be cut.
  static std::vector<size_t> Cuts(std::u16string_view text);

 private:
  // How a text may be cut: not at all, or with the rules of text written
  // left to right alone or of text that holds some written right to left.
  enum class TCutting : unsigned char { None, LeftToRight, RightToLeft };
  // What decides a text's cutting, kept for the last text and brought up
  // to date from what an edit took out and put in.
  struct TDirections {
    size_t RightToLeft { 0 };  // characters written right to left, Arabic numbers
    size_t Explicit { 0 };     // embeddings, overrides, isolates, paragraph breaks
    void Add(std::u16string_view text, int sign);
  };
  static TCutting CuttingOf(std::u16string_view text, const TDirections& directions);

  // A text lately cut, with its pieces.
  struct TKept {
    std::u16string Text;
    TCutting Cutting { TCutting::None };
    TDirections Directions;
    std::vector<TPiece> Pieces;
    // Where each piece ends, summed in double: a float loses fractions of a
    // pixel over thousands of pieces.
    std::vector<double> Ends;
  };

  float PieceWidth(std::u16string_view piece, const TMeasure& measure);
  // The kept text that `text` is the most like, brought to it: moved to
  // the front of the kept ones.
  TKept& Follow(std::u16string_view text, const TMeasure& measure);
  void KeepFewUnits();
  // Cuts a text whole into pieces.
  void CutWhole(TKept& kept, std::u16string_view text, const TMeasure& measure);
  // Cuts again the part of a text where it differs from the kept one,
  // [first, first + inserted) in place of [first, first + removed).
  void CutAgain(TKept& kept, std::u16string_view text, size_t first, size_t removed, size_t inserted,
                const TMeasure& measure);
  // The pieces between `from` and `to` of a text, `cuts` between them.
  void AddPieces(std::u16string_view text, size_t from, const std::vector<size_t>& cuts, size_t to,
                 const TMeasure& measure, std::vector<TPiece>& pieces);

  struct THash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
  };
  std::unordered_map<std::u16string, float, THash, std::equal_to<>> m_widths;
  // The units the kept widths hold: past a bound they are all forgotten.
  size_t m_keptUnits { 0 };
  // The texts lately cut, the last first. More than one: Enter in a long
  // line cuts it in two, each cut from the line, and both are drawn.
  std::vector<TKept> m_kept;
};

}  // namespace scene
