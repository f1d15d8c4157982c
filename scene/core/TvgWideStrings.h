#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/base/Streams.h"
#include "platform/base/StringList.h"
#include "platform/base/UnicodeText.h"
#include "scene/core/TPersistent.h"

namespace scene {

class TReader;
using platform::WideString;

// The toolkit's list of UTF-16 strings, each with an object reference that the
// list never owns: text, name=value pairs, comma text, files and streams, and
// the stream property "strings". Index and sortedness errors throw
// platform::EListError and leave the list as it was.
class TvgWideStrings : public TPersistent {
 public:
  TvgWideStrings() = default;

  // What a concrete list supplies.
  virtual int CompareStrings(std::u16string_view a, std::u16string_view b) const;
  virtual WideString Get(int index) const = 0;
  virtual int GetCapacity() const { return GetCount(); }
  virtual int GetCount() const = 0;
  virtual TObject* GetObject(int index) const { return nullptr; }
  virtual WideString GetTextStr() const;
  // Replaces string index, keeping its object.
  virtual void Put(int index, const WideString& text);
  virtual void PutObject(int index, TObject* object) {}
  virtual void SetCapacity(int capacity) {}
  virtual void SetTextStr(std::u16string_view text);
  virtual int AddObject(const WideString& text, TObject* object);
  virtual void AddStrings(const platform::TStringList& strings);
  virtual void AddStrings(const TvgWideStrings& strings);
  virtual void Exchange(int index1, int index2);
  virtual int IndexOf(std::u16string_view text) const;
  virtual int IndexOfName(std::u16string_view name) const;
  virtual int IndexOfValue(std::u16string_view value) const;
  virtual void Insert(int index, const WideString& text) = 0;
  // Every failure, a missing file included, leaves the list as it was.
  virtual void LoadFromFile(const std::filesystem::path& hostPath);
  // UTF-16 little-endian after a byte-order mark, else 8-bit text.
  virtual void LoadFromStream(platform::TStream& stream);
  virtual void Move(int currentIndex, int newIndex);
  virtual void SaveToFile(const std::filesystem::path& hostPath) const;
  // 8-bit text (UTF-8) without a byte-order mark.
  virtual void SaveToAnsiFile(const std::filesystem::path& hostPath) const;
  // FF FE, then the text as UTF-16 little-endian, each line ending in CR LF.
  virtual void SaveToStream(platform::TStream& stream) const;
  virtual void SetText(std::u16string_view text) { SetTextStr(text); }
  virtual void Sort() {}
  virtual int Add(const WideString& text);
  virtual void Delete(int index) {}
  virtual void Clear() {}

  int Count() const { return GetCount(); }
  void Append(const WideString& text) { Add(text); }
  void InsertObject(int index, const WideString& text, TObject* object);
  void SetItem(int index, const WideString& text) { Put(index, text); }
  WideString Items(int index) const { return Get(index); }
  WideString operator[](int index) const { return Get(index); }

  void Assign(const TPersistent* source) override;
  void Assign(const platform::TStringList& source);
  void AssignTo(platform::TStringList& target) const;
  // "strings": a list of the strings (objects are not streamed), written when the list is not empty.
  void DefineProperties(TFiler& filer) override;

  void BeginUpdate();
  void EndUpdate();
  int GetUpdateCount() const { return m_updateCount; }
  // Same count and every string equal, ordinal and case-sensitive.
  bool Equals(const TvgWideStrings& other) const;
  int IndexOfObject(const TObject* object) const;

  WideString GetName(int index) const;
  WideString GetValue(std::u16string_view name) const;
  void SetValue(std::u16string_view name, std::u16string_view value);
  WideString GetValueFromIndex(int index) const;
  void SetValueFromIndex(int index, std::u16string_view value);
  // Strings joined by "," without quoting.
  WideString GetCommaText() const;
  // Items end at "," or a character up to U+0020; a blank splits words.
  void SetCommaText(std::u16string_view text);

  bool GetSorted() const { return m_sorted; }
  void SetSorted(bool sorted);
  bool GetCaseSensitive() const { return m_caseSensitive; }
  void SetCaseSensitive(bool caseSensitive);

 protected:
  void AssignTo(TPersistent* dest) const override;
  virtual void SetUpdateState(bool updating) {}
  // Reads the stream property's list of strings; by default each into a
  // vector first, then ReadStrings.
  virtual void ReadStringList(TReader& reader);
  // The strings of the stream property, read whole: Clear, then each added,
  // inside one update.
  virtual void ReadStrings(const std::vector<WideString>& strings);
  // Fails the current operation; nothing of it is carried out.
  [[noreturn]] void Error(const char* message, int data) const;

 private:
  int m_updateCount { 0 };
  bool m_caseSensitive { false };
  bool m_sorted { false };
};

// Keeps a list inside BeginUpdate/EndUpdate, also when an operation throws.
class TvgUpdateScope {
 public:
  explicit TvgUpdateScope(TvgWideStrings& list) : m_list(list) { m_list.BeginUpdate(); }
  TvgUpdateScope(const TvgUpdateScope&) = delete;
  TvgUpdateScope& operator=(const TvgUpdateScope&) = delete;
  ~TvgUpdateScope() { m_list.EndUpdate(); }

 private:
  TvgWideStrings& m_list;
};

// The comparison of list texts: the collation of the user's locale, without
// case at secondary strength or with it (then code units break ties).
int CompareWideStrings(std::u16string_view a, std::u16string_view b, bool caseSensitive);

}  // namespace scene
