/*
 * Parses RTF bytes into a TRichDocument and provides a plain-text reading for input that is not
 * RTF. RtfReader walks the bytes once, keeping a stack of GroupState that is copied on each
 * opening brace, so a closing brace restores the earlier styles. Text bytes collect in
 * m_pendingBytes, and CodePageDecoder decodes them at each FlushBytes. That flush runs before
 * every style change, group boundary and inserted character, so each decoded character takes the
 * style in force when its bytes were read. Emit adds characters to the runs of m_paragraph, and
 * EndParagraph moves that paragraph into m_document with its properties converted from twips to
 * points.
 */
#include "scene/richtext/RtfReader.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "platform/base/UnicodeText.h"

namespace scene {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';
constexpr int kDefaultCodePage = 1252;
constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxWordLength = 32;
constexpr float kTwipsPerPoint = 20;

// Destinations whose content is not body text.
constexpr std::array<std::string_view, 27> kSkippedDestinations {
  "fonttbl",      "colortbl",          "stylesheet", "info",      "pict",
  "header",       "headerl",           "headerr",    "headerf",   "footer",
  "footerl",      "footerr",           "footerf",    "footnote",  "generator",
  "listtable",    "listoverridetable", "rsidtbl",    "themedata", "colorschememapping",
  "latentstyles", "datastore",         "xmlnstbl",   "object",    "filetbl",
  "revtbl",       "pgdsctbl",
};

// HalfPoints uses the units of \fs, so the default 24 gives 12-point runs.
struct CharacterStyle {
  bool Bold { false };
  bool Italic { false };
  bool Underline { false };
  int HalfPoints { kDefaultHalfPoints };
};

struct ParagraphStyle {
  TRichAlign Align { TRichAlign::Left };
  int SpaceBefore { 0 };  // twips
  int SpaceAfter { 0 };
  int LeftIndent { 0 };
  int FirstIndent { 0 };
  bool KeepWithNext { false };
};

// Skipped is copied into nested groups, so every group inside a skipped destination is skipped as
// well.
struct GroupState {
  CharacterStyle Character;
  ParagraphStyle Paragraph;
  bool Skipped { false };
  int UnicodeSkip { 1 };
};

// Bytes of one code page to UTF-16 through iconv; an unknown code page reads as 1252.
class CodePageDecoder {
 public:
  CodePageDecoder() { Open(kDefaultCodePage); }
  ~CodePageDecoder() { Close(); }
  CodePageDecoder(const CodePageDecoder&) = delete;
  CodePageDecoder& operator=(const CodePageDecoder&) = delete;

  // If the page cannot be opened, 1252 is tried. If that fails too, the handle stays invalid and
  // Decode returns one replacement character per byte.
  void SetCodePage(int codePage) {
    if (codePage == m_codePage) return;
    Close();
    if (!Open(codePage)) Open(kDefaultCodePage);
  }

  std::u16string Decode(const std::string& bytes) {
    std::u16string out;
    if (m_handle == iconv_t(-1)) {
      out.assign(bytes.size(), kReplacement);
      return out;
    }
    // Resetting the conversion state keeps a shift state left by an earlier call from carrying
    // into this one.
    iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
    // The copy gives iconv the non-const char pointer it advances.
    std::string input = bytes;
    char* in = input.data();
    size_t inLeft = input.size();
    // E2BIG only means the 64-unit buffer is full, so the loop drains it and continues. Any other
    // error replaces one byte and moves past it.
    while (inLeft > 0) {
      char16_t buffer[64];
      char* outAt = reinterpret_cast<char*>(buffer);
      size_t outLeft = sizeof(buffer);
      const size_t result = iconv(m_handle, &in, &inLeft, &outAt, &outLeft);
      out.append(buffer, (sizeof(buffer) - outLeft) / sizeof(char16_t));
      if (result == size_t(-1) && errno != E2BIG) {
        out += kReplacement;  // a byte the code page does not map, or a cut sequence
        ++in;
        --inLeft;
      }
    }
    return out;
  }

 private:
  // m_codePage is -1 after a failure, so a later SetCodePage with the same number tries again.
  bool Open(int codePage) {
    const std::string name = "CP" + std::to_string(codePage);
    m_handle = iconv_open("UTF-16LE", name.c_str());
    m_codePage = m_handle == iconv_t(-1) ? -1 : codePage;
    return m_handle != iconv_t(-1);
  }
  void Close() {
    if (m_handle != iconv_t(-1)) iconv_close(m_handle);
    m_handle = iconv_t(-1);
    m_codePage = -1;
  }

  iconv_t m_handle { iconv_t(-1) };
  int m_codePage { -1 };
};

class RtfReader {
 public:
  explicit RtfReader(std::span<const uint8_t> rtf) : m_rtf(rtf) {}

  TRichDocument Read() {
    // The size limit is checked before any byte is read.
    if (m_rtf.size() > kMaxRtfBytes) throw TRtfError("the document is larger than the reader takes");
    SkipBlanks();
    if (!StartsWith("{\\rtf")) throw TRtfError("not an RTF document: it does not start with {\\rtf");
    while (m_at < m_rtf.size()) {
      const char c = char(m_rtf[m_at++]);
      if (c == '{') OpenGroup();
      else if (c == '}') CloseGroup();
      else if (c == '\\') Control();
      else if (c == '\r' || c == '\n' || c == '\0') continue;
      else if (m_groups.empty()) continue;  // text after the document's closing brace
      else PlainByte(uint8_t(c));
      // Reading stops once the outermost group closes, so bytes after it are never read.
      if (m_done) break;
    }
    // Input that never balances its braces is an error, which ReadRtfOrPlainText turns into a
    // plain-text reading.
    if (!m_done) throw TRtfError("the document ends inside a group");
    // The last paragraph is kept only if it has text.
    EndParagraph(false);
    return std::move(m_document);
  }

 private:
  void SkipBlanks() {
    while (m_at < m_rtf.size() &&
           (m_rtf[m_at] == ' ' || m_rtf[m_at] == '\r' || m_rtf[m_at] == '\n' || m_rtf[m_at] == '\t'))
      ++m_at;
  }

  bool StartsWith(std::string_view text) const {
    // The remaining length is compared first, so the comparison never reads past the end.
    return m_rtf.size() - m_at >= text.size() && std::equal(text.begin(), text.end(), m_rtf.begin() + long(m_at));
  }

  GroupState& State() { return m_groups.back(); }

  void OpenGroup() {
    // Flushing first gives pending bytes the outer group's style before the copy is pushed.
    FlushBytes();
    if (m_groups.size() >= size_t(kMaxRtfDepth)) throw TRtfError("groups nest deeper than the reader takes");
    m_groups.push_back(m_groups.empty() ? GroupState {} : m_groups.back());
    m_skipCount = 0;
  }

  void CloseGroup() {
    // Pending bytes are flushed with the inner group's style before it is popped.
    FlushBytes();
    if (m_groups.empty()) throw TRtfError("a group is closed that was never opened");
    m_groups.pop_back();
    m_skipCount = 0;
    if (m_groups.empty()) m_done = true;
  }

  void PlainByte(uint8_t byte) {
    if (ConsumeSkip()) return;
    if (byte == '\t') return Emit(u'\t');
    // Other control bytes are dropped. Bytes from 0x20 up wait in m_pendingBytes, so a character
    // written as two bytes is decoded as one sequence.
    if (byte < 0x20) return;
    m_pendingBytes += char(byte);
  }

  // One character after \uN that stands in for readers without Unicode.
  bool ConsumeSkip() {
    if (m_skipCount == 0) return false;
    --m_skipCount;
    return true;
  }

  void Control() {
    // A backslash at the very end of the data does nothing.
    if (m_at >= m_rtf.size()) return;
    const char first = char(m_rtf[m_at]);
    if (!IsLetter(first)) return ControlSymbol(first);
    std::string word;
    while (m_at < m_rtf.size() && IsLetter(char(m_rtf[m_at]))) {
      // A word over 32 letters is an error.
      if (word.size() >= size_t(kMaxWordLength)) throw TRtfError("a control word is longer than RTF allows");
      word += char(m_rtf[m_at++]);
    }
    bool hasParameter = false;
    int parameter = ReadParameter(hasParameter);
    // One space after a control word is its delimiter, not text.
    if (m_at < m_rtf.size() && m_rtf[m_at] == ' ') ++m_at;
    ControlWord(word, hasParameter, parameter);
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // A signed decimal, held within +-10^9 so no arithmetic on it overflows.
  int ReadParameter(bool& has) {
    bool negative = false;
    // A minus sign counts only when a digit follows it.
    if (m_at + 1 < m_rtf.size() && m_rtf[m_at] == '-' && IsDigit(char(m_rtf[m_at + 1]))) {
      negative = true;
      ++m_at;
    }
    long value = 0;
    while (m_at < m_rtf.size() && IsDigit(char(m_rtf[m_at]))) {
      has = true;
      // Large values stop at 10^9; for example, \fs99999999999 reads as 10^9 and \fs then clamps
      // it to 400.
      value = std::min(value * 10 + (m_rtf[m_at++] - '0'), 1000000000L);
    }
    return int(negative ? -value : value);
  }

  void ControlSymbol(char symbol) {
    // The symbol itself is consumed here.
    ++m_at;
    switch (symbol) {
      case '\'': return HexByte();
      // \* marks the current group as skipped.
      case '*': State().Skipped = true; return;
      case '\\':
      case '{':
      case '}':
        if (!ConsumeSkip()) m_pendingBytes += symbol;
        return;
      case '~': return EmitCounted(u'\u00A0');
      case '_': return EmitCounted(u'\u2011');
      // The optional hyphen is dropped.
      case '-': return;
      case '\r':
      // A backslash before a line break acts as \par.
      case '\n': return EndParagraph(true);
      // Any other symbol counts as a fallback character but emits nothing.
      default: ConsumeSkip(); return;
    }
  }

  void HexByte() {
    int value = 0;
    for (int i = 0; i < 2; ++i) {
      const int digit = m_at < m_rtf.size() ? HexDigit(char(m_rtf[m_at])) : -1;
      // Fewer than two hex digits is an error.
      if (digit < 0) throw TRtfError("\\' is not followed by two hexadecimal digits");
      value = value * 16 + digit;
      ++m_at;
    }
    if (ConsumeSkip()) return;
    // The byte joins the pending bytes, to be decoded in the current code page.
    m_pendingBytes += char(value);
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  void ControlWord(const std::string& word, bool has, int n) {
    // A listed destination word skips the rest of its group.
    if (std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) != kSkippedDestinations.end()) {
      State().Skipped = true;
      return;
    }
    // \bin skips n raw bytes, so binary data is never read as text.
    if (word == "bin") return SkipBinary(has ? n : 0);
    if (word == "u") return Unicode(n);
    // Of the words below, only those that insert a character count as fallback characters; style
    // words do not.
    if (ConsumeSkipForWord(word)) return;
    CharacterStyle& c = State().Character;
    ParagraphStyle& p = State().Paragraph;
    if (word == "par") EndParagraph(true);
    else if (word == "line") EmitCounted(u'\n');
    else if (word == "tab") EmitCounted(u'\t');
    else if (word == "b") StyleChange(c.Bold, !has || n != 0);
    else if (word == "i") StyleChange(c.Italic, !has || n != 0);
    else if (word == "ul") StyleChange(c.Underline, !has || n != 0);
    else if (word == "ulnone") StyleChange(c.Underline, false);
    else if (word == "fs") {
      FlushBytes();
      // A missing or non-positive size returns to 24 half-points. Other sizes are held to 2..400
      // half-points, which is 1..200 pt.
      c.HalfPoints = has && n > 0 ? std::clamp(n, 2, 400) : kDefaultHalfPoints;
    } else if (word == "plain") {
      FlushBytes();
      c = CharacterStyle {};
    } else if (word == "pard") p = ParagraphStyle {};
    else if (word == "ql") p.Align = TRichAlign::Left;
    else if (word == "qc") p.Align = TRichAlign::Center;
    else if (word == "qr") p.Align = TRichAlign::Right;
    else if (word == "qj") p.Align = TRichAlign::Justify;
    else if (word == "sb") p.SpaceBefore = std::clamp(n, 0, 20000);
    else if (word == "sa") p.SpaceAfter = std::clamp(n, 0, 20000);
    else if (word == "li") p.LeftIndent = std::clamp(n, -20000, 20000);
    else if (word == "fi") p.FirstIndent = std::clamp(n, -20000, 20000);
    else if (word == "keepn") p.KeepWithNext = !has || n != 0;
    else if (word == "uc") State().UnicodeSkip = std::clamp(n, 0, 10);
    else if (word == "ansicpg") {
      FlushBytes();
      // Flushing before the switch decodes earlier bytes with the old code page.
      m_decoder.SetCodePage(n);
    } else if (word == "emdash") EmitCounted(u'\u2014');
    else if (word == "endash") EmitCounted(u'\u2013');
    else if (word == "bullet") EmitCounted(u'\u2022');
    else if (word == "lquote") EmitCounted(u'\u2018');
    else if (word == "rquote") EmitCounted(u'\u2019');
    else if (word == "ldblquote") EmitCounted(u'\u201C');
    else if (word == "rdblquote") EmitCounted(u'\u201D');
  }

  // A control word in the place of the characters after \uN counts as one of them.
  bool ConsumeSkipForWord(const std::string& word) {
    static constexpr std::string_view kCharacters[] = { "par",    "line",   "tab",    "emdash",    "endash",
                                                        "bullet", "lquote", "rquote", "ldblquote", "rdblquote" };
    if (std::find(std::begin(kCharacters), std::end(kCharacters), word) == std::end(kCharacters)) return false;
    return ConsumeSkip();
  }

  void StyleChange(bool& flag, bool value) {
    FlushBytes();
    flag = value;
  }

  // Negative counts skip nothing, and the skip never passes the end of the data.
  void SkipBinary(int count) { m_at += std::min(size_t(std::max(count, 0)), m_rtf.size() - m_at); }

  void Unicode(int n) {
    FlushBytes();
    const int unit = n < 0 ? n + 65536 : n;
    // Values above 0xFFFF, which ReadParameter allows, become the replacement character.
    const char16_t c = unit >= 0 && unit <= 0xFFFF ? char16_t(unit) : kReplacement;
    Emit(c);
    // The next UnicodeSkip characters are the fallback for readers without Unicode, and they are
    // dropped.
    m_skipCount = State().UnicodeSkip;
  }

  void EmitCounted(char16_t c) {
    FlushBytes();
    Emit(c);
  }

  void FlushBytes() {
    if (m_pendingBytes.empty()) return;
    const std::string bytes = std::move(m_pendingBytes);
    m_pendingBytes.clear();
    for (char16_t c : m_decoder.Decode(bytes)) Emit(c);
  }

  void Emit(char16_t c) {
    // Control characters other than tab and line break have no place in shown text.
    if (m_groups.empty() || State().Skipped || (c < 0x20 && c != u'\t' && c != u'\n')) return;
    const CharacterStyle& style = State().Character;
    std::vector<TRichRun>& runs = m_paragraph.Runs;
    // A new run starts only when the style differs from that of the last run, so runs hold the
    // longest stretches of one style.
    if (runs.empty() || !SameStyle(runs.back(), style)) {
      TRichRun run;
      run.Bold = style.Bold;
      run.Italic = style.Italic;
      run.Underline = style.Underline;
      run.SizePt = float(style.HalfPoints) / 2;
      runs.push_back(std::move(run));
    }
    runs.back().Text += c;
    // The paragraph properties at the last emitted character are kept for a document that ends
    // without \par.
    m_paragraphStyle = State().Paragraph;
  }

  static bool SameStyle(const TRichRun& run, const CharacterStyle& style) {
    return run.Bold == style.Bold && run.Italic == style.Italic && run.Underline == style.Underline &&
           run.SizePt == float(style.HalfPoints) / 2;
  }

  // \par ends a paragraph even when it is empty; the end of the document only a started one.
  void EndParagraph(bool explicitEnd) {
    FlushBytes();
    // A \par inside a skipped destination adds no paragraph.
    if (!m_groups.empty() && State().Skipped) return;
    if (!explicitEnd && m_paragraph.Runs.empty()) return;
    // The properties in force at \par apply; at the end, those of the last text.
    const ParagraphStyle p = explicitEnd && !m_groups.empty() ? State().Paragraph : m_paragraphStyle;
    // An empty paragraph keeps its character size, so a blank line is as high as its neighbours.
    if (m_paragraph.Runs.empty() && !m_groups.empty()) {
      const CharacterStyle& style = State().Character;
      m_paragraph.Runs.push_back(TRichRun { .Bold = style.Bold,
                                            .Italic = style.Italic,
                                            .Underline = style.Underline,
                                            .SizePt = float(style.HalfPoints) / 2 });
    }
    m_paragraph.Align = p.Align;
    // Twips are twentieths of a point, so \sb240 gives 12 pt of space before.
    m_paragraph.SpaceBeforePt = float(p.SpaceBefore) / kTwipsPerPoint;
    m_paragraph.SpaceAfterPt = float(p.SpaceAfter) / kTwipsPerPoint;
    m_paragraph.LeftIndentPt = float(p.LeftIndent) / kTwipsPerPoint;
    m_paragraph.FirstLineIndentPt = float(p.FirstIndent) / kTwipsPerPoint;
    m_paragraph.KeepWithNext = p.KeepWithNext;
    m_document.Paragraphs.push_back(std::move(m_paragraph));
    m_paragraph = TRichParagraph {};
  }

  std::span<const uint8_t> m_rtf;
  size_t m_at { 0 };
  std::vector<GroupState> m_groups;
  int m_skipCount { 0 };
  bool m_done { false };
  std::string m_pendingBytes;
  CodePageDecoder m_decoder;
  TRichParagraph m_paragraph;
  ParagraphStyle m_paragraphStyle;
  TRichDocument m_document;
};

}  // namespace

std::u16string TRichParagraph::PlainText() const {
  std::u16string text;
  for (const TRichRun& run : Runs) text += run.Text;
  return text;
}

std::u16string TRichDocument::PlainText() const {
  std::u16string text;
  // Every paragraph ends with a line break, so the paragraphs "a" and "b" give "a\nb\n".
  for (const TRichParagraph& paragraph : Paragraphs) text += paragraph.PlainText() + u'\n';
  return text;
}

TRichDocument ReadRtf(std::span<const uint8_t> rtf) { return RtfReader(rtf).Read(); }

TRichDocument PlainTextDocument(std::span<const uint8_t> bytes) {
  // Invalid UTF-8 is decoded leniently rather than rejected.
  const std::u16string text =
      platform::Utf8ToUtf16Lenient(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  TRichDocument document;
  size_t start = 0;
  // Taking start up to and including text.size() lets the text after the last line break be read.
  // For "a\n", that last pass finds an empty line and adds nothing.
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    // Control characters other than tab are removed from each line.
    std::erase_if(line, [](char16_t c) { return c < 0x20 && c != u'\t'; });
    TRichParagraph paragraph;
    if (!line.empty()) paragraph.Runs.push_back(TRichRun { .Text = std::move(line) });
    // An empty line between breaks keeps a paragraph with no runs; "a\n\nb" gives three
    // paragraphs. Empty input gives none.
    if (end < text.size() || !paragraph.Runs.empty()) document.Paragraphs.push_back(std::move(paragraph));
    start = end + 1;
  }
  return document;
}

TRichDocument ReadRtfOrPlainText(std::span<const uint8_t> bytes) {
  try {
    return ReadRtf(bytes);
  } catch (const TRtfError&) {
    // Only TRtfError falls back to plain text; any other exception passes to the caller.
    return PlainTextDocument(bytes);
  }
}

}  // namespace scene
