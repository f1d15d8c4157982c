/*
 * Moves TvgObject trees between objects and the binary and text component stream forms, and clones
 * them. Saving clears names for the duration with TNameGuard; reading clears each name read
 * through ClearName, and the binary loader also skips value errors. Clone and TvgObjectCopier try
 * CopyObjectTree first and otherwise write binary and read it into a new object of the source's
 * class; the copier keeps those bytes per source. Creating from text with an owner splits the text
 * into the root's lines and each first-level child's, reads every piece on its own, and names the
 * children through the designer name provider.
 */
#include "scene/core/ObjectStreaming.h"

#include "scene/core/ClassRegistry.h"
#include "scene/core/ObjectCopy.h"
#include "scene/core/ObjectText.h"
#include "scene/core/ObjectTextSyntax.h"
#include "scene/core/TReader.h"
#include "scene/core/TWeakRef.h"
#include "scene/core/TWriter.h"

namespace scene {

using platform::TMemoryStream;
using platform::TStream;
using platform::TStringList;

namespace {

// Recursion limit for CreateFromText; deeper calls give nullptr.
constexpr int kMaxSplitDepth = 256;

TUniqueNameProvider& DesignerNames() {
  // Empty until SetDesignerNameProvider installs one; while it is empty, created children stay
  // unnamed.
  static TUniqueNameProvider provider;
  return provider;
}

// Clears a component's name for a while and gives it back however the scope
// is left.
class TNameGuard {
 public:
  // The name is saved and cleared here and restored by the destructor. The weak reference keeps a
  // component destroyed in between from being touched.
  explicit TNameGuard(TComponent* component) : m_component(component), m_name(component->GetName()) {
    component->SetName(UnicodeString());
  }
  ~TNameGuard() {
    if (m_component) m_component->SetName(m_name);
  }
  TNameGuard(const TNameGuard&) = delete;
  TNameGuard& operator=(const TNameGuard&) = delete;

 private:
  TWeakRef<TComponent> m_component;
  UnicodeString m_name;
};

// Reader OnSetName handler: every name read is replaced by an empty one.
void ClearName(TComponent*, UnicodeString& name) { name.clear(); }

// Marks each read error as handled, so the reader carries on past the value.
void SkipValueErrors(const platform::Exception&, bool& handled) { handled = true; }

// The text of a stream, decoded as the text reader decodes it.
UnicodeString DecodeText(TStream& stream) {
  // Reads everything from the current position on. A byte-order mark is stripped only for UTF-8;
  // bytes that are not UTF-8 are taken as Windows-1250.
  std::string bytes(size_t(stream.Remaining()), '\0');
  stream.ReadBuffer(bytes.data(), int64_t(bytes.size()));
  if (!IsUtf8ComponentText(bytes)) return platform::Cp1250ToUtf16(bytes);
  const bool bom = bytes.starts_with(object_text::kBom);
  return platform::Utf8ToUtf16(std::string_view(bytes).substr(bom ? object_text::kBom.size() : 0));
}

// Lines as UTF-8 text with a byte-order mark, ready for the text reader.
TMemoryStream EncodeLines(const TStringList& lines) {
  // The mark makes the reader take the text as UTF-8, whatever characters the lines hold.
  const std::string text = std::string(object_text::kBom) + platform::Utf16ToUtf8(lines.GetText());
  return TMemoryStream(text.data(), text.size());
}

UnicodeString Trim(std::u16string_view text) {
  // Drops spaces and every control character from both ends; for example, "  end\r" gives "end".
  size_t first = 0;
  size_t last = text.size();
  while (first < last && text[first] <= u' ') ++first;
  while (last > first && text[last - 1] <= u' ') --last;
  return UnicodeString(text.substr(first, last - first));
}

// "object Name: TClass" becomes "object TClass".
UnicodeString ClearObjectName(const UnicodeString& line) {
  // Keeps nothing before the colon, indentation included: "  object Btn: TButton" gives "object
  // TButton". A line without a colon comes back only trimmed.
  const size_t colon = line.find(u':');
  if (colon == UnicodeString::npos) return Trim(line);
  return u"object " + Trim(std::u16string_view(line).substr(colon + 1));
}

UnicodeString FirstWord(const UnicodeString& trimmed) {
  // Lowercased text up to the first space, or all of it: "Object A: T" gives "object".
  const size_t blank = trimmed.find(u' ');
  return platform::AsciiLowerCase(trimmed.substr(0, blank));
}

TvgObject* CreateFromText(TComponent* owner, TStream& stream, int depth);

// A new object of the class, or nullptr when the class makes none.
TvgObject* NewObject(const TClassInfo* info, TComponent* owner) {
  if (!info || !info->CanCreate()) return nullptr;
  TComponent* made = info->Create(owner);
  auto* object = dynamic_cast<TvgObject*>(made);
  // A created component that is not a TvgObject is freed, and nullptr is returned.
  if (!object) made->Free();
  return object;
}

TvgObject* CreateFromBinary(TComponent* owner, TStream& stream) {
  const int64_t start = stream.GetPosition();
  // Reading the class name moves the stream forward, so it is rewound to start before the root is
  // loaded. An unknown or non-creatable class gives nullptr without loading anything.
  const UnicodeString className = TReader::ReadRootClassName(stream);
  TvgObject* object = NewObject(GetClass(className), owner);
  if (!object) return nullptr;
  try {
    stream.SetPosition(start);
    object->LoadFromBinStream(stream);
  } catch (...) {
    // Frees the half-read object before the exception propagates.
    object->Free();
    throw;
  }
  return object;
}

TvgObject* CreateFromText(TComponent* owner, TStream& stream, int depth) {
  if (depth > kMaxSplitDepth) return nullptr;
  // Without an owner, the text is read as one tree; children are split out only when an owner is
  // given.
  if (!owner) {
    TMemoryStream binary;
    ObjectTextToBinary(stream, binary);
    binary.SetPosition(0);
    return CreateFromBinary(nullptr, binary);
  }
  TStringList rootText;
  std::vector<TStringList> childTexts;
  SplitObjectsInStream(stream, rootText, childTexts);
  TMemoryStream rootSource = EncodeLines(rootText);
  TMemoryStream binary;
  ObjectTextToBinary(rootSource, binary);
  binary.SetPosition(0);
  TvgObject* root = CreateFromBinary(owner, binary);
  if (!root) return nullptr;
  // Each child text is read on its own with owner as its owner, and its own children are split
  // again one level deeper. A child that fails to read is dropped while the rest still load.
  for (const TStringList& childText : childTexts) {
    TMemoryStream childSource = EncodeLines(childText);
    TvgObject* child = nullptr;
    try {
      child = CreateFromText(owner, childSource, depth + 1);
    } catch (const std::exception&) {
      child = nullptr;
    }
    if (!child) continue;
    // Names are given only after the read, because ClearObjectName removed them from the text. The
    // provider is asked only when one is installed.
    if (DesignerNames()) child->SetName(DesignerNames()(owner, child));
    root->AddObject(child);
  }
  return root;
}

// A new object of source's class, read from what source wrote.
TvgObject* ReadCopy(const TvgObject& source, TStream& binary, TComponent* owner) {
  // Created from the source's class info, so the bytes source wrote read back into that same
  // class.
  TvgObject* clone = NewObject(source.ClassInfo(), owner);
  if (!clone) return nullptr;
  try {
    binary.SetPosition(0);
    TReader reader(binary);
    // Names are cleared, but unlike LoadFromBinStream, read errors are not skipped: any error
    // frees the clone and propagates.
    reader.SetOnSetName(ClearName);
    reader.ReadRootComponent(clone);
  } catch (...) {
    clone->Free();
    throw;
  }
  return clone;
}

}  // namespace

// ---- TvgObject ----

void TvgObject::SaveToBinStream(TStream& stream) {
  // The root writes itself unnamed; the guard gives the name back even if writing throws.
  const TNameGuard unnamed(this);
  TWriter writer(stream);
  writer.WriteRootComponent(this);
}

void TvgObject::LoadFromBinStream(TStream& stream) {
  TReader reader(stream);
  reader.SetOnSetName(ClearName);
  reader.SetOnError(SkipValueErrors);
  reader.ReadRootComponent(this);
}

// The text form is converted from the binary form, so it too has no root name.
void TvgObject::SaveToStream(TStream& stream) {
  TMemoryStream binary;
  SaveToBinStream(binary);
  binary.SetPosition(0);
  ObjectBinaryToText(binary, stream);
}

void TvgObject::SaveToStreamNoNames(TStream& stream) {
  // Held through unique_ptr because TNameGuard can be neither copied nor moved. The guards restore
  // the direct children's names when the vector is destroyed after writing; grandchildren keep
  // their names throughout.
  std::vector<std::unique_ptr<TNameGuard>> unnamed;
  for (int i = 0; i < GetChildrenCount(); ++i) unnamed.push_back(std::make_unique<TNameGuard>(GetChild(i)));
  SaveToStream(stream);
}

void TvgObject::LoadFromStream(TStream& stream) {
  TMemoryStream binary;
  ObjectTextToBinary(stream, binary);
  binary.SetPosition(0);
  // Only the root's name is cleared for the read and restored afterwards. Names below it are read
  // as written, and errors propagate.
  const TNameGuard unnamed(this);
  TReader reader(binary);
  reader.ReadRootComponent(this);
}

TvgObject* TvgObject::Clone(TComponent* owner) {
  if (TvgObject* copy = CopyObjectTree(*this, owner)) return copy;
  return CloneThroughStream(*this, owner);
}

void TvgObject::CloneChildFromStream(TStream& stream) {
  // Reads the text with this as owner, then moves the read object's children into this, replacing
  // all existing children. A failed read, or one with no children, changes nothing.
  TvgObject* read = CreateObjectFromStream(this, stream);
  if (!read || read->GetChildrenCount() == 0) return;
  DeleteChildren();
  // The loop relies on SetParent taking the child out of read, so index 0 is always the next one.
  while (read->GetChildrenCount() > 0) {
    TvgObject* child = read->GetChild(0);
    // Visual children that have a Locked property are locked, and every moved child is marked as
    // not stored.
    if (child->IsVisual())
      if (const TPropInfo* locked = GetPropInfo(*child, u"Locked")) locked->SetOrd(*child, 1);
    child->SetStored(false);
    child->SetParent(this);
  }
  if (read->IsVisual() && IsVisual()) TakeLastAlignedSize(read);
}

// ---- TvgObjectCopier ----

TvgObject* TvgObjectCopier::Clone(TvgObject& source, TComponent* owner) {
  // Entries are keyed by address. The weak reference tells whether the object there is still the
  // one recorded; a different or destroyed one resets the entry.
  Written& written = m_written[&source];
  if (written.source.Get() != &source) written = Written { TWeakRef<TvgObject>(&source), {}, true };
  // Once a direct copy has failed for an entry, it is not tried again.
  if (written.direct) {
    if (TvgObject* copy = CopyObjectTree(source, owner)) return copy;
    written.direct = false;
  }
  // The bytes are written on the first streamed clone and reused for every later one.
  if (written.bytes.empty()) {
    TMemoryStream binary;
    source.SaveToBinStream(binary);
    written.bytes = binary.TakeBytes();
  }
  TMemoryStream binary(written.bytes);
  return ReadCopy(source, binary, owner);
}

// ---- global functions ----

TvgObject* CloneThroughStream(TvgObject& source, TComponent* owner) {
  // Written anew on every call, unlike TvgObjectCopier.
  TMemoryStream binary;
  source.SaveToBinStream(binary);
  return ReadCopy(source, binary, owner);
}

TvgObject* CreateObjectFromBinStream(TComponent* owner, TStream& stream) {
  try {
    // By the time an error arrives here, CreateFromBinary has already freed the partial object.
    return CreateFromBinary(owner, stream);
  } catch (const std::exception&) {
    return nullptr;
  }
}

TvgObject* CreateObjectFromStream(TComponent* owner, TStream& stream) {
  try {
    return CreateFromText(owner, stream, 0);
  } catch (const std::exception&) {
    return nullptr;
  }
}

TvgObject* LoadObjectFromStream(TvgObject* object, TStream& stream) {
  if (!object) return nullptr;
  try {
    TMemoryStream binary;
    ObjectTextToBinary(stream, binary);
    binary.SetPosition(0);
    object->LoadFromBinStream(binary);
    return object;
  } catch (const std::exception&) {
    return nullptr;
  }
}

void SplitObjectsInStream(TStream& stream, TStringList& rootText, std::vector<TStringList>& childTexts) {
  TStringList lines;
  try {
    lines.SetText(DecodeText(stream));
  } catch (const std::exception&) {
    return;
  }
  // depth counts object levels below the root. openItems counts open collection items, so their
  // end lines are not taken as object ends.
  int depth = 0;
  int openItems = 0;
  TStringList child;
  for (int i = 0; i < lines.Count(); ++i) {
    // The first line is the root's own header and is not counted. Each later object line opens a
    // level and loses its name. At depth 0 a line goes to the root text; otherwise it goes to the
    // current child, including that child's opening object line and closing end.
    UnicodeString line = lines[i];
    const UnicodeString word = FirstWord(Trim(line));
    if (i > 0 && word == u"object") {
      ++depth;
      line = ClearObjectName(line);
    } else if (word == u"item") {
      ++openItems;
    }
    (depth == 0 ? rootText : child).Add(line);
    if (openItems > 0) {
      // Inside items, each end or end> closes one item.
      if (word == u"end" || word == u"end>") --openItems;
    } else if (word == u"end" && depth > 0) {
      if (depth == 1) {
        childTexts.push_back(std::move(child));
        child = TStringList();
      }
      --depth;
    }
  }
}

// Installing an empty provider turns child naming off.
void SetDesignerNameProvider(TUniqueNameProvider provider) { DesignerNames() = std::move(provider); }

}  // namespace scene
