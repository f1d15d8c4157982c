/*
 * Judges a shared object file by reading its ELF headers and tables with positioned reads, never
 * mapping the file. OpenWholeSharedObject opens the file and takes its size. It accepts the file
 * only when the class, byte order, version and machine match this program's own executable, the
 * type is ET_DYN, and the program headers and every loadable and dynamic segment lie inside the
 * file. DefinesEverySymbol then reads the section table and finds the dynamic symbol table and its
 * linked string table. It ticks off each wanted name carried by a defined global or weak symbol.
 * Each table is bounds-checked against the file size before it is read.
 */
#include "installer/services/archive/SharedObjectFile.h"

#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/SafeFiles.h"

namespace installer::archive {

namespace {

using Header = ElfW(Ehdr);
using SegmentHeader = ElfW(Phdr);
using SectionHeader = ElfW(Shdr);
using Symbol = ElfW(Sym);

// A program header table beyond this is no library's.
constexpr unsigned kMaxSegments = 256;
// Nor a section table or dynamic symbol table beyond these.
constexpr unsigned kMaxSections = 4096;
// A single table read is capped at 64 MiB.
constexpr uint64_t kMaxTableBytes = uint64_t(64) << 20;

bool ReadAt(int fd, uint64_t offset, void* buffer, size_t count) {
  // A short read counts as failure, so a file shorter than the ELF header is refused.
  return ::pread(fd, buffer, count, off_t(offset)) == ssize_t(count);
}

// [offset, offset + length) within a file of `size` bytes, without overflow.
bool Within(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

std::optional<Header> ReadHeader(const std::filesystem::path& file) {
  std::string why;
  // The reason text is not used; a file that cannot be opened simply yields no header.
  const platform::UniqueFd fd = platform::OpenRegularFile(file, why);
  Header header {};
  if (!fd.Valid() || !ReadAt(fd.Get(), 0, &header, sizeof header)) return std::nullopt;
  return header;
}

// The kind of this program's own code: a library of another kind cannot load.
bool SameKindAsThisProgram(const Header& header) {
  // Read once per process; if this program's own header cannot be read, every file is refused from
  // then on.
  static const std::optional<Header> own = ReadHeader("/proc/self/exe");
  if (!own) return false;
  // EI_CLASS through EI_VERSION covers the word size, the byte order and the ELF version.
  for (int i = EI_CLASS; i <= EI_VERSION; ++i)
    if (header.e_ident[i] != own->e_ident[i]) return false;
  return header.e_machine == own->e_machine;
}

bool HeaderFits(const Header& header, uint64_t size) {
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || !SameKindAsThisProgram(header)) return false;
  // The entry size must equal this build's program header size so the table can be read as a plain
  // array.
  if (header.e_type != ET_DYN || header.e_phentsize != sizeof(SegmentHeader)) return false;
  if (header.e_phnum == 0 || header.e_phnum > kMaxSegments) return false;
  // Both factors are small (at most 256 entries), so the 64-bit product cannot overflow.
  if (!Within(header.e_phoff, uint64_t(header.e_phnum) * sizeof(SegmentHeader), size)) return false;
  // A file without a section table passes here, but DefinesEverySymbol refuses it later.
  return header.e_shoff == 0 || Within(header.e_shoff, uint64_t(header.e_shnum) * header.e_shentsize, size);
}

bool SegmentsFit(int fd, const Header& header, uint64_t size) {
  std::vector<SegmentHeader> segments(header.e_phnum);
  if (!ReadAt(fd, header.e_phoff, segments.data(), segments.size() * sizeof(SegmentHeader))) return false;
  bool loads = false, dynamic = false;
  for (const SegmentHeader& segment : segments) {
    // Only loadable and dynamic segments are checked; other segment types may point anywhere.
    if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
    if (!Within(segment.p_offset, segment.p_filesz, size)) return false;
    loads |= segment.p_type == PT_LOAD;
    dynamic |= segment.p_type == PT_DYNAMIC;
  }
  // At least one loadable segment and one dynamic segment must be present.
  return loads && dynamic;
}

// An open file whose headers show a whole shared object of this machine.
struct WholeSharedObject {
  platform::UniqueFd fd;
  Header header {};
  uint64_t size { 0 };
};

std::optional<WholeSharedObject> OpenWholeSharedObject(const std::filesystem::path& file) {
  std::string why;
  // The descriptor initialises the first member; header and size are filled in afterwards.
  WholeSharedObject object { platform::OpenRegularFile(file, why) };
  struct stat info {};
  if (!object.fd.Valid() || ::fstat(object.fd.Get(), &info) != 0) return std::nullopt;
  object.size = uint64_t(info.st_size);
  if (!ReadAt(object.fd.Get(), 0, &object.header, sizeof object.header)) return std::nullopt;
  if (!HeaderFits(object.header, object.size) || !SegmentsFit(object.fd.Get(), object.header, object.size))
    return std::nullopt;
  return object;
}

template <typename T>
std::optional<std::vector<T>> ReadTable(const WholeSharedObject& object, uint64_t offset, uint64_t bytes) {
  // The byte count must hold whole entries: for a 24-byte symbol entry, 48 bytes pass and 50 bytes
  // fail.
  if (bytes > kMaxTableBytes || bytes % sizeof(T) != 0 || !Within(offset, bytes, object.size)) return std::nullopt;
  std::vector<T> table(bytes / sizeof(T));
  if (!ReadAt(object.fd.Get(), offset, table.data(), bytes)) return std::nullopt;
  return table;
}

// The dynamic symbol table and its names, as the section table places them.
struct DynamicSymbols {
  std::vector<Symbol> symbols;
  std::vector<char> names;
};

std::optional<DynamicSymbols> ReadDynamicSymbols(const WholeSharedObject& object) {
  const Header& header = object.header;
  // Section headers must match this build's layout and be no more than 4096 in number.
  if (header.e_shoff == 0 || header.e_shentsize != sizeof(SectionHeader) || header.e_shnum > kMaxSections)
    return std::nullopt;
  const auto sections =
      ReadTable<SectionHeader>(object, header.e_shoff, uint64_t(header.e_shnum) * sizeof(SectionHeader));
  if (!sections) return std::nullopt;
  for (const SectionHeader& section : *sections) {
    if (section.sh_type != SHT_DYNSYM || section.sh_entsize != sizeof(Symbol)) continue;
    // A dynamic symbol table whose linked section is not a string table rejects the file instead
    // of searching on.
    if (section.sh_link >= sections->size() || (*sections)[section.sh_link].sh_type != SHT_STRTAB) return std::nullopt;
    const SectionHeader& strings = (*sections)[section.sh_link];
    auto symbols = ReadTable<Symbol>(object, section.sh_offset, section.sh_size);
    auto names = ReadTable<char>(object, strings.sh_offset, strings.sh_size);
    if (!symbols || !names) return std::nullopt;
    // The first well-formed dynamic symbol table found is the only one used.
    return DynamicSymbols { std::move(*symbols), std::move(*names) };
  }
  return std::nullopt;
}

// The name of a symbol the file defines for others to find, or empty.
std::string_view DefinedName(const Symbol& symbol, const std::vector<char>& names) {
  const unsigned binding = ELF64_ST_BIND(symbol.st_info);
  // Undefined symbols and local ones cannot be found by another object, so they yield an empty
  // name.
  if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) return {};
  if (symbol.st_name >= names.size()) return {};
  const char* name = names.data() + symbol.st_name;
  // strnlen stops at the end of the string table, so an unterminated last name is cut there.
  return std::string_view(name, ::strnlen(name, names.size() - symbol.st_name));
}

}  // namespace

bool IsWholeSharedObject(const std::filesystem::path& file) { return OpenWholeSharedObject(file).has_value(); }

bool DefinesEverySymbol(const std::filesystem::path& file, std::span<const char* const> names) {
  const std::optional<WholeSharedObject> object = OpenWholeSharedObject(file);
  if (!object) return false;
  const std::optional<DynamicSymbols> table = ReadDynamicSymbols(*object);
  if (!table) return false;
  // The wanted names become string views, so comparison is by content and not by pointer.
  const std::vector<std::string_view> wanted(names.begin(), names.end());
  std::vector<bool> found(wanted.size());
  for (const Symbol& symbol : table->symbols) {
    const std::string_view name = DefinedName(symbol, table->names);
    // A name listed twice is ticked at each of its places.
    for (size_t i = 0; i < wanted.size() && !name.empty(); ++i)
      if (name == wanted[i]) found[i] = true;
  }
  // An empty names list passes for any file that got this far.
  return std::ranges::all_of(found, [](bool each) { return each; });
}

}  // namespace installer::archive
