/*
 * Implements the whole base list through the virtual primitives Get, GetCount, GetObject, Insert,
 * Delete, PutObject and Clear, so a concrete list only has to supply storage and these calls. Bulk
 * operations such as text, comma text, stream loading, assignment and property reading run inside
 * a TvgUpdateScope, so the update stays open until they finish, even when they throw.
 * SetUpdateState is reached only when the update count goes from 0 to 1 and from 1 to 0. Text
 * comes in through SetTextStr and SetCommaText, which split it and Add each piece, and goes out
 * through GetTextStr, which joins the strings with CR LF. File and stream methods wrap this with
 * UTF-16 or 8-bit encoding.
 */
#include "scene/core/TvgWideStrings.h"

#include <algorithm>

#include "platform/base/Collation.h"
#include "platform/base/Exceptions.h"
#include "scene/core/TReader.h"
#include "scene/core/TWriter.h"
#include "scene/core/Utilities.h"

namespace scene {
namespace {

// LF, VT, FF and CR, plus the Unicode line and paragraph separators, each end a line; SetTextStr
// alone treats CR LF as a single break.
bool IsLineBreak(char16_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x2028 || c == 0x2029; }
// Code units 1 to 32 count as blanks; NUL is not among them because UpToNul has already cut the
// text there.
bool IsCommaBlank(char16_t c) { return c >= 0x01 && c <= 0x20; }

// Text ends at its first NUL, as the original null-terminated text did.
std::u16string_view UpToNul(std::u16string_view text) { return text.substr(0, text.find(u'\0')); }

// A string without '=' gives an empty name; "a=b=c" gives "a", since only the first '=' splits.
std::u16string_view NamePart(std::u16string_view text) {
  const size_t equals = text.find(u'=');
  return equals == text.npos ? std::u16string_view() : text.substr(0, equals);
}

}  // namespace

int CompareWideStrings(std::u16string_view a, std::u16string_view b, bool caseSensitive) {
  return platform::CompareUserText(a, b, caseSensitive);
}

// Every pair compares equal here, so the base IndexOf matches index 0 whenever the list holds any
// string.
int TvgWideStrings::CompareStrings(std::u16string_view, std::u16string_view) const { return 0; }

WideString TvgWideStrings::GetTextStr() const {
  // Appended in two steps: a line with its break joined first would be one
  // more string made, and grown, for every line.
  WideString text;
  // Every line gets CR LF, the last one included: "a","b" gives "a\r\nb\r\n", and an empty list
  // gives empty text.
  for (int i = 0; i < GetCount(); ++i) {
    text += Get(i);
    text += u"\r\n";
  }
  return text;
}

void TvgWideStrings::Put(int index, const WideString& text) {
  // The object is read first because Delete drops it together with the string.
  TObject* object = GetObject(index);
  Delete(index);
  InsertObject(index, text, object);
}

void TvgWideStrings::SetTextStr(std::u16string_view text) {
  TvgUpdateScope update(*this);
  Clear();
  text = UpToNul(text);
  size_t i = 0;
  while (i < text.size()) {
    size_t end = i;
    while (end < text.size() && !IsLineBreak(text[end])) ++end;
    // "a\r\nb\n\nc" gives "a","b","","c"; a final break adds no empty string, so "a\r\n" gives
    // only "a".
    Add(WideString(text.substr(i, end - i)));
    i = end;
    if (i < text.size()) i += (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
  }
}

int TvgWideStrings::AddObject(const WideString& text, TObject* object) {
  const int index = Add(text);
  // The object goes to the index Add returns, which a list that inserts in order may place
  // somewhere other than the end.
  PutObject(index, object);
  return index;
}

void TvgWideStrings::AddStrings(const platform::TStringList& strings) {
  TvgUpdateScope update(*this);
  for (const platform::UnicodeString& line : strings) AddObject(line, nullptr);
}

void TvgWideStrings::AddStrings(const TvgWideStrings& strings) {
  TvgUpdateScope update(*this);
  // Counted once, so a list can append itself without running on forever.
  const int count = strings.GetCount();
  for (int i = 0; i < count; ++i) AddObject(strings.Get(i), strings.GetObject(i));
}

void TvgWideStrings::Exchange(int index1, int index2) {
  TvgUpdateScope update(*this);
  // The string and object of index1 are saved first because Put overwrites them before index2 gets
  // them.
  const WideString text = Get(index1);
  TObject* object = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, text);
  PutObject(index2, object);
}

int TvgWideStrings::IndexOf(std::u16string_view text) const {
  for (int i = 0; i < GetCount(); ++i)
    if (CompareStrings(Get(i), text) == 0) return i;
  return -1;
}

int TvgWideStrings::IndexOfName(std::u16string_view name) const {
  for (int i = 0; i < GetCount(); ++i) {
    const WideString text = Get(i);
    // Only lines containing '=' are candidates, so IndexOfName(u"") can match a line such as "=x"
    // but never a line without '='.
    if (text.find(u'=') != text.npos && CompareStrings(NamePart(text), name) == 0) return i;
  }
  return -1;
}

int TvgWideStrings::IndexOfValue(std::u16string_view value) const {
  for (int i = 0; i < GetCount(); ++i) {
    const WideString text = Get(i);
    const size_t equals = text.find(u'=');
    if (equals != text.npos && CompareStrings(std::u16string_view(text).substr(equals + 1), value) == 0) return i;
  }
  return -1;
}

void TvgWideStrings::LoadFromFile(const std::filesystem::path& hostPath) {
  try {
    platform::TMemoryStream stream;
    stream.LoadFromFile(hostPath);
    LoadFromStream(stream);
  } catch (const platform::Exception&) {
  }
}

void TvgWideStrings::LoadFromStream(platform::TStream& stream) {
  TvgUpdateScope update(*this);
  // Only the bytes from the stream's current position to its end are read.
  const std::vector<uint8_t> bytes = stream.ReadBytes(stream.Remaining());
  // Either two-byte mark selects the 16-bit path; shorter input always goes to the 8-bit decoder.
  const bool unicode =
      bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
  if (!unicode) {
    SetTextStr(DecodeEightBitText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    return;
  }
  WideString text;
  // The size is at least 2 here, so the subtraction cannot wrap.
  text.reserve((bytes.size() - 2) / 2);
  // Units are assembled low byte first: 41 00 gives U+0041. An odd trailing byte is dropped.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(char16_t(bytes[i] | bytes[i + 1] << 8));
  SetTextStr(text);
}

void TvgWideStrings::Move(int currentIndex, int newIndex) {
  if (currentIndex == newIndex) return;
  // Checked before the item is taken out, so a failing insert cannot lose it.
  if (currentIndex < 0 || currentIndex >= GetCount()) Error("list index error", currentIndex);
  if (newIndex < 0 || newIndex >= GetCount()) Error("list index error", newIndex);
  // A sorted list fixes every position, so a move is refused.
  if (m_sorted) Error("sorted list error", 0);
  TvgUpdateScope update(*this);
  const WideString text = Get(currentIndex);
  TObject* object = GetObject(currentIndex);
  Delete(currentIndex);
  // newIndex counts in the shortened list: moving 0 to 2 in a,b,c gives b,c, then b,c,a.
  InsertObject(newIndex, text, object);
}

void TvgWideStrings::SaveToFile(const std::filesystem::path& hostPath) const {
  platform::TFileStream file(hostPath, platform::FileMode::Create);
  SaveToStream(file);
}

void TvgWideStrings::SaveToAnsiFile(const std::filesystem::path& hostPath) const {
  // The CR LF line ends from GetTextStr are written too.
  const std::string text = platform::Utf16ToUtf8(GetTextStr());
  platform::TFileStream file(hostPath, platform::FileMode::Create);
  file.WriteBuffer(text.data(), int64_t(text.size()));
}

void TvgWideStrings::SaveToStream(platform::TStream& stream) const {
  const WideString text = GetTextStr();
  // "A" is written as FF FE 41 00 0D 00 0A 00.
  std::vector<uint8_t> bytes = { 0xFF, 0xFE };
  bytes.reserve(2 + text.size() * 2);
  for (char16_t unit : text) bytes.push_back(uint8_t(unit)), bytes.push_back(uint8_t(unit >> 8));
  stream.WriteBytes(bytes);
}

int TvgWideStrings::Add(const WideString& text) {
  // The index is taken before the insert, so it is the position of the new string.
  const int index = GetCount();
  Insert(index, text);
  return index;
}

void TvgWideStrings::InsertObject(int index, const WideString& text, TObject* object) {
  Insert(index, text);
  PutObject(index, object);
}

void TvgWideStrings::Assign(const TPersistent* source) {
  if (const auto* strings = dynamic_cast<const TvgWideStrings*>(source)) {
    // Assigning a list to itself stops here; otherwise Clear would empty the source before
    // AddStrings read it.
    if (strings == this) return;
    TvgUpdateScope update(*this);
    Clear();
    AddStrings(*strings);
    return;
  }
  TPersistent::Assign(source);
}

void TvgWideStrings::Assign(const platform::TStringList& source) {
  TvgUpdateScope update(*this);
  Clear();
  AddStrings(source);
}

void TvgWideStrings::AssignTo(platform::TStringList& target) const {
  target.Clear();
  // Only the strings are copied; objects are left out.
  for (int i = 0; i < GetCount(); ++i) target.Add(Get(i));
}

void TvgWideStrings::AssignTo(TPersistent* dest) const {
  if (auto* strings = dynamic_cast<TvgWideStrings*>(dest)) {
    // The target's own Assign runs, so a derived target applies its own rules.
    strings->Assign(this);
    return;
  }
  TPersistent::AssignTo(dest);
}

void TvgWideStrings::DefineProperties(TFiler& filer) {
  TPersistent::DefineProperties(filer);
  const auto read = [this](TReader& reader) { ReadStringList(reader); };
  const auto write = [this](TWriter& writer) {
    writer.WriteListBegin();
    for (int i = 0; i < GetCount(); ++i) writer.WriteString(Get(i));
    writer.WriteListEnd();
  };
  // The last argument makes the property written only while the list holds strings; reading goes
  // through the virtual ReadStringList.
  filer.DefineProperty(u"strings", read, write, GetCount() > 0);
}

void TvgWideStrings::ReadStringList(TReader& reader) {
  // Read whole before the list changes, so a bad value leaves the list as it was.
  std::vector<WideString> strings;
  reader.ReadListBegin();
  while (!reader.EndOfList()) strings.push_back(reader.ReadString());
  reader.ReadListEnd();
  ReadStrings(strings);
}

void TvgWideStrings::ReadStrings(const std::vector<WideString>& strings) {
  TvgUpdateScope update(*this);
  Clear();
  for (const WideString& text : strings) Add(text);
}

void TvgWideStrings::BeginUpdate() {
  // Begin, Begin, End, End calls SetUpdateState(true) once and SetUpdateState(false) once.
  if (m_updateCount == 0) SetUpdateState(true);
  ++m_updateCount;
}

void TvgWideStrings::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes negative.
  if (m_updateCount == 0) return;
  if (--m_updateCount == 0) SetUpdateState(false);
}

bool TvgWideStrings::Equals(const TvgWideStrings& other) const {
  if (GetCount() != other.GetCount()) return false;
  for (int i = 0; i < GetCount(); ++i)
    if (Get(i) != other.Get(i)) return false;
  return true;
}

int TvgWideStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

WideString TvgWideStrings::GetName(int index) const { return WideString(NamePart(Get(index))); }

WideString TvgWideStrings::GetValue(std::u16string_view name) const {
  const int index = IndexOfName(name);
  if (index < 0) return {};
  const WideString text = Get(index);
  // Skips the name's length plus the '=': for "Key=v" and name "Key" that is 4 units, giving "v".
  return text.substr(std::min(text.size(), name.size() + 1));
}

void TvgWideStrings::SetValue(std::u16string_view name, std::u16string_view value) {
  int index = IndexOfName(name);
  // An empty value removes the pair and does not leave "name=" behind.
  if (value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  const WideString line = WideString(name) + u"=" + WideString(value);
  if (m_sorted) {
    // A sorted list cannot take the line in place: replace it by sorted insertion.
    TvgUpdateScope update(*this);
    if (index >= 0) Delete(index);
    Add(line);
    return;
  }
  // A missing name is appended as an empty string and then overwritten, so it ends up last.
  if (index < 0) index = Add(WideString());
  Put(index, line);
}

WideString TvgWideStrings::GetValueFromIndex(int index) const {
  if (index < 0) return {};
  const WideString text = Get(index);
  return text.substr(std::min(text.size(), GetName(index).size() + 1));
}

void TvgWideStrings::SetValueFromIndex(int index, std::u16string_view value) {
  if (value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  // A negative index appends a line whose name is empty, giving "=value".
  if (index < 0) index = Add(WideString());
  Put(index, GetName(index) + u"=" + WideString(value));
}

WideString TvgWideStrings::GetCommaText() const {
  WideString text;
  // ["a","b c"] gives "a,b c"; SetCommaText would read that back as "a", "b" and "c".
  for (int i = 0; i < GetCount(); ++i) text += (i > 0 ? u"," : u"") + Get(i);
  return text;
}

void TvgWideStrings::SetCommaText(std::u16string_view text) {
  TvgUpdateScope update(*this);
  Clear();
  text = UpToNul(text);
  size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < text.size() && IsCommaBlank(text[i])) ++i;
  };
  skipBlanks();
  while (i < text.size()) {
    const size_t start = i;
    while (i < text.size() && !IsCommaBlank(text[i]) && text[i] != u',') ++i;
    // " a, b c,,d" gives "a","b","c","","d": two commas with nothing between them add an empty
    // string, while a trailing comma adds nothing.
    Add(WideString(text.substr(start, i - start)));
    skipBlanks();
    if (i < text.size() && text[i] == u',') {
      ++i;
      skipBlanks();
    }
  }
}

void TvgWideStrings::SetSorted(bool sorted) {
  if (sorted == m_sorted) return;
  // Sort runs while the flag is still false, so a list that skips sorting when already sorted
  // still sorts. Turning the flag off keeps the current order.
  if (sorted) Sort();
  m_sorted = sorted;
}

void TvgWideStrings::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == m_caseSensitive) return;
  m_caseSensitive = caseSensitive;
  if (m_sorted) {
    // The flag is cleared around Sort for the same reason, so the strings are put in order under
    // the new comparison.
    m_sorted = false;
    Sort();
    m_sorted = true;
  }
}

void TvgWideStrings::Error(const char* message, int data) const { throw platform::EListError(message); }

}  // namespace scene
