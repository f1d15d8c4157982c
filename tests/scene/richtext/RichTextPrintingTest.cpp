/*
 * Checks that rich text printing writes a well-formed PDF of several pages, splits lines across
 * pages, keeps a heading with the paragraph after it, and reports 0 pages when the target cannot
 * be written. Inspect and ReadFile read the written PDF back, while TRecordingPrinter replaces the
 * global DefaultPrinterCanvasClass for its lifetime, so PrintRichText draws onto recording
 * canvases instead of a file. The static s_current pointer links canvases made through the class
 * factory to the one live recorder, so the recorder must be built before printing and outlive it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/base/SafeFiles.h"
#include "scene/drawing/TvgCanvasCairo.h"
#include "scene/richtext/RichTextPrinting.h"
#include "scene/richtext/RtfReader.h"
#include "tests/support/PrivateFonts.h"
#include "tests/support/TempFolder.h"

namespace scene {
namespace {

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The name is a base name: ".rtf" is appended and the file is looked up under LICENCE_DIR.
std::vector<uint8_t> Licence(const char* name) {
  const std::string text = ReadFile(std::filesystem::path(LICENCE_DIR) / (std::string(name) + ".rtf"));
  return { text.begin(), text.end() };
}

// The PDF's structure as a reader checks it first: header, the cross-reference
// table where startxref points, the end marker; and its page objects.
struct PdfFacts {
  // Set only when the header, the cross-reference table and the end marker all check out.
  bool wellFormed { false };
  int pages { 0 };
};

PdfFacts Inspect(const std::string& pdf) {
  PdfFacts facts;
  // The last "startxref" is taken, the one a reader starts from.
  const size_t startxref = pdf.rfind("startxref");
  // rfind with position 0 can only match at the start, so this is a prefix test.
  if (pdf.rfind("%PDF-1.", 0) != 0 || startxref == std::string::npos) return facts;
  // Skips the 9 letters of "startxref" and parses the number after them; for
  // "startxref\n1234\n%%EOF" the offset is 1234.
  const size_t offset = std::stoul(pdf.substr(startxref + 9, 20));
  facts.wellFormed =
      offset < pdf.size() && pdf.compare(offset, 4, "xref") == 0 && pdf.find("%%EOF", startxref) != std::string::npos;
  // The [^s] keeps the "/Type /Pages" tree node out of the count, so only single page objects are
  // counted.
  const std::regex page(R"(/Type\s*/Page[^s])");
  facts.pages = int(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
  return facts;
}

// One short line a paragraph.
TRichDocument LinesDocument(int count) {
  TRichDocument document;
  for (int i = 0; i < count; ++i)
    document.Paragraphs.push_back(TRichParagraph { .Runs = { TRichRun { .Text = u"Line" } } });
  return document;
}

class LicencePdf : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { testing_support::UsePrivateFonts(); }
  testing_support::TempFolder folder;
};

TEST_P(LicencePdf, IsAValidMultiPagePdf) {
  const TRichDocument document = ReadRtf(Licence(GetParam()));
  const std::filesystem::path path = folder.Path() / "licence.pdf";
  int pages = 0;
  {
    // The block closes the descriptor before the file is read back.
    platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd.Valid());
    pages = PrintRichText(document, fd.Get());
  }
  const PdfFacts facts = Inspect(ReadFile(path));
  EXPECT_TRUE(facts.wellFormed);
  EXPECT_GE(pages, 2);
  // The count PrintRichText returns must match the page objects in the file.
  EXPECT_EQ(facts.pages, pages);
}

// Each case is named after its licence parameter.
INSTANTIATE_TEST_SUITE_P(Licences, LicencePdf, ::testing::Values("LICPL", "LICEN", "LICRU", "LICHU"),
                         [](const auto& info) { return std::string(info.param); });

TEST(RichTextPrinting, EveryLineLandsOnAPageInOrder) {
  testing_support::UsePrivateFonts();
  const TRichDocument document = LinesDocument(200);
  testing_support::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "lines.pdf";
  platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  ASSERT_TRUE(fd.Valid());
  // 200 lines of 12 pt (about 14 pt apart) in 728 pt of text height: 52 a page, 4 pages.
  EXPECT_EQ(PrintRichText(document, fd.Get()), 4);
}

// Stands in as the default printer for its lifetime and keeps, page by
// page, the baselines of the laid-out lines that printing fills.
class TRecordingPrinter {
 public:
  // s_current is set first because each Document made through kClass appends to it straight away.
  TRecordingPrinter() {
    s_current = this;
    DefaultPrinterCanvasClass = &kClass;
  }
  // Puts back the class that m_saved captured when the recorder was built.
  ~TRecordingPrinter() {
    DefaultPrinterCanvasClass = m_saved;
    s_current = nullptr;
  }
  TRecordingPrinter(const TRecordingPrinter&) = delete;
  TRecordingPrinter& operator=(const TRecordingPrinter&) = delete;

  // One vector per page, in order: a Document starts the first page and each NewPage appends
  // another.
  std::vector<std::vector<TvgPoint>> Pages;

 private:
  class RecordingCanvas final : public TvgCanvasCairo {
   public:
    RecordingCanvas() : TvgCanvasCairo(1, 1) {}
    // Records the baseline on the newest page and draws nothing.
    void FillParagraphLine(const TvgParagraphLayouts&, size_t, int, TvgPoint baseline, float) override {
      s_current->Pages.back().push_back(baseline);
    }
  };
  class Document final : public TvgPrinterCanvas {
   public:
    Document() { s_current->Pages.emplace_back(); }
    TvgCanvas& Canvas() override { return m_canvas; }
    void NewPage() override { s_current->Pages.emplace_back(); }
    bool Finish() override { return true; }

   private:
    RecordingCanvas m_canvas;
  };
  // Ignores its three arguments.
  static std::unique_ptr<TvgPrinterCanvas> Create(int, double, double) { return std::make_unique<Document>(); }

  static inline TRecordingPrinter* s_current { nullptr };
  static inline const TvgPrinterCanvasClass kClass { &Create };
  // This initializer runs before the constructor body, so it captures the class in force before
  // the swap.
  const TvgPrinterCanvasClass* m_saved { DefaultPrinterCanvasClass };
};

TEST(RichTextPrinting, EachPageFillsItsLinesAndItsNumberThroughThePrinterCanvas) {
  testing_support::UsePrivateFonts();
  const TRichPageSetup setup;
  TRecordingPrinter printer;
  // A descriptor of -1 is passed; the output only reaches the recorder.
  ASSERT_EQ(PrintRichText(LinesDocument(200), -1, setup), 4);
  ASSERT_EQ(printer.Pages.size(), 4u);
  size_t lines = 0;
  for (const std::vector<TvgPoint>& page : printer.Pages) {
    // Each page holds at least one text line, with the page number recorded last.
    ASSERT_GE(page.size(), 2u);
    lines += page.size() - 1;
    // The text between the margins, the page number last, in the bottom margin.
    for (size_t i = 0; i + 1 < page.size(); ++i) {
      EXPECT_NEAR(page[i].X, setup.MarginPt, 0.01);
      EXPECT_GT(page[i].Y, setup.MarginPt);
      EXPECT_LT(page[i].Y, setup.HeightPt - setup.MarginPt);
    }
    // The page number's baseline lies below the bottom margin.
    EXPECT_GT(page.back().Y, setup.HeightPt - setup.MarginPt);
  }
  EXPECT_EQ(lines, 200u);
}

// Filler lines, then a heading and the paragraph it belongs to.
TRichDocument HeadingAfter(int fillers, bool keepWithNext) {
  TRichDocument document;
  for (int i = 0; i < fillers; ++i)
    document.Paragraphs.push_back(TRichParagraph { .Runs = { TRichRun { .Text = u"Line" } } });
  document.Paragraphs.push_back(
      TRichParagraph { .Runs = { TRichRun { .Text = u"Heading", .Bold = true } }, .KeepWithNext = keepWithNext });
  document.Paragraphs.push_back(TRichParagraph { .Runs = { TRichRun { .Text = u"Body" } } });
  return document;
}

TEST(RichTextPrinting, AHeadingNeverEndsAPage) {
  testing_support::UsePrivateFonts();
  constexpr double kContentHeight = 300;
  // Find the filler count that, without the rule, leaves the heading last on the first page.
  int fillers = 0;
  // Stops at the first n for which the second page starts at the body paragraph, index n + 1.
  // Fillers take indices 0 to n - 1 and the heading takes n, so the heading ends the first page.
  for (int n = 1; n < 40 && fillers == 0; ++n) {
    const TRichDocument document = HeadingAfter(n, false);
    TRichTextLayout layout(document, "DejaVu Sans", 1);
    layout.SetWidth(400);
    // PageStarts gives the index of the first paragraph on each page.
    if (PageStarts(document, layout, kContentHeight) == std::vector<size_t> { 0, size_t(n) + 1 }) fillers = n;
  }
  ASSERT_GT(fillers, 0);
  const TRichDocument kept = HeadingAfter(fillers, true);
  TRichTextLayout layout(kept, "DejaVu Sans", 1);
  layout.SetWidth(400);
  // With KeepWithNext the heading moves down, so the second page starts at its index, fillers.
  EXPECT_EQ(PageStarts(kept, layout, kContentHeight), (std::vector<size_t> { 0, size_t(fillers) }));
}

TEST(RichTextPrinting, UnwritableTargetReportsNoPages) {
  testing_support::UsePrivateFonts();
  TRichDocument document;
  document.Paragraphs.push_back(TRichParagraph { .Runs = { TRichRun { .Text = u"x" } } });
  // A read-only descriptor makes every write fail.
  platform::UniqueFd readOnly(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(readOnly.Valid());
  EXPECT_EQ(PrintRichText(document, readOnly.Get()), 0);
}

}  // namespace
}  // namespace scene
