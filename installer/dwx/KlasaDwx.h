#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/AtomicFile.h"

namespace installer {

class DwxByteReader;
class DwxByteWriter;

struct CpunktF {
  float x { 0 };
  float y { 0 };
  float z { 0 };
  bool operator==(const CpunktF&) const = default;
};

struct CpunktD {
  double x { 0 };
  double y { 0 };
  double z { 0 };
  bool operator==(const CpunktD&) const = default;
};

// A quadrilateral face. Files store only the attribute and the indices; the
// corners are copies of the points that the indices select.
struct CfaceF {
  std::array<CpunktF, 4> corners {};
  uint8_t attribute { 0 };
  std::array<int32_t, 4> indices {};
  bool operator==(const CfaceF&) const = default;
};

// Drawing records this system never interprets: carried byte for byte.
struct CCircle {
  std::array<uint8_t, 56> bytes {};
  bool operator==(const CCircle&) const = default;
};
struct CLine {
  std::array<uint8_t, 48> bytes {};
  bool operator==(const CLine&) const = default;
};
struct CArc {
  std::array<uint8_t, 72> bytes {};
  bool operator==(const CArc&) const = default;
};

struct CPoly {
  uint8_t flag { 0 };
  std::array<double, 3> params {};
  std::vector<std::pair<CpunktD, double>> vertices;
  bool operator==(const CPoly&) const = default;
};

using vcV = std::vector<CpunktF>;
using vcF = std::vector<CfaceF>;
using vcCircle = std::vector<CCircle>;
using vcLine = std::vector<CLine>;
using vcPoly = std::vector<CPoly>;
using vcArc = std::vector<CArc>;
using Float3 = std::array<float, 3>;

// The object definition. An element is one position in the four element lists;
// a group of one kind is one position in that kind's name, value and record lists.
struct DefinicjaObiektu {
  DefinicjaObiektu() { Clear(); }
  // Empties every list and resets the bounding box to the empty box.
  void Clear();

  Float3 origin {};
  Float3 boxMin {};
  Float3 boxMax {};
  std::vector<std::string> elementNames;
  std::vector<std::string> lineGroupNames;
  std::vector<std::string> circleGroupNames;
  std::vector<std::string> polylineGroupNames;
  std::vector<std::string> arcGroupNames;
  std::vector<vcF> elementFaces;
  std::vector<vcV> elementPoints;
  std::vector<vcPoly> polylineGroups;
  std::vector<vcCircle> circleGroups;
  std::vector<vcLine> lineGroups;
  std::vector<vcArc> arcGroups;
  std::vector<int32_t> elementValues;
  std::vector<int32_t> lineGroupValues;
  std::vector<int32_t> circleGroupValues;
  std::vector<int32_t> polylineGroupValues;
  std::vector<int32_t> arcGroupValues;
};

// The in-memory model of one .dwx object-definition file, with the readers of
// format versions 201 to 204 and the writers of 202 to 204. Paths are host paths.
//
// A damaged file (one that ends early, breaks a limit of its format or goes on
// after its last element) is refused whole: Load throws EDwxError (DamagedFile)
// and the model stays as it was. A model that the chosen format cannot hold is refused
// before any file is touched: Save throws EDwxError (UnwritableModel). A rewrite
// replaces the file atomically, so a failed one (WriteFailed) leaves it as it was.
class KlasaDwx {
 public:
  // The version byte (0 to 255) of a file that starts with "DWX", else -1. Stores
  // the byte in `version`.
  int ProbeVersion(const std::filesystem::path& path);
  // Reads a file of any known version. Returns its version byte (a byte outside
  // 201..204 reads nothing more), or 0 when the file is no .dwx file.
  int Load(const std::filesystem::path& path);
  // Writes the model as requestedVersion (0: the model's `version`; up to 202:
  // version 202; 203; above: version 204). A model without elements writes
  // nothing and returns false. The bytes go to the file through `write`: a
  // file of the fix-up is replaced, never followed; a program's output file
  // goes through platform::WriteOutputFile.
  using FileWriter = void (*)(const std::filesystem::path&, std::span<const uint8_t>);
  bool Save(uint8_t requestedVersion, const std::filesystem::path& path,
            FileWriter write = platform::ReplaceFileAtomically);

  // Load and the writers on the bytes of a whole file held in memory.
  int LoadFromBytes(std::span<const uint8_t> file);
  std::vector<uint8_t> ToBytes(uint8_t fileVersion) const;

  uint8_t version { 202 };
  std::array<int16_t, 3> originTenths {};
  Float3 origin {};
  float scale { 1.0f };
  DefinicjaObiektu definition;

 private:
  void ReadContent(DwxByteReader& in);
  void ReadV201(DwxByteReader& in);
  void ReadV202(DwxByteReader& in);
  void ReadV203(DwxByteReader& in);
  void ReadV204(DwxByteReader& in);
  void ReadGroupSections(DwxByteReader& in);
  void ResizeElements(size_t count);
  float ReadScale(DwxByteReader& in);
  void ReadScaledElements(DwxByteReader& in, int64_t storedCount, int countWidth, bool cornersFromOrigin);
  void ReadScaledPoints(DwxByteReader& in, size_t element, int countWidth);
  void ReadFaces(DwxByteReader& in, size_t element, int64_t storedCount, int indexWidth, bool cornersFromOrigin);

  void WriteV202(DwxByteWriter& out) const;
  void WriteV203(DwxByteWriter& out) const;
  void WriteV204(DwxByteWriter& out) const;
  void WriteScaledElements(DwxByteWriter& out, int countWidth) const;
  void CheckParallelLists() const;
  void CheckOriginFitsTenths() const;
};

}  // namespace installer
