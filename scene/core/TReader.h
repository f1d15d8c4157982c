#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "scene/core/TFiler.h"
#include "scene/core/TWeakRef.h"

namespace scene {

class TClassInfo;
class TPropInfo;
class TPersistent;

// Reads a binary component stream ("TPF0") into objects: creates the children
// through the class registry, sets published properties through their
// setters, hands custom properties to DefineProperties, resolves references
// and handlers by name after the tree, and calls Loaded.
//
// Errors throw EComponentStreamError with the message of the situation
// ("Invalid stream format", "Class X not found", "Property X does not exist",
// "Invalid property path", "Invalid property value", "Property is read-only").
// A value error goes to the error hook first; when the hook handles it the
// value is skipped and reading goes on. Format errors always end the read.
class TReader final : public TFiler {
  friend class TBinaryToText;

 public:
  using TSetNameHook = std::function<void(TComponent* component, UnicodeString& name)>;
  using TErrorHook = std::function<void(const platform::Exception& error, bool& handled)>;
  using TRootNameHook = std::function<void(const UnicodeString& name)>;
  using TPropertyReadHook = std::function<void(TPersistent& instance, const TPropInfo& prop)>;

  explicit TReader(platform::TStream& stream);
  // Leaves the stream positioned after the last byte read.
  ~TReader() override;

  // Called with each object's name below the root before it is set.
  void SetOnSetName(TSetNameHook hook) { m_onSetName = std::move(hook); }
  void SetOnError(TErrorHook hook) { m_onError = std::move(hook); }
  // Told the name the stream gives its root, as read; a root in the design
  // state is not given it (its designer names it).
  void SetOnRootName(TRootNameHook hook) { m_onRootName = std::move(hook); }
  // Told of each published property once its value from the stream is set;
  // a reference or handler that names a component is set later, once resolved.
  void SetOnPropertyRead(TPropertyReadHook hook) { m_onPropertyRead = std::move(hook); }
  // Strict reading also refuses references and handlers that do not resolve,
  // and a property given twice in one object.
  void SetStrict(bool strict) { m_strict = strict; }
  // The rules for a file a tool reads whole, which no writer makes otherwise:
  // the root's class must be registered even when a root is handed in, and
  // be that root's class or one it derives from; a property given twice in
  // one object is refused.
  void SetFileRules(bool fileRules) { m_fileRules = fileRules; }

  // Reads the signature and the root record into root, or, when root is
  // nullptr, into a new instance of the stream's root class (owner nullptr).
  // Returns the root. On an error a root made here is freed.
  TComponent* ReadRootComponent(TComponent* root = nullptr);

  // The root's class name after the signature and prefix.
  static UnicodeString ReadRootClassName(platform::TStream& stream);

  // Each child of the root as a stretch of the stream, with its class, the
  // property paths it gives itself (and the identifiers among their values)
  // and every ResourceName that it and the objects below it are given. Read
  // over, nothing made: nullopt unless the stream holds only scene objects,
  // none named and none with a prefix, and every value passes the checks a
  // read makes of its bytes (a stream refused here may still be one a read
  // takes).
  struct TChildOutline {
    int64_t Start { 0 };
    int64_t End { 0 };
    std::string ClassName;
    std::vector<std::string> OwnPaths;
    // The paths among OwnPaths given an identifier, with it.
    std::vector<std::pair<std::string, UnicodeString>> OwnIdents;
    std::vector<UnicodeString> ResourceNames;
  };
  struct TOutline {
    int64_t ChildrenStart { 0 };  // just after the root's properties
    std::vector<TChildOutline> Children;
  };
  static std::optional<TOutline> ReadOutline(platform::TStream& stream);

  // ---- value calls for DefineProperties handlers ----
  TValueType NextValue();
  TValueType ReadValue();
  int32_t ReadInteger();
  int64_t ReadInt64();
  double ReadFloat();
  bool ReadBoolean();
  UnicodeString ReadString();
  // As ReadString, the string added to the end of text.
  void AppendString(UnicodeString& text);
  UnicodeString ReadIdent();
  char16_t ReadChar();
  void ReadListBegin();
  void ReadListEnd();
  bool EndOfList();
  // With checkText, refuses the text a read would refuse (UTF-8 strings,
  // identifiers and names that are not UTF-8).
  void SkipValue(bool checkText = false);
  // The list of strings that starts here, looked over and not read: how many
  // strings lead it and their UTF-16 units at most, so that room for them can
  // be made once. The count stops at the first value that is not a string the
  // stream holds whole; nothing is refused here.
  struct TStringListSize {
    int64_t Count { 0 };
    int64_t Units { 0 };
  };
  TStringListSize PeekStringListSize();
  // Position of the next byte in the stream.
  int64_t GetPosition() const { return m_bufferStart + m_bufferPos; }

  // The component whose properties are being read, and its stream parent.
  TComponent* GetOwner() const { return m_root; }
  TComponent* GetParent() const { return m_parent; }

  void DefineProperty(std::u16string_view name, const TReaderProc& read, const TWriterProc& write,
                      bool hasData) override;
  void DefineBinaryProperty(std::u16string_view name, const TStreamProc& read, const TStreamProc& write,
                            bool hasData) override;

 private:
  struct TFixup {
    TWeakRef<TObject> Instance;
    const TPropInfo* Prop;
    UnicodeString Name;
    int64_t Offset;
  };
  struct TPrefix {
    uint8_t Flags { 0 };
    std::optional<int64_t> Position;
  };

  // Bytes. The window is the stretch of the stream at hand: a memory
  // stream's own bytes, read in place, or what was last read into m_buffer.
  // Fill moves it to the position after it; false when no byte is there.
  bool Fill();
  void ReadBytes(void* buffer, int64_t count);
  // The next count bytes, valid until the window moves.
  std::string_view ReadBytesInPlace(int64_t count, std::string& held);
  UnicodeString ReadWideUnits(int64_t units);
  uint8_t ReadByte();
  uint32_t ReadUInt32();
  uint8_t PeekByte();
  int64_t BytesLeft() const;
  int64_t CheckedCount(int64_t count);
  std::string ReadShortUtf8();
  UnicodeString ReadEightBit(int64_t count);
  void AppendEightBit(int64_t count, UnicodeString& text);
  // The length after a vaString's or a vaLString's type.
  int64_t ReadEightBitCount(TValueType type);
  UnicodeString ReadStringOf(TValueType type);
  UnicodeString ReadShortString();
  int64_t ReadIntegerValue(TValueType type);
  TValueType ReadValueType();
  void CheckSignature();
  TPrefix ReadPrefix();

  // Objects.
  TOutline ReadOutline();
  // Reads an object's prefix, class and name, refusing a prefix or a name;
  // returns its class, valid until the next header.
  std::string_view OutlineHeader();
  void OutlineChild(TChildOutline& child, bool top);
  void ReadComponentData(TComponent* component);
  void ReadChild(TComponent* parent);
  // The property names one object or collection item was given, compared
  // without regard to case for A-Z: a strict read refuses a second value.
  using TGivenNames = std::set<std::string>;
  void ReadProperty(TPersistent* instance, TGivenNames& given);
  void ReadPropValue(TPersistent* instance, const TPropInfo& prop);
  void ReadCollection(TPersistent* instance, const TPropInfo& prop);
  bool OfferCustomProperty(TPersistent* instance, std::u16string_view name);
  void ReadPropPath(TPersistent* instance, std::string_view path);
  const TClassInfo* ClassOf(const TPersistent& instance);
  void ResolveFixups();
  void CallLoaded(bool failed);
  void ReadSetValue(TPersistent* instance, const TPropInfo& prop);
  TComponent* FindReferenced(std::u16string_view name) const;

  // Errors.
  [[noreturn]] void FormatError(const std::string& message) const;
  [[noreturn]] void FormatErrorAt(const std::string& message, int64_t offset) const;
  [[noreturn]] void ValueError(const std::string& message) const;
  bool HandleValueError(const platform::Exception& error);
  void ReportValueError(const platform::Exception& error, int64_t offset);
  // Counts nesting (objects, lists, collections) so that a hostile stream
  // cannot exhaust the stack: beyond 256 levels it is "Invalid stream format".
  struct TNesting {
    explicit TNesting(TReader& reader);
    ~TNesting() { --m_reader.m_depth; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;
    TReader& m_reader;
  };
  void Seek(int64_t position);
  // Past the string value here: its UTF-16 units at most; none, and the
  // position anywhere, for another value or one the stream cuts short.
  std::optional<int64_t> SkipStringForUnits();
  UnicodeString UniqueRootName(const UnicodeString& name, TComponent* root) const;

  platform::TStream& m_stream;
  // Read in place; the stream must not change while it is being read.
  const platform::TMemoryStream* m_memory { nullptr };
  // Left unfilled: only the bytes a read put there are looked at, and a
  // reader made for a few bytes of a custom property pays no 4 KiB clear.
  std::array<uint8_t, 4096> m_buffer;
  const uint8_t* m_window { m_buffer.data() };
  int64_t m_bufferStart { 0 };  // stream position of m_window[0]
  int64_t m_bufferPos { 0 };
  int64_t m_bufferEnd { 0 };
  int64_t m_streamSize { 0 };
  int m_depth { 0 };
  int64_t m_itemOffset { 0 };  // start of the property being read, for messages

  TSetNameHook m_onSetName;
  TErrorHook m_onError;
  TRootNameHook m_onRootName;
  TPropertyReadHook m_onPropertyRead;
  bool m_strict { false };
  bool m_fileRules { false };

  TComponent* m_parent { nullptr };
  std::vector<TFixup> m_fixups;
  // Created here, in creation order; a deque, since a weak reference that
  // moves registers anew with its object.
  std::deque<TWeakRef<TComponent>> m_objects;
  std::vector<size_t> m_finished;  // indexes into m_objects, as reading finished
  // The class last looked up: an object's properties come one after another.
  const std::type_info* m_lastType { nullptr };
  const TClassInfo* m_lastClass { nullptr };
  std::string m_lastOutlinedClass;  // a scene object class the outline has checked

  // Custom property being offered to DefineProperties.
  std::u16string_view m_customName;
  bool m_customHandled { false };
};

// While one is alive, readers leave Loaded to it: what they read is told
// Loaded when the scope ends (a window cloning styles while it loads).
class TLoadingScope {
 public:
  TLoadingScope();
  ~TLoadingScope();
  TLoadingScope(const TLoadingScope&) = delete;
  TLoadingScope& operator=(const TLoadingScope&) = delete;

  static TLoadingScope* Current();
  void Add(TComponent* component) { m_loaded.emplace_back(component); }

 private:
  TLoadingScope* m_outer;
  std::deque<TWeakRef<TComponent>> m_loaded;  // not a vector: see TReader::m_objects
};

}  // namespace scene
