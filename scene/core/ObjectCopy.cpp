/*
 * Copies a TvgObject tree by reading and setting each stored property through class info, without
 * writing and reading a component stream. TTreeCopier::Copy builds a root of the source's exact
 * class. CopyComponent then recurses: CopyProperties walks the class's properties, owned objects
 * and collections; CopyDefined replays custom properties through the two filer classes; and each
 * child is created, owned by the new root and parented to its copied parent. Whatever the copier
 * does not handle throws TNeedsStream, and CopyObjectTree turns that, or a std::exception, into
 * nullptr after Copy has freed the partial root. Loaded calls wait until the whole tree is copied.
 */
#include "scene/core/ObjectCopy.h"

#include <cmath>
#include <deque>

#include "scene/core/ClassRegistry.h"
#include "scene/core/TCollection.h"
#include "scene/core/TReader.h"
#include "scene/core/TWeakRef.h"
#include "scene/core/TWriter.h"

namespace scene {
namespace {

// Thrown when a part of the tree needs the stream's own rules; the copy made
// so far is dropped and the caller streams instead.
struct TNeedsStream {};

// Deep trees are left to the stream, which refuses them with its own error.
constexpr int kMaxCopyDepth = 100;

// The custom properties an object writes, with their data, as a writer sees
// them.
class TDefinedSource final : public TFiler {
 public:
  // One custom property: its name and the bytes its write handler produced, later replayed into
  // the target by TDefinedTarget.
  struct Entry {
    explicit Entry(std::u16string_view name) : name(name) {}
    UnicodeString name;
    platform::TMemoryStream data;
  };
  // TDefinedTarget keeps a reference to an entry while it is replayed, and emplace_back on a deque
  // leaves earlier elements where they are.
  std::deque<Entry> entries;  // not a vector: a memory stream does not move

  // Properties that report no data, or have no writer, are left out. FlushBuffer pushes the
  // writer's buffered bytes into entry.data before the writer goes out of scope.
  void DefineProperty(std::u16string_view name, const TReaderProc&, const TWriterProc& write, bool hasData) override {
    if (!hasData || !write) return;
    Entry& entry = entries.emplace_back(name);
    TWriter writer(entry.data);
    write(writer);
    writer.FlushBuffer();
  }
  // Binary data goes from the handler straight into the entry's memory stream, with no TWriter in
  // between.
  void DefineBinaryProperty(std::u16string_view name, const TStreamProc&, const TStreamProc& write,
                            bool hasData) override {
    if (!hasData || !write) return;
    write(entries.emplace_back(name).data);
  }
};

// Hands one custom property's data to the target's read handler of that name.
class TDefinedTarget final : public TFiler {
 public:
  explicit TDefinedTarget(TDefinedSource::Entry& entry) : m_entry(entry) {}
  // Set by the first handler whose name matches, so a name the target defines twice is read only
  // once; CopyDefined checks this flag afterwards.
  bool handled = false;

  // Names are matched with platform::SameText. The data is rewound because the source's write left
  // the position at its end.
  void DefineProperty(std::u16string_view name, const TReaderProc& read, const TWriterProc&, bool) override {
    if (handled || !read || !platform::SameText(name, m_entry.name)) return;
    handled = true;
    m_entry.data.SetPosition(0);
    TReader reader(m_entry.data);
    read(reader);
  }
  void DefineBinaryProperty(std::u16string_view name, const TStreamProc& read, const TStreamProc&, bool) override {
    if (handled || !read || !platform::SameText(name, m_entry.name)) return;
    handled = true;
    m_entry.data.SetPosition(0);
    read(m_entry.data);
  }

 private:
  // Points into TDefinedSource::entries, so that source must outlive this target.
  TDefinedSource::Entry& m_entry;
};

class TTreeCopier {
 public:
  explicit TTreeCopier(const TvgObject& sourceRoot) : m_sourceRoot(sourceRoot) {}

  TvgObject* Copy(TComponent* owner);

 private:
  void CopyComponent(const TComponent& from, TComponent& to, int depth);
  void CopyChild(TComponent& from, TComponent& parent, int depth);
  void CopyProperties(const TPersistent& from, TPersistent& to);
  void CopyProperty(const TPersistent& from, TPersistent& to, const TClassInfo& info, const TPropInfo& prop);
  void CopyOrdinal(const TPersistent& from, TPersistent& to, const TPropInfo& prop);
  void CopyCollection(const TPersistent& from, TPersistent& to, const TPropInfo& prop);
  static void CopyDefined(const TPersistent& from, TPersistent& to);
  void CallLoaded();

  // Held by reference, so the source must outlive the copier. It is also the root passed to
  // GetChildren and the object whose bound handlers force streaming.
  const TvgObject& m_sourceRoot;
  // The new root: children are created with it as their owner, and Copy frees it on any exception.
  TvgObject* m_root { nullptr };
  // The root, then each child once everything below it is copied: the
  // order a reader tells objects they are loaded.
  std::vector<TWeakRef<TComponent>> m_loaded;
};

// Both sides need the very same class info. A subclass on either side, or a missing class info,
// sends the whole copy to the stream.
const TClassInfo& SameClassOf(const TPersistent& from, const TPersistent& to) {
  const TClassInfo* info = from.ClassInfo();
  if (!info || info != to.ClassInfo()) throw TNeedsStream {};
  return *info;
}

// The order is fixed: create the root, flag it loading (unless designing) and reading, fill it,
// clear reading, and only then call Loaded. This way no Loaded runs on a half-copied tree. Any
// exception frees the root and passes on.
TvgObject* TTreeCopier::Copy(TComponent* owner) {
  const TClassInfo* info = m_sourceRoot.ClassInfo();
  if (!info || !info->CanCreate()) throw TNeedsStream {};
  TComponent* made = info->Create(owner);
  m_root = dynamic_cast<TvgObject*>(made);
  if (!m_root) {
    made->Free();
    throw TNeedsStream {};
  }
  try {
    if (!m_root->IsDesigning()) {
      m_root->SetLoading(true);
      m_root->SetName(UnicodeString());
    }
    m_loaded.emplace_back(m_root);
    m_root->SetReading(true);
    CopyComponent(m_sourceRoot, *m_root, 1);
    m_root->SetReading(false);
    CallLoaded();
  } catch (...) {
    m_root->Free();
    throw;
  }
  return m_root;
}

void TTreeCopier::CopyComponent(const TComponent& from, TComponent& to, int depth) {
  // The root counts as depth 1, so a tree nested deeper than kMaxCopyDepth levels is streamed
  // instead.
  if (depth > kMaxCopyDepth) throw TNeedsStream {};
  CopyProperties(from, to);
  // GetChildren is not const, hence the casts. The source root is passed as the root the children
  // are listed for.
  const_cast<TComponent&>(from).GetChildren([&](TComponent* child) { CopyChild(*child, to, depth + 1); },
                                            const_cast<TvgObject*>(&m_sourceRoot));
}

void TTreeCopier::CopyChild(TComponent& from, TComponent& parent, int depth) {
  static const TClassInfo* const objectClass = &Classes().Of<TvgObject>();
  const TClassInfo* info = from.ClassInfo();
  // A child must be a creatable component and either a TvgObject or a class the new parent accepts
  // as a stream child; otherwise the copy falls back.
  if (!info || !info->IsComponent() || !info->CanCreate() ||
      !(info->InheritsFrom(*objectClass) || parent.AcceptsStreamChild(*info)))
    throw TNeedsStream {};
  // Owned by the new root rather than the parent, then attached with SetParentComponent. Its name
  // is cleared, as a read that discards names would leave it.
  TComponent* child = info->Create(m_root);
  child->SetLoading(true);
  child->SetParentComponent(&parent);
  child->SetName(UnicodeString());
  child->SetReading(true);
  // Clears the reading flag even when copying the subtree throws.
  struct TClearReading {
    TComponent* Child;
    ~TClearReading() { Child->SetReading(false); }
  } clearReading { child };
  CopyComponent(from, *child, depth);
  // Added only after its whole subtree is copied, which gives the post-order list that CallLoaded
  // walks.
  m_loaded.emplace_back(child);
}

void TTreeCopier::CopyProperties(const TPersistent& from, TPersistent& to) {
  // Only readable properties whose stored test passes for the source are copied; custom properties
  // follow them.
  const TClassInfo& info = SameClassOf(from, to);
  for (const TPropInfo* prop : info.Properties())
    if (prop->IsReadable() && prop->IsStored(from)) CopyProperty(from, to, info, *prop);
  CopyDefined(from, to);
}

void TTreeCopier::CopyProperty(const TPersistent& from, TPersistent& to, const TClassInfo& info,
                               const TPropInfo& prop) {
  // Owned objects and collections are filled in place through the target's existing object, so
  // they are copied even without a setter. Any other read-only property is skipped.
  const bool ownedObject = prop.Kind() == TPropKind::Owned || prop.Kind() == TPropKind::Collection;
  if (!ownedObject && !prop.IsWritable()) return;
  if (prop.IsOrdinal()) return CopyOrdinal(from, to, prop);
  switch (prop.Kind()) {
    case TPropKind::Float: {
      const double value = prop.GetFloat(from);
      // A value equal to both the property's default and the class's default keeps the target's
      // own value; for example, 0.0 with both defaults 0.0 is not set. NaN and infinities go to
      // the stream.
      if (value == prop.DefaultFloat() && value == info.DefaultFloat(prop)) return;
      if (!std::isfinite(value)) throw TNeedsStream {};
      return prop.SetFloat(to, value);
    }
    case TPropKind::String: {
      UnicodeString value = prop.GetString(from);
      // An empty string is not set, leaving the target's value as it is.
      if (!value.empty()) prop.TakeString(to, std::move(value));
      return;
    }
    case TPropKind::Method:
      // A handler of the root is bound anew by name after the tree is read.
      if (prop.GetMethod(from).Data == static_cast<const TObject*>(&m_sourceRoot)) throw TNeedsStream {};
      // Handlers bound to any other object are not copied at all.
      return;
    case TPropKind::Reference: {
      const auto* component = dynamic_cast<const TComponent*>(prop.GetObject(from));
      // A named component has to be resolved by name, which only the stream does. A null or
      // unnamed reference is not copied.
      if (component && !component->GetName().empty()) throw TNeedsStream {};
      return;
    }
    case TPropKind::Owned: {
      const auto* object = dynamic_cast<const TPersistent*>(prop.GetObject(from));
      if (!object) return;
      auto* target = dynamic_cast<TPersistent*>(prop.GetObject(to));
      // The source holds an object but the target has none to fill, so the stream decides.
      if (!target) throw TNeedsStream {};
      return CopyProperties(*object, *target);
    }
    case TPropKind::Collection: return CopyCollection(from, to, prop);
    default: return;
  }
}

void TTreeCopier::CopyOrdinal(const TPersistent& from, TPersistent& to, const TPropInfo& prop) {
  int64_t value = prop.GetOrd(from);
  // A value equal to a declared default is skipped, leaving the target's own value.
  if (prop.HasDefault() && value == prop.DefaultOrd()) return;
  switch (prop.Kind()) {
    // Booleans become 0 or 1, and chars keep their low 16 bits.
    case TPropKind::Boolean: value = value != 0; break;
    case TPropKind::Char: value = char16_t(value); break;
    case TPropKind::Enumeration:
      // A value without a name is the stream's to refuse.
      if (value < 0 || value >= prop.Enum()->Count()) throw TNeedsStream {};
      break;
    case TPropKind::Set: {
      // Only the bits that have a name travel.
      const int named = std::min(prop.Enum()->Count(), 64);
      // Masks the named bits: with 5 names the mask is (1 << 5) - 1 = 31, so 37 becomes 5. With 64
      // names no mask is applied, where a shift by 64 would be undefined.
      if (named < 64) value &= int64_t((uint64_t(1) << named) - 1);
      break;
    }
    default: break;
  }
  prop.SetOrd(to, value);
}

void TTreeCopier::CopyCollection(const TPersistent& from, TPersistent& to, const TPropInfo& prop) {
  const auto* source = dynamic_cast<const TCollection*>(prop.GetObject(from));
  if (!source) return;
  auto* target = dynamic_cast<TCollection*>(prop.GetObject(to));
  if (!target) throw TNeedsStream {};
  // An empty source leaves the target's items untouched.
  if (source->GetCount() == 0) return;
  // The items are replaced within one update, which the guard closes even if an item throws. Each
  // new item must have its source item's class, as SameClassOf requires.
  target->BeginUpdate();
  struct TEndUpdate {
    TCollection* Collection;
    ~TEndUpdate() { Collection->EndUpdate(); }
  } endUpdate { target };
  target->Clear();
  for (int i = 0; i < source->GetCount(); ++i) CopyProperties(*source->GetItem(i), *target->Add());
}

void TTreeCopier::CopyDefined(const TPersistent& from, TPersistent& to) {
  TDefinedSource defined;
  // Collects every custom property the source writes. Each one must then be read by a target
  // handler of the same name, or the copy falls back.
  const_cast<TPersistent&>(from).DefineProperties(defined);
  for (TDefinedSource::Entry& entry : defined.entries) {
    TDefinedTarget target(entry);
    to.DefineProperties(target);
    if (!target.handled) throw TNeedsStream {};
  }
}

void TTreeCopier::CallLoaded() {
  // Weak references skip components destroyed by an earlier Loaded. While a loading scope is
  // active, the calls are left to that scope instead of being made here.
  for (TWeakRef<TComponent>& loaded : m_loaded) {
    TComponent* component = loaded.Get();
    if (!component) continue;
    if (TLoadingScope* scope = TLoadingScope::Current()) scope->Add(component);
    else component->Loaded();
  }
}

}  // namespace

// When either caught exception arrives here, Copy has already freed its partial tree. Other
// exceptions pass on to the caller.
TvgObject* CopyObjectTree(const TvgObject& source, TComponent* owner) {
  try {
    return TTreeCopier(source).Copy(owner);
  } catch (const TNeedsStream&) {
    return nullptr;
  } catch (const std::exception&) {
    // The stream meets the same value and reports it in its own words.
    return nullptr;
  }
}

}  // namespace scene
