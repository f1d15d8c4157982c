// Makes the stand-in tile catalogue that the installer embeds: the database tree
// (tile pictures, an .fdb/.mdb pair, object files of formats 202 to 204 and the
// installed database's INI file) and its UTF-16 description with the real
// unpacked size. Everything comes from a fixed seed, so every build makes the
// same bytes.
//
//   makecatalogue TREE_FOLDER DESCRIPTION_FILE [--full-size]
//
// --full-size makes the catalogue at the size of the real one (about 49 MB),
// with thousands of small product cards deep in folders of Polish names.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "installer/dwx/KlasaDwx.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/ProgramOutput.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "plytki_Fendrell";

struct Sizes {
  int tiles;
  int tileEdge;
  size_t fdbBytes;
  size_t mdbBytes;
  int productCards;  // small text files deep in folders of non-ASCII names
};

// Every write is checked up to the disk (a full disk shows at the flush).
void WriteBytes(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  platform::WriteOutputFile(path, { reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() });
}

std::string Utf16Le(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// A glazed tile: a base colour, a joint around the edge and a noisy glaze, so
// that the pictures compress the way photographs of tiles do.
void WriteTile(const fs::path& path, int edge, std::mt19937& random) {
  std::vector<uint8_t> pixels(size_t(edge) * edge * 4);
  const int base[3] = { int(random() % 200) + 30, int(random() % 200) + 30, int(random() % 200) + 30 };
  for (int y = 0; y < edge; ++y)
    for (int x = 0; x < edge; ++x) {
      uint8_t* p = &pixels[(size_t(y) * edge + x) * 4];
      const bool joint = x < 2 || y < 2 || x >= edge - 2 || y >= edge - 2;
      for (int c = 0; c < 3; ++c) p[c] = joint ? 200 : uint8_t(std::clamp(base[c] + int(random() % 41) - 20, 0, 255));
      p[3] = 255;
    }
  png_image image {};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(edge);
  image.height = png_uint_32(edge);
  image.format = PNG_FORMAT_RGBA;
  fs::create_directories(path.parent_path());
  if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr))
    throw std::runtime_error("cannot write " + path.string());
}

// Database tables: records of a fixed layout with running numbers, which pack well.
std::string DatabaseFile(const char* signature, size_t size, std::mt19937& random) {
  std::string bytes = signature;
  while (bytes.size() < size) {
    char record[64];
    snprintf(record, sizeof record, "TILE%08zu;%04u;%04u;%-30s", bytes.size() / 64, unsigned(random() % 600),
             unsigned(random() % 600), "Fendrell");
    bytes += record;
  }
  bytes.resize(size);
  return bytes;
}

// A small object: a box of faces, enough for every format to hold it.
std::vector<uint8_t> ObjectFile(uint8_t version, float size) {
  installer::KlasaDwx model;
  model.version = version;
  installer::DefinicjaObiektu& d = model.definition;
  d.elementNames = { "tile" };
  installer::vcV points;
  for (int i = 0; i < 8; ++i) points.push_back({ i & 1 ? size : 0, i & 2 ? size : 0, i & 4 ? 1.0f : 0 });
  installer::vcF faces;
  const int quads[6][4] = { { 0, 1, 3, 2 }, { 4, 5, 7, 6 }, { 0, 1, 5, 4 },
                            { 2, 3, 7, 6 }, { 0, 2, 6, 4 }, { 1, 3, 7, 5 } };
  for (const auto& quad : quads) {
    installer::CfaceF face;
    for (int c = 0; c < 4; ++c) {
      face.indices[size_t(c)] = quad[c];
      face.corners[size_t(c)] = points[size_t(quad[c])];
    }
    faces.push_back(face);
  }
  d.elementPoints = { points };
  d.elementFaces = { faces };
  d.elementValues = { 1 };
  d.boxMin = { 0, 0, 0 };
  d.boxMax = { size, size, 1 };
  return model.ToBytes(version);
}

// Product cards as makers' catalogues carry them: many small files, each in
// a folder of its room, wall and collection, named in Polish, some folders
// five levels below the data folder.
void WriteProductCards(const fs::path& data, int count, std::mt19937& random) {
  static const char* const kRooms[] = { "Łazienka", "Kuchnia", "Salon", "Przedpokój" };
  static const char* const kSurfaces[] = { "Ściany", "Podłogi", "Dekoracje" };
  for (int i = 0; i < count; ++i) {
    const fs::path folder = data / "opisy" / kRooms[i % 4] / kSurfaces[i % 3] / ("Kolekcja " + std::to_string(i / 60)) /
                            (i % 2 ? "płytki ścienne" : "gres szkliwiony");
    std::string text = "Karta produktu " + std::to_string(i) + "\r\n";
    const size_t size = 300 + random() % 3700;
    while (text.size() < size) text += "Wymiary 30x60 cm, klasa ścieralności PEI 4, mrozoodporność: tak.\r\n";
    text.resize(size);
    WriteBytes(folder / ("karta_" + std::to_string(i) + "_żółta.txt"), text);
  }
}

uintmax_t TreeSize(const fs::path& root) {
  uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) total += entry.file_size();
  return total;
}

// The names the catalogue's tree consists of, directly in its folder.
std::vector<std::string> TreeNames() {
  return { kName, std::string(kName) + ".fdb", std::string(kName) + ".mdb", std::string(kName) + ".ini" };
}

// An earlier tree goes before a new one is made; anything else in the folder
// (or a file under its name) is no tree of ours and is refused, never removed.
void ClearEarlierTree(const fs::path& root) {
  const fs::file_status status = fs::symlink_status(root);
  if (!fs::exists(status)) return;
  if (!fs::is_directory(status)) throw std::runtime_error(root.string() + " exists and is not a folder");
  const std::vector<std::string> ours = TreeNames();
  for (const fs::directory_entry& entry : fs::directory_iterator(root))
    if (std::find(ours.begin(), ours.end(), entry.path().filename().string()) == ours.end())
      throw std::runtime_error(root.string() + " holds " + entry.path().filename().string() +
                               ", which is no part of a catalogue tree");
  for (const std::string& name : ours) fs::remove_all(root / name);
}

void MakeTree(const fs::path& root, const Sizes& sizes) {
  std::mt19937 random(20181127);
  ClearEarlierTree(root);
  const fs::path data = root / kName;
  for (int i = 0; i < sizes.tiles; ++i) {
    char name[32];
    snprintf(name, sizeof name, "fendrell_%03d.png", i + 1);
    WriteTile(data / "tex" / name, sizes.tileEdge, random);
  }
  for (uint8_t version : { 202, 203, 204 }) {
    const std::vector<uint8_t> bytes = ObjectFile(version, 30.0f + version % 10);
    WriteBytes(data / "obj" / ("fendrell_" + std::to_string(version) + ".dwx"),
               std::string(bytes.begin(), bytes.end()));
  }
  WriteProductCards(data, sizes.productCards, random);
  WriteBytes(root / (std::string(kName) + ".fdb"), DatabaseFile("FDB1", sizes.fdbBytes, random));
  WriteBytes(root / (std::string(kName) + ".mdb"), DatabaseFile("MDB1", sizes.mdbBytes, random));
  WriteBytes(root / (std::string(kName) + ".ini"),
             Utf16Le("[info]\r\nBAZA=Fendrell\r\nDATA=2018-11-27\r\nMDATE=2018-11-27\r\nUDATE=2018-11-27\r\n"));
}

}  // namespace

namespace {

int Main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "--full-size")) {
    std::fprintf(stderr, "usage: makecatalogue TREE_FOLDER DESCRIPTION_FILE [--full-size]\n");
    return 2;
  }
  const bool fullSize = argc == 4;
  const Sizes sizes = fullSize ? Sizes { 680, 160, 3000000, 2500000, 2400 } : Sizes { 12, 48, 24000, 16000, 0 };
  try {
    const fs::path root = argv[1];
    MakeTree(root, sizes);
    const std::string description =
        "[info]\r\nBAZA=Fendrell\r\nDATA=2018-11-27\r\nIDBAZY=27\r\n[INSTALL]\r\nTYPE=TILES\r\n"
        "TARGETNAME=plytki_Fendrell\r\nTARGETSIZE=" +
        std::to_string(TreeSize(root)) + "\r\nFORMATFDB=1\r\n";
    WriteBytes(argv[2], Utf16Le(description));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "makecatalogue: %s\n", error.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunToolMain("makecatalogue", 1, [&] { return Main(argc, argv); });
}
