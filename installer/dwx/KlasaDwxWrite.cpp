// The writers of format versions 202 to 204. Each one builds the whole file in
// memory and refuses, by EDwxError (UnwritableModel), any model that its format
// cannot hold, so no file is touched for a model that would be stored wrongly.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "installer/dwx/DwxBytes.h"
#include "installer/dwx/DwxError.h"
#include "installer/dwx/KlasaDwx.h"

namespace installer {

namespace {

// The limit of every count stored as an int32.
constexpr uint64_t kInt32Limit = INT32_MAX;
// With the two int16 that close it, the block is 61 bytes, the size the readers skip.
constexpr size_t kReservedBlockZeros = 57;

[[noreturn]] void Unwritable(const std::string& detail) { throw EDwxError(DwxErrorKind::UnwritableModel, detail); }

// Nine significant digits are enough to tell any two floats apart in a message.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.9g", value);
  return text;
}

void CheckCount(size_t count, uint64_t limit, const std::string& what) {
  // The limit is inclusive: at a limit of 0xFF, 255 passes and 256 is refused.
  if (count > limit) {
    Unwritable(what + " count " + std::to_string(count) + " is over the format's limit of " + std::to_string(limit));
  }
}

void CheckScale(float scale) {
  // This is the same test ReadScale makes, so a written scale can always be read back.
  if (scale == 0.0f || !std::isfinite(scale)) Unwritable("the coordinate scale " + Number(scale) + " cannot be stored");
}

// The product is taken in double: in float it would be rounded before it is cut
// toward zero, and a stored 7 read at scale 10 would come back as 7 instead of 6.
int16_t ScaledCoordinate(float coordinate, float scale) {
  const double stored = std::trunc(double(coordinate) * double(scale));
  // For example 4000 at scale 10 gives 40000, above 32767, and is refused rather than wrapped.
  if (!std::isfinite(stored) || stored < INT16_MIN || stored > INT16_MAX) {
    Unwritable("the coordinate " + Number(coordinate) + " at scale " + Number(scale) +
               " does not fit a 16-bit integer");
  }
  return int16_t(stored);
}

template <typename List>
void CheckSameLength(size_t expected, const List& list, const std::string& what) {
  if (list.size() != expected) {
    Unwritable("the " + what + " list has " + std::to_string(list.size()) + " entries instead of " +
               std::to_string(expected));
  }
}

template <typename Record, typename WriteRecord>
void WriteGroupSection(DwxByteWriter& out, const std::vector<std::string>& names, const std::vector<int32_t>& values,
                       const std::vector<std::vector<Record>>& groups, const std::string& kind,
                       WriteRecord writeRecord) {
  // Fields go out in the reader's order: the group count, then for each group its name, value,
  // record count and records. values and groups are indexed by the names' positions, which
  // CheckParallelLists has already matched in length.
  CheckCount(names.size(), kInt32Limit, kind + " group");
  out.I32(int32_t(names.size()));
  for (size_t g = 0; g < names.size(); ++g) {
    out.Name(names[g]);
    out.I32(values[g]);
    CheckCount(groups[g].size(), kInt32Limit, kind);
    out.I32(int32_t(groups[g].size()));
    for (const Record& record : groups[g]) writeRecord(out, record);
  }
}

void WritePolyline(DwxByteWriter& out, const CPoly& poly) {
  CheckCount(poly.vertices.size(), kInt32Limit, "polyline vertex");
  // Count, flag, parameters, then vertices: the order ReadPolyline expects.
  out.I32(int32_t(poly.vertices.size()));
  out.U8(poly.flag);
  for (double param : poly.params) out.F64(param);
  for (const auto& [point, value] : poly.vertices) {
    out.F64(point.x);
    out.F64(point.y);
    out.F64(point.z);
    out.F64(value);
  }
}

void WriteGroupSections(DwxByteWriter& out, const DefinicjaObiektu& d) {
  // Circle, line, polyline, arc: the order ReadGroupSections reads them in.
  WriteGroupSection(out, d.circleGroupNames, d.circleGroupValues, d.circleGroups, "circle",
                    [](DwxByteWriter& w, const CCircle& c) { w.Raw(c.bytes.data(), c.bytes.size()); });
  WriteGroupSection(out, d.lineGroupNames, d.lineGroupValues, d.lineGroups, "line",
                    [](DwxByteWriter& w, const CLine& l) { w.Raw(l.bytes.data(), l.bytes.size()); });
  WriteGroupSection(out, d.polylineGroupNames, d.polylineGroupValues, d.polylineGroups, "polyline", WritePolyline);
  WriteGroupSection(out, d.arcGroupNames, d.arcGroupValues, d.arcGroups, "arc",
                    [](DwxByteWriter& w, const CArc& a) { w.Raw(a.bytes.data(), a.bytes.size()); });
}

// An index outside the point list would make a file that no reader accepts.
void WriteFaces(DwxByteWriter& out, const vcF& faces, size_t pointCount, int indexWidth, size_t element) {
  // All attribute bytes come first as one block, then all the indices, as ReadFaces expects.
  for (const CfaceF& face : faces) out.U8(face.attribute);
  for (size_t j = 0; j < faces.size(); ++j) {
    for (int32_t index : faces[j].indices) {
      // The cast to uint32 turns a negative index into a huge one, so the same test refuses it.
      if (uint32_t(index) >= pointCount) {
        Unwritable("face " + std::to_string(j) + " of element " + std::to_string(element) + ": index " +
                   std::to_string(index) + " >= " + std::to_string(pointCount));
      }
      // In the scaled layouts the point count is capped at the count width's limit, so a passing
      // index fits. For example, it stays below 65535 at width 2.
      out.Unsigned(uint32_t(index), indexWidth);
    }
  }
}

// Readers skip the block; of its bytes only the two closing int16 carry a value.
void WriteReservedBlock(DwxByteWriter& out) {
  for (size_t i = 0; i < kReservedBlockZeros; ++i) out.U8(0);
  out.I16(1);
  out.I16(1);
}

void WriteHeader(DwxByteWriter& out, uint8_t fileVersion) {
  // Three bytes, without the string's closing zero.
  out.Raw("DWX", 3);
  out.U8(fileVersion);
}

}  // namespace

void KlasaDwx::CheckParallelLists() const {
  const DefinicjaObiektu& d = definition;
  // Every list is measured against the name list of its own kind.
  const size_t elements = d.elementNames.size();
  CheckSameLength(elements, d.elementValues, "element value");
  CheckSameLength(elements, d.elementPoints, "element point");
  CheckSameLength(elements, d.elementFaces, "element face");
  CheckSameLength(d.circleGroupNames.size(), d.circleGroupValues, "circle group value");
  CheckSameLength(d.circleGroupNames.size(), d.circleGroups, "circle group");
  CheckSameLength(d.lineGroupNames.size(), d.lineGroupValues, "line group value");
  CheckSameLength(d.lineGroupNames.size(), d.lineGroups, "line group");
  CheckSameLength(d.polylineGroupNames.size(), d.polylineGroupValues, "polyline group value");
  CheckSameLength(d.polylineGroupNames.size(), d.polylineGroups, "polyline group");
  CheckSameLength(d.arcGroupNames.size(), d.arcGroupValues, "arc group value");
  CheckSameLength(d.arcGroupNames.size(), d.arcGroups, "arc group");
}

// Version 202 readers take the origin from its tenths alone, so they must hold it.
// Version 203 readers take the float origin that follows and ignore the tenths.
void KlasaDwx::CheckOriginFitsTenths() const {
  // For example, 3276 gives 32760 tenths and passes, while 3277 gives 32770 and is refused.
  for (float unit : origin) {
    const double tenths = std::trunc(double(unit) * 10.0);
    if (!std::isfinite(tenths) || tenths < INT16_MIN || tenths > INT16_MAX) {
      Unwritable("the origin " + Number(unit) + " does not fit a 16-bit number of tenths");
    }
  }
}

void KlasaDwx::WriteScaledElements(DwxByteWriter& out, int countWidth) const {
  const DefinicjaObiektu& d = definition;
  // Width 2 gives 65535 and width 3 gives 16777215.
  const uint64_t countLimit = (uint64_t(1) << (8 * countWidth)) - 1;
  for (size_t e = 0; e < d.elementNames.size(); ++e) {
    // Name, value, reserved block, point count, points, face count, faces: the layout
    // ReadScaledElements reads.
    out.Name(d.elementNames[e]);
    out.I32(d.elementValues[e]);
    WriteReservedBlock(out);
    const vcV& points = d.elementPoints[e];
    CheckCount(points.size(), countLimit, "point");
    out.Unsigned(uint32_t(points.size()), countWidth);
    for (const CpunktF& point : points) {
      // Coordinates are stored multiplied by the scale, the inverse of the reader's division.
      out.I16(ScaledCoordinate(point.x, scale));
      out.I16(ScaledCoordinate(point.y, scale));
      out.I16(ScaledCoordinate(point.z, scale));
    }
    const vcF& faces = d.elementFaces[e];
    CheckCount(faces.size(), countLimit, "face");
    out.Unsigned(uint32_t(faces.size()), countWidth);
    // In these layouts the index width equals the count width.
    WriteFaces(out, faces, points.size(), countWidth, e);
  }
}

void KlasaDwx::WriteV202(DwxByteWriter& out) const {
  // The whole-model checks run before the header. A later refusal inside an element throws the
  // partial bytes away, since nothing leaves memory until ToBytes returns.
  CheckScale(scale);
  CheckOriginFitsTenths();
  // The element count is stored in one byte.
  CheckCount(definition.elementNames.size(), 0xFF, "element");
  WriteHeader(out, 202);
  // Both the tenths and the float origin are written; version 202 readers skip the floats.
  for (int16_t tenths : originTenths) out.I16(tenths);
  WriteGroupSections(out, definition);
  out.F32(scale);
  for (float unit : origin) out.F32(unit);
  out.U8(uint8_t(definition.elementNames.size()));
  WriteScaledElements(out, 2);
}

void KlasaDwx::WriteV203(DwxByteWriter& out) const {
  CheckScale(scale);
  CheckCount(definition.elementNames.size(), kInt32Limit, "element");
  WriteHeader(out, 203);
  for (int16_t tenths : originTenths) out.I16(tenths);
  WriteGroupSections(out, definition);
  out.F32(scale);
  for (float unit : origin) out.F32(unit);
  // The element count is an int32 here, with counts and indices three bytes wide.
  out.I32(int32_t(definition.elementNames.size()));
  WriteScaledElements(out, 3);
}

void KlasaDwx::WriteV204(DwxByteWriter& out) const {
  const DefinicjaObiektu& d = definition;
  CheckCount(d.elementNames.size(), kInt32Limit, "element");
  WriteHeader(out, 204);
  // This writer takes the origin from the definition and stores no scale, so the points go out as
  // plain floats.
  for (float unit : d.origin) out.F32(unit);
  WriteGroupSections(out, d);
  out.I32(int32_t(d.elementNames.size()));
  for (size_t e = 0; e < d.elementNames.size(); ++e) {
    out.Name(d.elementNames[e]);
    out.I32(d.elementValues[e]);
    const vcV& points = d.elementPoints[e];
    CheckCount(points.size(), kInt32Limit, "point");
    out.I32(int32_t(points.size()));
    for (const CpunktF& point : points) {
      out.F32(point.x);
      out.F32(point.y);
      out.F32(point.z);
    }
    CheckCount(d.elementFaces[e].size(), kInt32Limit, "face");
    out.I32(int32_t(d.elementFaces[e].size()));
    // The index width is chosen from the point count, as ReadV204 does.
    WriteFaces(out, d.elementFaces[e], points.size(), DwxIndexWidth(points.size()), e);
  }
}

}  // namespace installer
