/*
 * Reads the version resource of a Windows PE image, from bytes in memory or from a file opened by
 * path. ByteSource gives bounds-checked little-endian reads. LocateResources walks the headers and
 * section table to find the resource directory. ReadVersionBlob then descends type, name and
 * language, and copies at most 0xFFFF bytes of the resource. ParseVersionBlob walks the nested
 * blocks of those bytes into a PeVersionInfo of fixed versions, string tables and translations.
 * Offsets taken from the image are checked before use, and a malformed header or resource path
 * gives nullopt.
 */
#include "platform/machine/PeVersion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/base/SafeFiles.h"
#include "platform/machine/WindowsPath.h"

namespace platform {
namespace {

constexpr uint32_t kVersionResourceType = 16;
constexpr uint32_t kVersionResourceName = 1;
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
// A version block's length field has 16 bits: no version resource is longer.
constexpr uint64_t kMaxVersionBlock = 0xFFFF;
// Two 16-bit counts can together claim 131070 entries; reading stops at this many.
constexpr uint32_t kMaxDirectoryEntries = 4096;

// Random access to the bytes of an image, each read checked against its size.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  virtual bool Read(uint64_t offset, void* out, size_t count) const = 0;

  // Little-endian: bytes 0x34 0x12 give 0x1234.
  std::optional<uint16_t> U16(uint64_t offset) const {
    uint8_t b[2];
    if (!Read(offset, b, 2)) return std::nullopt;
    return uint16_t(b[0] | b[1] << 8);
  }
  std::optional<uint32_t> U32(uint64_t offset) const {
    uint8_t b[4];
    if (!Read(offset, b, 4)) return std::nullopt;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
};

class SpanSource final : public ByteSource {
 public:
  explicit SpanSource(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
  uint64_t Size() const override { return m_bytes.size(); }
  bool Read(uint64_t offset, void* out, size_t count) const override {
    // offset is checked first so that size - offset cannot wrap; writing the test as a subtraction
    // keeps offset + count from overflowing.
    if (offset > m_bytes.size() || count > m_bytes.size() - offset) return false;
    std::copy_n(m_bytes.data() + offset, count, static_cast<uint8_t*>(out));
    return true;
  }

 private:
  std::span<const uint8_t> m_bytes;
};

class FileSource final : public ByteSource {
 public:
  // The descriptor is borrowed, not closed here; the size is fixed when the source is made, and
  // reads past it fail even if the file grows.
  FileSource(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
  uint64_t Size() const override { return m_size; }
  bool Read(uint64_t offset, void* out, size_t count) const override {
    if (offset > m_size || count > m_size - offset) return false;
    auto* bytes = static_cast<uint8_t*>(out);
    while (count > 0) {
      // Short reads loop for the rest; EINTR retries, and a zero read (end of file reached early)
      // or any other error fails the whole read.
      const ssize_t n = ::pread(m_fd, bytes, count, off_t(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes += n, offset += uint64_t(n), count -= size_t(n);
    }
    return true;
  }

 private:
  int m_fd;
  uint64_t m_size;
};

struct Section {
  uint32_t virtualAddress;
  uint32_t virtualSize;
  uint32_t rawSize;
  uint32_t rawOffset;
};

// Where the resource directory lies in the file, and how far its section reaches.
struct ResourceArea {
  std::vector<Section> sections;
  uint64_t base { 0 };
  uint64_t end { 0 };
};

// The RVA must fall inside a section's raw bytes. Example: a section at VA 0x2000, raw offset
// 0x600 and raw size 0x400 maps RVA 0x2100 to file offset 0x700 and sets sectionEnd to 0xA00.
// sectionEnd is written only on a match, and the sums are done in 64 bits so they cannot wrap.
std::optional<uint64_t> FileOffsetOfRva(const std::vector<Section>& sections, uint32_t rva, uint64_t& sectionEnd) {
  for (const Section& s : sections) {
    const uint64_t span = s.rawSize;
    if (uint64_t(rva) >= s.virtualAddress && uint64_t(rva) < uint64_t(s.virtualAddress) + span) {
      sectionEnd = uint64_t(s.rawOffset) + span;
      return uint64_t(s.rawOffset) + (rva - s.virtualAddress);
    }
  }
  return std::nullopt;
}

std::optional<ResourceArea> LocateResources(const ByteSource& image) {
  uint8_t mz[2];
  if (!image.Read(0, mz, 2) || mz[0] != 'M' || mz[1] != 'Z') return std::nullopt;
  // The 32-bit value at 0x3C gives the file offset of the PE signature.
  const auto peOffset = image.U32(0x3C);
  if (!peOffset) return std::nullopt;
  const uint64_t pe = *peOffset;
  const auto signature = image.U32(pe);
  if (!signature || *signature != 0x00004550) return std::nullopt;
  // The COFF header follows the 4-byte signature; its section count is at +2, the optional header
  // size at +16, and the optional header starts 20 bytes in.
  const uint64_t coff = pe + 4;
  const auto sectionCount = image.U16(coff + 2);
  const auto optionalSize = image.U16(coff + 16);
  const uint64_t optional = coff + 20;
  const auto magic = image.U16(optional);
  if (!sectionCount || !optionalSize || !magic) return std::nullopt;
  const bool pe32Plus = *magic == 0x20B;
  if (!pe32Plus && *magic != 0x10B) return std::nullopt;
  // The directory count and the directory table sit 16 bytes further on in the PE32+ layout.
  // Directory entries are 8 bytes each, so index 2 starts 16 bytes in.
  const uint64_t countField = optional + (pe32Plus ? 108 : 92);
  const uint64_t directories = optional + (pe32Plus ? 112 : 96);
  const auto directoryCount = image.U32(countField);
  const uint64_t resourceEntry = directories + 2 * 8;
  // The resource entry must exist by count and lie inside the declared optional header.
  if (!directoryCount || *directoryCount < 3 || resourceEntry + 8 > optional + *optionalSize) return std::nullopt;
  const auto resourceRva = image.U32(resourceEntry);
  // An RVA of zero means the image has no resources.
  if (!resourceRva || *resourceRva == 0) return std::nullopt;

  ResourceArea area;
  // The section table follows the optional header, with 40-byte entries and their fields at +8,
  // +12, +16 and +20.
  const uint64_t table = optional + *optionalSize;
  for (uint32_t i = 0; i < *sectionCount; ++i) {
    const uint64_t entry = table + uint64_t(i) * 40;
    const auto virtualSize = image.U32(entry + 8), virtualAddress = image.U32(entry + 12);
    const auto rawSize = image.U32(entry + 16), rawOffset = image.U32(entry + 20);
    // Any short read rejects the whole image rather than using a partial section list.
    if (!virtualSize || !virtualAddress || !rawSize || !rawOffset) return std::nullopt;
    area.sections.push_back({ *virtualAddress, *virtualSize, *rawSize, *rawOffset });
  }
  const auto base = FileOffsetOfRva(area.sections, *resourceRva, area.end);
  if (!base) return std::nullopt;
  area.base = *base;
  // Clamping to the file size means every later check against end also keeps reads inside the
  // file.
  area.end = std::min(area.end, image.Size());
  return area;
}

struct DirectoryEntry {
  uint32_t name;
  uint32_t offset;
};

// The entries of one resource directory, checked to lie inside the section.
std::vector<DirectoryEntry> ReadDirectory(const ByteSource& image, const ResourceArea& area, uint64_t offset) {
  // offset is relative to the start of the resource directory. The 16-byte header holds the named
  // and numbered counts at +12 and +14, and the 8-byte entries follow it.
  const uint64_t directory = area.base + offset;
  if (directory + 16 > area.end) return {};
  const auto named = image.U16(directory + 12), numbered = image.U16(directory + 14);
  if (!named || !numbered) return {};
  const uint32_t count = std::min<uint32_t>(uint32_t(*named) + *numbered, kMaxDirectoryEntries);
  std::vector<DirectoryEntry> entries;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t entry = directory + 16 + uint64_t(i) * 8;
    // A truncated table keeps the entries read so far.
    if (entry + 8 > area.end) break;
    // A file that shrank since its size was taken reads short.
    const auto name = image.U32(entry), offset = image.U32(entry + 4);
    if (!name || !offset) break;
    entries.push_back({ *name, *offset });
  }
  return entries;
}

// The high bit of an entry's offset marks a subdirectory; it is cleared before the offset is used.
constexpr uint32_t kSubdirectory = 0x80000000u;

// With no id, the first entry is taken.
std::optional<DirectoryEntry> PickEntry(const std::vector<DirectoryEntry>& entries, std::optional<uint32_t> id) {
  for (const DirectoryEntry& entry : entries)
    if (!id || entry.name == *id) return entry;
  return std::nullopt;
}

// The bytes of the version resource: type 16, name 1 (else the first name), first language.
std::optional<std::vector<uint8_t>> ReadVersionBlob(const ByteSource& image) {
  const auto area = LocateResources(image);
  if (!area) return std::nullopt;
  // Type and name must both point to subdirectories; the language must be a leaf that points to a
  // 16-byte data entry with the data's RVA at +0 and its size at +4.
  auto type = PickEntry(ReadDirectory(image, *area, 0), kVersionResourceType);
  if (!type || !(type->offset & kSubdirectory)) return std::nullopt;
  const auto names = ReadDirectory(image, *area, type->offset & ~kSubdirectory);
  auto name = PickEntry(names, kVersionResourceName);
  if (!name) name = PickEntry(names, std::nullopt);
  if (!name || !(name->offset & kSubdirectory)) return std::nullopt;
  const auto language = PickEntry(ReadDirectory(image, *area, name->offset & ~kSubdirectory), std::nullopt);
  if (!language || (language->offset & kSubdirectory)) return std::nullopt;
  const uint64_t dataEntry = area->base + language->offset;
  if (dataEntry + 16 > area->end) return std::nullopt;
  const auto rva = image.U32(dataEntry), size = image.U32(dataEntry + 4);
  if (!rva || !size) return std::nullopt;
  uint64_t sectionEnd = 0;
  // The data RVA is mapped again on its own, since it may lie in a different section from the
  // directory.
  const std::optional<uint64_t> offset = FileOffsetOfRva(area->sections, *rva, sectionEnd);
  const uint64_t available = std::min(sectionEnd, image.Size());
  if (!offset || *offset >= available) return std::nullopt;
  const uint64_t start = *offset;
  // Example: a declared size of 0x20000 is cut to 0xFFFF, and then to what remains of the section
  // in the file.
  const uint64_t length = std::min<uint64_t>({ *size, kMaxVersionBlock, available - start });
  std::vector<uint8_t> blob(length);
  // The read can still fail if the file shrank after its size was taken.
  if (!image.Read(start, blob.data(), blob.size())) return std::nullopt;
  return blob;
}

// One block of a version resource: length, value length, type, key, value, children.
struct VersionBlock {
  UnicodeString key;
  // Offsets into the blob, with valueStart <= valueEnd <= childrenStart <= end.
  size_t valueStart { 0 };
  size_t valueEnd { 0 };
  size_t childrenStart { 0 };
  size_t end { 0 };
  bool textValue { false };
};

// Rounds up to a multiple of 4: 13 gives 16, and 16 stays 16.
size_t Align4(size_t offset) { return (offset + 3) & ~size_t(3); }

// Does no bounds check; callers must ensure offset + 2 lies within the blob.
uint16_t U16At(std::span<const uint8_t> blob, size_t offset) { return uint16_t(blob[offset] | blob[offset + 1] << 8); }

// Example: a block at 0 with key "VS_VERSION_INFO" (15 chars) has its terminator at 36, so
// valueStart is Align4(38) = 40. A binary valueLength of 52 then gives valueEnd 92 and
// childrenStart 92. Every offset is clamped to end, so a wrong length field cannot reach outside
// the block.
std::optional<VersionBlock> ParseBlock(std::span<const uint8_t> blob, size_t offset, size_t limit) {
  if (offset + 6 > limit) return std::nullopt;
  const size_t length = U16At(blob, offset);
  const size_t valueLength = U16At(blob, offset + 2);
  VersionBlock block;
  block.textValue = U16At(blob, offset + 4) == 1;
  // Requiring at least 6 bytes also makes each child end past its start, so ForEachChild always
  // advances.
  if (length < 6 || offset + length > limit) return std::nullopt;
  block.end = offset + length;
  size_t i = offset + 6;
  for (; i + 2 <= block.end && U16At(blob, i) != 0; i += 2) block.key.push_back(char16_t(U16At(blob, i)));
  if (i + 2 > block.end) return std::nullopt;  // key without its terminator
  block.valueStart = std::min(Align4(i + 2), block.end);
  // Text values count their length in UTF-16 units; binary values count it in bytes.
  const size_t valueBytes = block.textValue ? valueLength * 2 : valueLength;
  block.valueEnd = std::min(block.valueStart + valueBytes, block.end);
  block.childrenStart = std::min(Align4(block.valueEnd), block.end);
  return block;
}

template <class Visit>
void ForEachChild(std::span<const uint8_t> blob, const VersionBlock& parent, Visit visit) {
  size_t offset = parent.childrenStart;
  // Stops at the first child that fails to parse; later siblings are not read.
  while (auto child = ParseBlock(blob, offset, parent.end)) {
    visit(*child);
    offset = Align4(child->end);
  }
}

UnicodeString TextValue(std::span<const uint8_t> blob, const VersionBlock& block) {
  UnicodeString text;
  // Stops at a NUL or the value's end; an odd trailing byte is ignored.
  for (size_t i = block.valueStart; i + 2 <= block.valueEnd; i += 2) {
    const char16_t c = char16_t(U16At(blob, i));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

// Each version is stored as two little-endian 32-bit values, the more significant first. Example:
// bytes 02 00 01 00 04 00 03 00 give words 2, 1, 4, 3 at offsets 0, 2, 4, 6, and so the result is
// {1, 2, 3, 4}.
std::optional<std::array<uint16_t, 4>> VersionNumbers(std::span<const uint8_t> blob, size_t at) {
  const auto word = [&](size_t offset) { return U16At(blob, at + offset); };
  return std::array<uint16_t, 4> { word(2), word(0), word(6), word(4) };
}

void ReadFixedInfo(std::span<const uint8_t> blob, const VersionBlock& root, PeVersionInfo& info) {
  // A shorter value leaves both fixed versions unset; the reads below stay within the first 24
  // bytes.
  if (root.valueEnd - root.valueStart < 52) return;
  const size_t at = root.valueStart;
  const uint32_t signature = U16At(blob, at) | uint32_t(U16At(blob, at + 2)) << 16;
  if (signature != kFixedInfoSignature) return;
  // File version at +8, product version at +16; each is eight bytes.
  info.fixedFileVersion = VersionNumbers(blob, at + 8);
  info.fixedProductVersion = VersionNumbers(blob, at + 16);
}

std::optional<PeVersionInfo> ParseVersionBlob(std::span<const uint8_t> blob) {
  const auto root = ParseBlock(blob, 0, blob.size());
  // The root key must match exactly, letter case included.
  if (!root || root->key != u"VS_VERSION_INFO") return std::nullopt;
  PeVersionInfo info;
  ReadFixedInfo(blob, *root, info);
  ForEachChild(blob, *root, [&](const VersionBlock& group) {
    if (group.key == u"StringFileInfo") {
      ForEachChild(blob, group, [&](const VersionBlock& table) {
        PeVersionInfo::StringTable strings { table.key, {} };
        ForEachChild(blob, table,
                     [&](const VersionBlock& item) { strings.strings.emplace_back(item.key, TextValue(blob, item)); });
        info.stringTables.push_back(std::move(strings));
      });
    } else if (group.key == u"VarFileInfo") {
      ForEachChild(blob, group, [&](const VersionBlock& var) {
        if (var.key != u"Translation") return;
        // Each 4-byte entry is read as a 32-bit value: bytes 09 04 b0 04 give 0x04B00409.
        for (size_t i = var.valueStart; i + 4 <= var.valueEnd; i += 4)
          info.translations.push_back(U16At(blob, i) | uint32_t(U16At(blob, i + 2)) << 16);
      });
    }
  });
  return info;
}

std::optional<PeVersionInfo> ReadFrom(const ByteSource& image) {
  const auto blob = ReadVersionBlob(image);
  if (!blob) return std::nullopt;
  return ParseVersionBlob(*blob);
}

// Example: 0x04B00409 swaps to 0x040904B0 and is written as the lowercase text "040904b0", filling
// the key from its last digit back to its first.
UnicodeString TranslationKey(uint32_t translation) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  // Language first, then code page: the halves of the stored entry swapped.
  const uint32_t swapped = (translation << 16) | (translation >> 16);
  UnicodeString key(8, u'0');
  for (int i = 7; i >= 0; --i) key[size_t(i)] = kDigits[(swapped >> (4 * (7 - i))) & 0xF];
  return key;
}

}  // namespace

// Searches every table whose key matches through SameText, in order, and returns the first
// matching string found in any of them.
std::optional<UnicodeString> PeVersionInfo::String(std::u16string_view tableKey, std::u16string_view name) const {
  for (const StringTable& table : stringTables) {
    if (!SameText(table.key, tableKey)) continue;
    for (const auto& [key, value] : table.strings)
      if (SameText(key, name)) return value;
  }
  return std::nullopt;
}

std::optional<UnicodeString> PeVersionInfo::FirstTranslationString(std::u16string_view name) const {
  // With no translations this gives nullopt even when string tables exist.
  if (translations.empty()) return std::nullopt;
  return String(TranslationKey(translations.front()), name);
}

// The bytes are only borrowed and must stay valid for the length of the call.
std::optional<PeVersionInfo> ReadPeVersionInfo(std::span<const uint8_t> image) { return ReadFrom(SpanSource(image)); }

std::optional<PeVersionInfo> ReadPeVersionInfoFile(const std::filesystem::path& hostPath) {
  const UniqueFd fd(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  // Only regular files are read; the size comes from fstat once, and the descriptor closes when fd
  // leaves scope.
  if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return ReadFrom(FileSource(fd.Get(), uint64_t(info.st_size)));
}

}  // namespace platform
