#include "scene/styles/DefaultStyles.h"

#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/base/Streams.h"
#include "platform/base/UnicodeText.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/FlagGuard.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/core/TReader.h"
#include "scene/styles/ToolkitResourceNames.h"
#include "scene/styles/TvgControl.h"

namespace scene {

namespace {

// Takes object and everything below it out of the resource list.
void LeaveResourceList(TvgObject& object) {
  RemoveResource(&object);
  for (int i = 0; i < object.GetChildrenCount(); ++i) LeaveResourceList(*object.GetChild(i));
}

// Whether the style's own Align places it by its siblings: a whole read lays
// it out with them. (vaContents fills the parent, whatever its siblings.)
bool AlignedBySiblings(const TReader::TChildOutline& style) {
  for (const auto& [path, ident] : style.OwnIdents)
    if (platform::SameText(path, "Align"))
      return !platform::SameText(ident, u"vaNone") && !platform::SameText(ident, u"vaContents");
  // An Align given otherwise than by name is left to the whole read.
  for (const std::string& path : style.OwnPaths)
    if (platform::SameText(path, "Align")) return true;
  return false;
}

// The sheet is read whole only once something could tell: a program's first
// frame asks for a few of its styles. Until then each top-level style asked
// for is read alone, into a root of its own that stays out of the resource
// list, while the list holds the place where a whole read would have put the
// sheet. The first lookup or count that reaches that place, a call of
// DefaultStyles, or a style that cannot be read alone, reads the whole sheet
// there. A style read alone streams as it does in the whole sheet unless its
// siblings place it (its own Align lays it out after them) or number it (a
// control's tab order): asking for one of those reads the whole sheet.
class TDefaultSheet final : public IDeferredResources {
 public:
  void Load(std::span<const uint8_t> bytes);
  TvgObject* Whole();
  TvgObject* Find(std::u16string_view name);
  void Free();

  bool Attempted { false };

  // ---- IDeferredResources ----
  void MakeDeferred() override { ReadWhole(); }

 private:
  struct TStyle {
    int64_t Start { 0 };
    int64_t End { 0 };
    bool ReadsAlone { false };
    TvgObject* Alone { nullptr };  // the style read alone, once asked for
  };

  void ReadWhole();
  TvgObject* Read(platform::TMemoryStream& stream);
  bool Index(std::span<const uint8_t> bytes);
  TvgObject* Style(TStyle& style);
  TvgObject* ReadAlone(const TStyle& style);

  std::span<const uint8_t> m_bytes;
  int64_t m_childrenStart { 0 };
  std::vector<TStyle> m_styles;
  // Each ResourceName (lower case A-Z) with the styles whose objects are given it, in order.
  std::unordered_map<UnicodeString, std::vector<size_t>> m_named;
  // Roots of styles read alone, freed with the sheet: a lookup's caller may
  // still be copying from one when the whole sheet is read.
  std::vector<TvgObject*> m_aloneRoots;
  TvgObject* m_root { nullptr };
  bool m_deferred { false };
  bool m_reading { false };  // a read under way (a global lookup may nest one)
};

void TDefaultSheet::Load(std::span<const uint8_t> bytes) {
  m_bytes = bytes;
  // A stream the outline does not take is read whole, which decides as it always has.
  if (!Index(bytes)) return ReadWhole();
  m_deferred = true;
  DeferResources(*this);
}

bool TDefaultSheet::Index(std::span<const uint8_t> bytes) {
  platform::TMemoryStream stream(bytes.data(), bytes.size());
  const std::optional<TReader::TOutline> outline = TReader::ReadOutline(stream);
  if (!outline) return false;
  m_childrenStart = outline->ChildrenStart;
  const TClassInfo& controlClass = Classes().Of<TvgControl>();
  for (const TReader::TChildOutline& child : outline->Children) {
    const TClassInfo* info = Classes().GetClassUtf8(child.ClassName);
    const bool control = info && info->InheritsFrom(controlClass);
    m_styles.push_back({ child.Start, child.End, !control && !AlignedBySiblings(child) });
    for (const UnicodeString& name : child.ResourceNames) {
      std::vector<size_t>& styles = m_named[platform::AsciiLowerCase(name)];
      if (styles.empty() || styles.back() != m_styles.size() - 1) styles.push_back(m_styles.size() - 1);
    }
  }
  return true;
}

void TDefaultSheet::ReadWhole() {
  m_deferred = false;
  platform::TMemoryStream stream(m_bytes.data(), m_bytes.size());
  m_root = Read(stream);
}

// Until the read ends the sheet answers no lookup, as a sheet read whole never
// did before its root was set: an object that asks for its class's style while
// it is read (a control styled in its constructor) would otherwise read the
// style that holds it again, without end.
TvgObject* TDefaultSheet::Read(platform::TMemoryStream& stream) {
  const FlagGuard reading(m_reading);
  return CreateObjectFromBinStream(nullptr, stream);
}

TvgObject* TDefaultSheet::Whole() {
  if (m_reading) return nullptr;
  if (m_deferred) MakeDeferredResources(*this);
  return m_root;
}

TvgObject* TDefaultSheet::Find(std::u16string_view name) {
  if (name.empty() || m_reading) return nullptr;
  if (m_deferred) {
    const auto named = m_named.find(platform::AsciiLowerCase(name));
    if (named == m_named.end()) return nullptr;
    for (const size_t index : named->second) {
      TvgObject* style = Style(m_styles[index]);
      if (!m_deferred) break;  // the whole sheet was read meanwhile
      if (platform::SameText(style->GetResourceName(), name)) return style;
      if (TvgObject* found = style->FindResource(name)) return found;
    }
    if (m_deferred) return nullptr;
  }
  return m_root ? m_root->FindResource(name) : nullptr;
}

// The style read alone; nullptr when the whole sheet is read instead (a style
// that cannot be read alone, or whose read fails, which decides as a whole
// read does).
TvgObject* TDefaultSheet::Style(TStyle& style) {
  if (!style.Alone && style.ReadsAlone) style.Alone = ReadAlone(style);
  if (!style.Alone) MakeDeferredResources(*this);
  return style.Alone;
}

// The root's own record, the style, and the end of the root's children.
TvgObject* TDefaultSheet::ReadAlone(const TStyle& style) {
  std::vector<uint8_t> bytes(m_bytes.begin(), m_bytes.begin() + m_childrenStart);
  bytes.insert(bytes.end(), m_bytes.begin() + style.Start, m_bytes.begin() + style.End);
  bytes.push_back(0);
  platform::TMemoryStream stream(std::move(bytes));
  TvgObject* root = Read(stream);
  if (!root) return nullptr;
  LeaveResourceList(*root);
  m_aloneRoots.push_back(root);
  return root->GetChildrenCount() == 1 ? root->GetChild(0) : nullptr;
}

void TDefaultSheet::Free() {
  if (std::exchange(m_deferred, false)) DropDeferredResources(*this);
  for (TvgObject* root : std::exchange(m_aloneRoots, {})) root->Free();
  if (TvgObject* root = std::exchange(m_root, nullptr)) root->Free();
  m_styles.clear();
  m_named.clear();
  Attempted = false;
}

// Freed by FreeDefaultStyles, never by a static destructor: the lists its
// objects leave on destruction may be gone by then. Never destroyed itself,
// so what it holds at the exit is still reachable.
TDefaultSheet& Sheet() {
  static TDefaultSheet& sheet = *new TDefaultSheet;
  return sheet;
}

}  // namespace

TvgObject* DefaultStyles() { return Sheet().Whole(); }

TvgObject* FindDefaultStyle(std::u16string_view name) { return Sheet().Find(name); }

void LoadDefaultStyles() {
  TDefaultSheet& sheet = Sheet();
  if (sheet.Attempted) return;
  sheet.Attempted = true;
  if (const auto bytes = platform::LinkedResources().Find(resource_names::kDefaultStyle)) sheet.Load(*bytes);
}

// A later need loads the sheet again (a toolkit started anew).
void FreeDefaultStyles() { Sheet().Free(); }

}  // namespace scene
