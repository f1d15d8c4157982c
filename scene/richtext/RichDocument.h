#pragma once

#include <string>
#include <vector>

namespace scene {

// A document reduced to what the rich-text view and the printed licence
// show: paragraphs of styled runs. Sizes are in points.
struct TRichRun {
  std::u16string Text;
  bool Bold { false };
  bool Italic { false };
  bool Underline { false };
  float SizePt { 12 };
  bool operator==(const TRichRun&) const = default;
};

enum class TRichAlign { Left, Center, Right, Justify };

struct TRichParagraph {
  std::vector<TRichRun> Runs;
  TRichAlign Align { TRichAlign::Left };
  float SpaceBeforePt { 0 };
  float SpaceAfterPt { 0 };
  float LeftIndentPt { 0 };
  float FirstLineIndentPt { 0 };  // relative to the left indent; negative for a hanging indent
  bool KeepWithNext { false };    // a heading: printed on the page of the next paragraph's first line

  std::u16string PlainText() const;
};

struct TRichDocument {
  std::vector<TRichParagraph> Paragraphs;

  // The paragraphs' texts, one line each.
  std::u16string PlainText() const;
};

}  // namespace scene
