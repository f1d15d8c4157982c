/*
 * Builds a minimal 32-bit PE executable in memory, optionally carrying a version resource.
 * VersionSpecFor turns dotted version text into a spec, and BuildVersionResource serialises that
 * spec as nested length-prefixed blocks. BuildPeImage lays out a fixed .text section and, when a
 * spec is given, an .rsrc section whose resource tree ResourceSection builds. Headers then writes
 * the DOS header, the PE headers and the section table. Every layout goes through ByteWriter's
 * little-endian buffer, and all offsets come from the constants below rather than being computed
 * from earlier output.
 */
#include "tools/pefixture/PeFixtureWriter.h"

#include <charconv>
#include <string>

namespace pefixture {

using platform::UnicodeString;

namespace {

// Appends integers little-endian, low byte first, so U32(0x12345678) writes 78 56 34 12.
class ByteWriter {
 public:
  size_t Size() const { return m_bytes.size(); }
  std::vector<uint8_t> Take() { return std::move(m_bytes); }
  void U8(uint8_t v) { m_bytes.push_back(v); }
  void U16(uint16_t v) { U8(uint8_t(v)), U8(uint8_t(v >> 8)); }
  void U32(uint32_t v) { U16(uint16_t(v)), U16(uint16_t(v >> 16)); }
  // Writes UTF-16 code units followed by a zero terminator, so u"AB" takes 6 bytes.
  void Text(std::u16string_view text) {
    for (char16_t c : text) U16(c);
    U16(0);
  }
  void Bytes(const std::vector<uint8_t>& bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
  void PadTo(size_t alignment) {
    while (m_bytes.size() % alignment != 0) U8(0);
  }
  // Pads with zeros up to an absolute offset and never shrinks; it does nothing if the buffer is
  // already that long.
  void Fill(size_t size) { m_bytes.resize(std::max(m_bytes.size(), size), 0); }
  void Patch16(size_t at, uint16_t v) { m_bytes[at] = uint8_t(v), m_bytes[at + 1] = uint8_t(v >> 8); }

 private:
  std::vector<uint8_t> m_bytes;
};

// Writes one version block; `body` writes its value and children. The block's
// length is patched in afterwards.
template <class Body>
void Block(ByteWriter& out, std::u16string_view key, uint16_t valueLength, uint16_t type, Body body) {
  // The padding goes before start is taken, so a block's length counts from its own header and not
  // from the gap in front of it.
  out.PadTo(4);
  const size_t start = out.Size();
  out.U16(0);
  out.U16(valueLength);
  out.U16(type);
  out.Text(key);
  out.PadTo(4);
  body();
  // The length covers the header, key, value and every child block, including padding inside the
  // children, because it is taken after body() has run.
  out.Patch16(start, uint16_t(out.Size() - start));
}

void FixedInfo(ByteWriter& out, const VersionResourceSpec& spec) {
  // Packs the first two numbers into the most significant word and the last two into the least, so
  // {1,2,3,4} gives 0x00010002 and 0x00030004.
  const auto ms = [](const std::array<uint16_t, 4>& v) { return uint32_t(v[0]) << 16 | v[1]; };
  const auto ls = [](const std::array<uint16_t, 4>& v) { return uint32_t(v[2]) << 16 | v[3]; };
  // Thirteen 32-bit fields make 52 bytes, which is the value length BuildVersionResource gives
  // this block.
  out.U32(0xFEEF04BD);
  out.U32(0x00010000);
  out.U32(ms(spec.fileVersion));
  out.U32(ls(spec.fileVersion));
  out.U32(ms(spec.productVersion));
  out.U32(ls(spec.productVersion));
  out.U32(0x3F);     // flags mask
  out.U32(0);        // flags
  out.U32(0x40004);  // VOS_NT_WINDOWS32
  out.U32(1);        // VFT_APP
  out.U32(0);
  out.U32(0);
  out.U32(0);
}

constexpr uint32_t kImageBase = 0x400000;
constexpr uint32_t kSectionAlignment = 0x1000;
constexpr uint32_t kFileAlignment = 0x200;
constexpr uint32_t kPeOffset = 0x80;

uint32_t AlignUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

struct SectionPlan {
  const char* name;
  uint32_t virtualAddress;
  uint32_t fileOffset;
  std::vector<uint8_t> data;
  uint32_t characteristics;
};

// The resource tree: type 16 -> name 1 -> language 0x0409 -> the version block.
std::vector<uint8_t> ResourceSection(const std::vector<uint8_t>& version, uint32_t sectionRva) {
  ByteWriter out;
  // Each directory is a 16-byte header plus one 8-byte entry, 24 bytes in all, which is why the
  // levels sit at 0x00, 0x18 and 0x30.
  const auto directory = [&](uint32_t id, uint32_t target) {
    out.U32(0), out.U32(0), out.U16(0), out.U16(0);  // characteristics, stamp, version
    out.U16(0), out.U16(1);                          // no named entries, one numbered
    out.U32(id), out.U32(target);
  };
  // The high bit marks the target as a subdirectory. The language entry has no high bit, so it
  // points to the data entry at 0x48.
  directory(16, 0x80000000u | 0x18);
  directory(1, 0x80000000u | 0x30);
  directory(0x0409, 0x48);
  // The data entry holds an RVA, not a section offset. The version block is placed at 0x58, right
  // after this 16-byte entry.
  out.U32(sectionRva + 0x58), out.U32(uint32_t(version.size())), out.U32(0), out.U32(0);
  out.Fill(0x58);
  out.Bytes(version);
  return out.Take();
}

void Headers(ByteWriter& out, const std::vector<SectionPlan>& sections, uint32_t imageSize) {
  out.U16(0x5A4D);
  out.Fill(0x3C);
  out.U32(kPeOffset);
  out.Fill(kPeOffset);
  // The PE signature sits at kPeOffset, the offset stored at 0x3C just above.
  out.U32(0x00004550);
  out.U16(0x014C);  // i386
  out.U16(uint16_t(sections.size()));
  out.U32(0), out.U32(0), out.U32(0);
  out.U16(0xE0);            // optional header size
  out.U16(0x0102);          // executable, 32-bit
  out.U16(0x10B);           // PE32
  out.U8(14), out.U8(0);    // linker version
  out.U32(kFileAlignment);  // size of code
  // Initialised-data size is the aligned size of .rsrc; the resource section is expected at index
  // 1 whenever there is more than one section.
  out.U32(sections.size() > 1 ? AlignUp(uint32_t(sections[1].data.size()), kFileAlignment) : 0);
  out.U32(0);
  out.U32(sections[0].virtualAddress);  // entry point
  out.U32(sections[0].virtualAddress);  // base of code
  out.U32(sections.size() > 1 ? sections[1].virtualAddress : 0);
  out.U32(kImageBase);
  out.U32(kSectionAlignment);
  out.U32(kFileAlignment);
  out.U16(4), out.U16(0), out.U16(0), out.U16(0), out.U16(4), out.U16(0);  // OS, image, subsystem versions
  out.U32(0);
  out.U32(imageSize);
  // The headers end at 0x1C8 with two sections, so they fit within the first 0x200 bytes, before
  // .text's file offset.
  out.U32(kFileAlignment);  // size of headers
  out.U32(0);               // checksum
  out.U16(2);               // Windows GUI
  out.U16(0);
  out.U32(0x100000), out.U32(0x1000), out.U32(0x100000), out.U32(0x1000);
  out.U32(0);
  out.U32(16);
  for (uint32_t i = 0; i < 16; ++i) {
    // Directory entry 2 is the resource table, and it points at .rsrc only when that section
    // exists.
    const bool resources = i == 2 && sections.size() > 1;
    out.U32(resources ? sections[1].virtualAddress : 0);
    out.U32(resources ? uint32_t(sections[1].data.size()) : 0);
  }
  for (const SectionPlan& section : sections) {
    for (size_t i = 0; i < 8; ++i)
      out.U8(i < std::char_traits<char>::length(section.name) ? uint8_t(section.name[i]) : 0);
    out.U32(uint32_t(section.data.size()));
    out.U32(section.virtualAddress);
    out.U32(AlignUp(uint32_t(section.data.size()), kFileAlignment));
    out.U32(section.fileOffset);
    out.U32(0), out.U32(0), out.U16(0), out.U16(0);
    out.U32(section.characteristics);
  }
}

}  // namespace

VersionResourceSpec VersionSpecFor(std::u16string_view fileVersionText) {
  VersionResourceSpec spec;
  const std::string ascii = platform::Utf16ToUtf8(fileVersionText);
  size_t position = 0;
  for (uint16_t& number : spec.fileVersion) {
    unsigned value = 0;
    const char* begin = ascii.data() + position;
    const auto [end, error] = std::from_chars(begin, ascii.data() + ascii.size(), value);
    // Parsing stops at the first number that is missing or too big, or at the first non-dot. For
    // example, "2.10x" sets only the first two numbers, and the fields it never reaches keep the
    // spec's defaults.
    if (error != std::errc() || value > 0xFFFF) break;
    number = uint16_t(value);
    position = size_t(end - ascii.data());
    if (position >= ascii.size() || ascii[position] != '.') break;
    ++position;
  }
  spec.productVersion = spec.fileVersion;
  // The low word is the language 0x0409 and the high word the code page 0x04B0, matching the
  // string table key "040904B0".
  spec.translations = { 0x04B00409 };
  spec.stringTables = { { u"040904B0",
                          { { u"FileVersion", UnicodeString(fileVersionText) },
                            { u"ProductVersion", UnicodeString(fileVersionText) } } } };
  return spec;
}

std::vector<uint8_t> BuildVersionResource(const VersionResourceSpec& spec) {
  ByteWriter out;
  Block(out, u"VS_VERSION_INFO", 52, 0, [&] {
    FixedInfo(out, spec);
    Block(out, u"StringFileInfo", 0, 1, [&] {
      for (const auto& table : spec.stringTables) {
        Block(out, table.key, 0, 1, [&] {
          for (const auto& item : table.strings)
            Block(out, item.first, uint16_t(item.second.size() + 1), 1, [&] { out.Text(item.second); });
        });
      }
    });
    Block(out, u"VarFileInfo", 0, 1, [&] {
      Block(out, u"Translation", uint16_t(spec.translations.size() * 4), 0, [&] {
        for (uint32_t translation : spec.translations) out.U32(translation);
      });
    });
  });
  return out.Take();
}

std::vector<uint8_t> BuildPeImage(const std::optional<VersionResourceSpec>& version) {
  std::vector<SectionPlan> sections;
  // The bytes 31 C0 C3 clear EAX and return. The characteristics mark the section as code,
  // executable and readable.
  sections.push_back({ ".text", kSectionAlignment, kFileAlignment, { 0x31, 0xC0, 0xC3 }, 0x60000020 });
  if (version) {
    const uint32_t rva = 2 * kSectionAlignment;
    const uint32_t offset = 2 * kFileAlignment;
    sections.push_back({ ".rsrc", rva, offset, ResourceSection(BuildVersionResource(*version), rva), 0x40000040 });
  }
  const SectionPlan& last = sections.back();
  // Without a resource the image is AlignUp(0x1000 + 3, 0x1000), which is 0x2000. With one it ends
  // at the aligned end of .rsrc.
  const uint32_t imageSize = AlignUp(last.virtualAddress + uint32_t(last.data.size()), kSectionAlignment);
  ByteWriter out;
  Headers(out, sections, imageSize);
  for (const SectionPlan& section : sections) {
    // The headers and .text each fit within 0x200 bytes, so the fill reaches each section's
    // planned offset: .text at 0x200 and .rsrc at 0x400.
    out.Fill(section.fileOffset);
    out.Bytes(section.data);
    out.PadTo(kFileAlignment);
  }
  return out.Take();
}

}  // namespace pefixture
