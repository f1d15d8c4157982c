/*
 * Holds both registry roots as trees of Key nodes in memory, plus a view that rewrites key paths
 * before passing each call on to another registry. Every call splits the path with SplitKeyPath
 * and walks the tree by folded names. Reads go through Find, which never creates anything, while
 * CreateKey and SetValue go through FindOrCreate, which makes any missing keys on the way.
 * Wow32RegistryView keeps only a reference to the registry it wraps, so that registry must outlive
 * it.
 */
#include "platform/machine/MemoryRegistry.h"

#include "platform/machine/WindowsPath.h"

namespace platform {

// Keys and values are kept under their folded names, so lookups ignore case
// and enumerations come sorted; each keeps the name it was created with.
struct MemoryRegistry::Key {
  UnicodeString name;
  // The map keys are folded names; the nodes are owned here, so removing an entry frees its whole
  // subtree.
  std::map<UnicodeString, std::unique_ptr<Key>> subKeys;
  // Each folded value name maps to the name as last written and its data.
  std::map<UnicodeString, std::pair<UnicodeString, RegValue>> values;
};

std::vector<std::u16string_view> SplitKeyPath(std::u16string_view key) {
  std::vector<std::u16string_view> names;
  size_t start = 0;
  // The test is <= so that a path ending without a backslash still yields its last name. Example:
  // "A\\B" pushes "A" (end 1), then "B" (end npos becomes 3). An empty path yields no names.
  while (start <= key.size()) {
    size_t end = key.find(u'\\', start);
    if (end == std::u16string_view::npos) end = key.size();
    if (end > start) names.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

MemoryRegistry::MemoryRegistry() : m_localMachine(std::make_unique<Key>()), m_currentUser(std::make_unique<Key>()) {}

MemoryRegistry::~MemoryRegistry() = default;

const MemoryRegistry::Key* MemoryRegistry::Find(RegRoot root, std::u16string_view key) const {
  // With no names, the loop is skipped and the root itself is returned, so an empty path names the
  // root.
  const Key* node = root == RegRoot::LocalMachine ? m_localMachine.get() : m_currentUser.get();
  for (std::u16string_view name : SplitKeyPath(key)) {
    const auto found = node->subKeys.find(FoldFileName(name));
    if (found == node->subKeys.end()) return nullptr;
    node = found->second.get();
  }
  return node;
}

MemoryRegistry::Key* MemoryRegistry::FindOrCreate(RegRoot root, std::u16string_view key) {
  const auto names = SplitKeyPath(key);
  // Depth is checked before anything is created, so a refused path leaves no partial keys behind.
  if (names.size() > kMaxKeyDepth) return nullptr;
  Key* node = root == RegRoot::LocalMachine ? m_localMachine.get() : m_currentUser.get();
  for (std::u16string_view name : names) {
    auto& slot = node->subKeys[FoldFileName(name)];
    // operator[] has just inserted an empty slot for a new name; the node is made here, and a
    // later call with other letter case reuses it without renaming it.
    if (!slot) {
      slot = std::make_unique<Key>();
      slot->name = UnicodeString(name);
    }
    node = slot.get();
  }
  return node;
}

bool MemoryRegistry::KeyExists(RegRoot root, std::u16string_view key) const { return Find(root, key) != nullptr; }

std::vector<UnicodeString> MemoryRegistry::SubKeyNames(RegRoot root, std::u16string_view key) const {
  std::vector<UnicodeString> names;
  // Enumeration follows map order, which is the order of the folded names, not of creation.
  if (const Key* node = Find(root, key))
    for (const auto& [folded, child] : node->subKeys) names.push_back(child->name);
  return names;
}

std::vector<UnicodeString> MemoryRegistry::ValueNames(RegRoot root, std::u16string_view key) const {
  std::vector<UnicodeString> names;
  if (const Key* node = Find(root, key))
    for (const auto& [folded, entry] : node->values) names.push_back(entry.first);
  return names;
}

std::optional<RegValue> MemoryRegistry::GetValue(RegRoot root, std::u16string_view key,
                                                 std::u16string_view name) const {
  const Key* node = Find(root, key);
  if (node == nullptr) return std::nullopt;
  const auto found = node->values.find(FoldFileName(name));
  if (found == node->values.end()) return std::nullopt;
  return found->second.second;
}

// A key too deep for FindOrCreate is silently not made.
void MemoryRegistry::CreateKey(RegRoot root, std::u16string_view key) { FindOrCreate(root, key); }

void MemoryRegistry::SetValue(RegRoot root, std::u16string_view key, std::u16string_view name, RegValue value) {
  Key* node = FindOrCreate(root, key);
  if (node == nullptr) return;
  // Assigning the pair replaces the stored name as well, so the value keeps the letter case of its
  // latest write.
  node->values[FoldFileName(name)] = { UnicodeString(name), std::move(value) };
}

// Rebuilds the path from its split names, which also drops empty names. Example: under
// LocalMachine, "Software\\Vendor\\App" becomes "Software\\Wow6432Node\\Vendor\\App". "Software"
// alone and "Software\\Wow6432Node\\X" stay as they are, and CurrentUser paths pass unchanged.
UnicodeString Wow32RegistryView::Redirect(RegRoot root, std::u16string_view key) {
  const auto names = SplitKeyPath(key);
  UnicodeString path;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) path.push_back(u'\\');
    path += names[i];
    // Only the first name can trigger the insert, so a later "Software" deeper in the path is left
    // alone.
    const bool underSoftware = root == RegRoot::LocalMachine && i == 0 && SameFileName(names[0], u"Software");
    if (underSoftware && names.size() > 1 && !SameFileName(names[1], u"Wow6432Node")) path += u"\\Wow6432Node";
  }
  return path;
}

bool Wow32RegistryView::KeyExists(RegRoot root, std::u16string_view key) const {
  return m_native.KeyExists(root, Redirect(root, key));
}

std::vector<UnicodeString> Wow32RegistryView::SubKeyNames(RegRoot root, std::u16string_view key) const {
  return m_native.SubKeyNames(root, Redirect(root, key));
}

std::vector<UnicodeString> Wow32RegistryView::ValueNames(RegRoot root, std::u16string_view key) const {
  return m_native.ValueNames(root, Redirect(root, key));
}

std::optional<RegValue> Wow32RegistryView::GetValue(RegRoot root, std::u16string_view key,
                                                    std::u16string_view name) const {
  return m_native.GetValue(root, Redirect(root, key), name);
}

void Wow32RegistryView::CreateKey(RegRoot root, std::u16string_view key) {
  m_native.CreateKey(root, Redirect(root, key));
}

void Wow32RegistryView::SetValue(RegRoot root, std::u16string_view key, std::u16string_view name, RegValue value) {
  m_native.SetValue(root, Redirect(root, key), name, std::move(value));
}

}  // namespace platform
