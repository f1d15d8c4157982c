// The readers of format versions 201 to 204. Every count is checked against the
// bytes left before a list is sized, and every face index against its point list.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "installer/dwx/DwxBytes.h"
#include "installer/dwx/DwxError.h"
#include "installer/dwx/KlasaDwx.h"

namespace installer {

namespace {

// The block after each element's name and value in versions 201 to 203. The writers fill it with
// 57 zeros and two int16, 61 bytes in all.
constexpr size_t kReservedBlockSize = 61;
// The least a group can take: its name field, its value and its record count.
constexpr size_t kGroupMinSize = kDwxNameFieldSize + 4 + 4;
// The least a version 204 element can take: its name field, value, point count and face count, 44
// bytes.
constexpr size_t kV204ElementMinSize = kDwxNameFieldSize + 4 + 4 + 4;

// Origin in tenths of a unit, cut toward zero and kept as its low 16 bits. The
// product is taken in double: in float, 0.7f x 10 would round up to 7 before the cut.
int16_t TenthsOf(float unit) {
  // For example 12.34 gives 123 and -0.75 gives -7, while 5000 gives 50000, whose low 16 bits read
  // as -15536. A non-finite value gives 0.
  const double tenths = std::trunc(double(unit) * 10.0);
  if (!std::isfinite(tenths)) return 0;
  // The clamp keeps the conversion to int32 defined for any finite value.
  const double clamped = std::fmin(std::fmax(tenths, double(INT32_MIN)), double(INT32_MAX));
  return int16_t(int32_t(clamped));
}

template <typename Record, typename ReadRecord>
void ReadGroupSection(DwxByteReader& in, std::vector<std::string>& names, std::vector<int32_t>& values,
                      std::vector<std::vector<Record>>& groups, size_t recordMinSize, const std::string& kind,
                      ReadRecord readRecord) {
  const size_t count = in.Count(in.I32(), kGroupMinSize, kind + " group");
  // The three lists are sized together before any group is read, so they keep one length even when
  // a later read throws.
  names.assign(count, {});
  values.assign(count, 0);
  groups.assign(count, {});
  for (size_t g = 0; g < count; ++g) {
    names[g] = in.Name();
    values[g] = in.I32();
    // Each record count is checked against the bytes left at that moment, at recordMinSize bytes
    // per record.
    groups[g].resize(in.Count(in.I32(), recordMinSize, kind));
    for (Record& record : groups[g]) readRecord(in, record);
  }
}

void ReadPolyline(DwxByteReader& in, CPoly& poly) {
  // The vertex count comes first but is checked only after the flag and the three parameters, at
  // 32 bytes per vertex (four doubles). That gives 4 + 1 + 24 = 29 bytes as the least a record
  // takes.
  const int32_t vertexCount = in.I32();
  poly.flag = in.U8();
  for (double& param : poly.params) param = in.F64();
  poly.vertices.resize(in.Count(vertexCount, 32, "polyline vertex"));
  for (auto& [point, value] : poly.vertices) {
    point.x = in.F64();
    point.y = in.F64();
    point.z = in.F64();
    value = in.F64();
  }
}

}  // namespace

void KlasaDwx::ReadContent(DwxByteReader& in) {
  // The three signature bytes were already checked by LoadFromBytes. The version byte picks the
  // reader, and any other version reads nothing further.
  in.Skip(3);
  version = in.U8();
  switch (version) {
    case 201: ReadV201(in); break;
    case 202: ReadV202(in); break;
    case 203: ReadV203(in); break;
    case 204: ReadV204(in); break;
    default: break;
  }
}

void KlasaDwx::ReadGroupSections(DwxByteReader& in) {
  auto& d = definition;
  // The order circle, line, polyline, arc must match WriteGroupSections. The record sizes 56, 48
  // and 72 are the sizes of the byte arrays carried.
  ReadGroupSection(in, d.circleGroupNames, d.circleGroupValues, d.circleGroups, 56, "circle",
                   [](DwxByteReader& r, CCircle& c) { r.Raw(c.bytes.data(), c.bytes.size()); });
  ReadGroupSection(in, d.lineGroupNames, d.lineGroupValues, d.lineGroups, 48, "line",
                   [](DwxByteReader& r, CLine& l) { r.Raw(l.bytes.data(), l.bytes.size()); });
  ReadGroupSection(in, d.polylineGroupNames, d.polylineGroupValues, d.polylineGroups, 29, "polyline", ReadPolyline);
  ReadGroupSection(in, d.arcGroupNames, d.arcGroupValues, d.arcGroups, 72, "arc",
                   [](DwxByteReader& r, CArc& a) { r.Raw(a.bytes.data(), a.bytes.size()); });
}

void KlasaDwx::ResizeElements(size_t count) {
  // The four element lists are sized together, as CheckParallelLists requires of any model that is
  // written.
  definition.elementNames.assign(count, {});
  definition.elementValues.assign(count, 0);
  definition.elementPoints.assign(count, {});
  definition.elementFaces.assign(count, {});
}

float KlasaDwx::ReadScale(DwxByteReader& in) {
  // The offset is taken before the read so the message names the scale's own position.
  const size_t at = in.Offset();
  const float stored = in.F32();
  // Every coordinate is divided by the scale.
  if (stored == 0.0f || !std::isfinite(stored)) {
    ThrowDamagedDwx("the coordinate scale at byte " + std::to_string(at) + " is " + std::to_string(stored));
  }
  return stored;
}

void KlasaDwx::ReadScaledPoints(DwxByteReader& in, size_t element, int countWidth) {
  vcV& points = definition.elementPoints[element];
  // Each point is three int16, six bytes. A stored 25 at scale 10 becomes 2.5.
  points.resize(in.Count(in.Unsigned(countWidth), 6, "point"));
  for (CpunktF& point : points) {
    point.x = float(in.I16()) / scale;
    point.y = float(in.I16()) / scale;
    point.z = float(in.I16()) / scale;
  }
}

void KlasaDwx::ReadFaces(DwxByteReader& in, size_t element, int64_t storedCount, int indexWidth,
                         bool cornersFromOrigin) {
  // A face takes one attribute byte and four indices, for example 9 bytes at an index width of 2.
  // All attributes come first as one block, then all indices.
  const size_t count = in.Count(storedCount, 1 + 4 * size_t(indexWidth), "face");
  const std::span<const uint8_t> attributes = in.Take(count);
  const vcV& points = definition.elementPoints[element];
  vcF& faces = definition.elementFaces[element];
  faces.assign(count, {});
  for (size_t j = 0; j < count; ++j) {
    CfaceF& face = faces[j];
    face.attribute = attributes[j];
    for (size_t k = 0; k < 4; ++k) {
      const uint32_t index = in.Unsigned(indexWidth);
      // The element's points are read before its faces, so each index can be checked and its point
      // copied as a corner.
      if (index >= points.size()) {
        ThrowDamagedDwx("face " + std::to_string(j) + " of element " + std::to_string(element) + " has the index " +
                        std::to_string(index) + ", outside its " + std::to_string(points.size()) + " points");
      }
      face.indices[k] = int32_t(index);
      CpunktF corner = points[index];
      // Only version 201 asks for this, and by then definition.origin is already set from its
      // tenths.
      if (cornersFromOrigin) {
        corner.x -= definition.origin[0];
        corner.y -= definition.origin[1];
        corner.z -= definition.origin[2];
      }
      face.corners[k] = corner;
    }
  }
}

// Versions 201 to 203 share this element layout: the counts and indices are
// countWidth bytes wide and the coordinates are int16 in units of 1 / scale.
void KlasaDwx::ReadScaledElements(DwxByteReader& in, int64_t storedCount, int countWidth, bool cornersFromOrigin) {
  // The least an element takes is its name, value, reserved block and two counts: 101 bytes at a
  // count width of 2, or 103 at width 3.
  const size_t count =
      in.Count(storedCount, kDwxNameFieldSize + 4 + kReservedBlockSize + 2 * size_t(countWidth), "element");
  ResizeElements(count);
  for (size_t e = 0; e < count; ++e) {
    definition.elementNames[e] = in.Name();
    definition.elementValues[e] = in.I32();
    in.Skip(kReservedBlockSize);
    ReadScaledPoints(in, e, countWidth);
    ReadFaces(in, e, in.Unsigned(countWidth), countWidth, cornersFromOrigin);
  }
}

void KlasaDwx::ReadV201(DwxByteReader& in) {
  for (int16_t& tenths : originTenths) tenths = in.I16();
  // A count of zero or below stands for no entries.
  const int32_t entryCount = in.I32();
  // Each entry is 12 bytes; the entries are counted against the bytes left and skipped unread.
  if (entryCount > 0) in.Skip(in.Count(entryCount, 12, "entry") * 12);
  // For example, tenths of 15 give an origin of 1.5.
  for (size_t k = 0; k < 3; ++k) origin[k] = definition.origin[k] = float(originTenths[k] * 0.1);
  scale = ReadScale(in);
  in.Skip(12);
  // The element count here is a single byte, so at most 255 elements, with counts and indices two
  // bytes wide.
  ReadScaledElements(in, in.U8(), 2, true);
  // The corners were made relative to the origin, which then no longer applies.
  definition.origin = {};
  originTenths = {};
  origin = {};
}

void KlasaDwx::ReadV202(DwxByteReader& in) {
  for (int16_t& tenths : originTenths) tenths = in.I16();
  ReadGroupSections(in);
  for (size_t k = 0; k < 3; ++k) origin[k] = definition.origin[k] = float(originTenths[k] / 10.0);
  scale = ReadScale(in);
  in.Skip(12);  // a float origin that this version's readers leave to the tenths
  // This is the same element layout as version 201, but the corners are left absolute.
  ReadScaledElements(in, in.U8(), 2, false);
}

void KlasaDwx::ReadV203(DwxByteReader& in) {
  for (size_t k = 0; k < 3; ++k) {
    originTenths[k] = in.I16();
    // This origin from the tenths is replaced by the float origin read after the scale.
    definition.origin[k] = float(originTenths[k] * 0.1);
  }
  ReadGroupSections(in);
  scale = ReadScale(in);
  for (size_t k = 0; k < 3; ++k) definition.origin[k] = origin[k] = in.F32();
  // The element count is an int32, and counts and indices are three bytes wide.
  ReadScaledElements(in, in.I32(), 3, false);
}

void KlasaDwx::ReadV204(DwxByteReader& in) {
  for (size_t k = 0; k < 3; ++k) {
    definition.origin[k] = origin[k] = in.F32();
    // The tenths are derived from the float origin, so the model still carries them for a later
    // 202 or 203 write.
    originTenths[k] = TenthsOf(origin[k]);
  }
  ReadGroupSections(in);
  ResizeElements(in.Count(in.I32(), kV204ElementMinSize, "element"));
  for (size_t e = 0; e < definition.elementNames.size(); ++e) {
    definition.elementNames[e] = in.Name();
    definition.elementValues[e] = in.I32();
    vcV& points = definition.elementPoints[e];
    // A point is three unscaled floats, 12 bytes.
    points.resize(in.Count(in.I32(), 12, "point"));
    for (CpunktF& point : points) {
      point.x = in.F32();
      point.y = in.F32();
      point.z = in.F32();
    }
    // The index width follows the point count, as the version 204 writer chooses it.
    ReadFaces(in, e, in.I32(), DwxIndexWidth(points.size()), false);
  }
  scale = 1.0f;  // the format stores no scale
}

}  // namespace installer
