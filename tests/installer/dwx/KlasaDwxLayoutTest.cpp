// The byte layouts of every version, read and written, with their worked examples.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "DwxTestFiles.h"
#include "installer/dwx/DwxBytes.h"
#include "installer/dwx/DwxError.h"
#include "installer/dwx/KlasaDwx.h"

using namespace installer;
using namespace dwxtest;

namespace {

// For every face, each corner k must equal the element point named by indices[k], minus the given
// offset. at() makes an index outside the point list throw instead of reading past it.
void ExpectCornersFollowIndices(const KlasaDwx& model, Float3 minus = {}) {
  const auto& d = model.definition;
  for (size_t e = 0; e < d.elementFaces.size(); ++e) {
    for (const CfaceF& face : d.elementFaces[e]) {
      for (size_t k = 0; k < 4; ++k) {
        const CpunktF& point = d.elementPoints[e].at(size_t(face.indices[k]));
        EXPECT_EQ(face.corners[k], (CpunktF { point.x - minus[0], point.y - minus[1], point.z - minus[2] }));
      }
    }
  }
}

KlasaDwx Loaded(const Bytes& file) {
  KlasaDwx model;
  // A load must return the version stored in byte 3 of the file.
  EXPECT_EQ(model.LoadFromBytes(file.Take()), file.Take()[3]);
  return model;
}

// Writes a one-point model as version 202 and returns the stored x as a little-endian 16-bit
// integer. Its offset is 142, and the final 2 bytes skip the 16-bit point count.
int16_t StoredX(float x, float scale) {
  KlasaDwx model;
  model.scale = scale;
  AddElement(model, "P", 0, { { x, 0, 0 } }, { { 0, 0, 0, 0 } });
  const auto bytes = model.ToBytes(202);
  // Header, tenths, four empty groups, scale and origin, E, name, value, reserved, P.
  const size_t at = 4 + 6 + 16 + 16 + 1 + 32 + 4 + 61 + 2;
  return int16_t(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

TEST(DwxModel, StartsEmptyAtVersion202AndClearsToTheEmptyBox) {
  KlasaDwx model;
  EXPECT_EQ(model.version, 202);
  EXPECT_EQ(model.originTenths, (std::array<int16_t, 3> { 0, 0, 0 }));
  EXPECT_EQ(model.origin, (Float3 { 0, 0, 0 }));
  EXPECT_TRUE(model.definition.elementNames.empty());
  EXPECT_TRUE(model.definition.circleGroups.empty());

  model = Loaded(SampleV204());
  model.definition.Clear();
  // boxMax has the same bits as boxMin except the sign bit, so after Clear the box is inverted,
  // with min positive and max negative.
  for (float v : model.definition.boxMin) EXPECT_EQ(std::bit_cast<uint32_t>(v), 0x7E967699u);
  for (float v : model.definition.boxMax) EXPECT_EQ(std::bit_cast<uint32_t>(v), 0xFE967699u);
  const auto& d = model.definition;
  EXPECT_TRUE(d.elementNames.empty() && d.elementValues.empty() && d.elementPoints.empty() && d.elementFaces.empty());
  EXPECT_TRUE(d.circleGroupNames.empty() && d.circleGroupValues.empty() && d.circleGroups.empty());
  EXPECT_TRUE(d.polylineGroupNames.empty() && d.polylineGroups.empty() && d.arcGroups.empty() && d.lineGroups.empty());
}

TEST(DwxLayout, Version204ReadsEveryFieldAndWritesTheSameBytes) {
  const Bytes file = SampleV204();
  const KlasaDwx model = Loaded(file);
  const auto& d = model.definition;
  EXPECT_EQ(model.version, 204);
  EXPECT_EQ(d.origin, (Float3 { 12.37f, -0.05f, 0 }));
  EXPECT_EQ(model.origin, d.origin);
  // 12.37 gives 123 tenths and -0.05 gives 0: cut toward zero.
  EXPECT_EQ(model.originTenths, (std::array<int16_t, 3> { 123, 0, 0 }));
  EXPECT_EQ(model.scale, 1.0f);

  ASSERT_EQ(d.circleGroupNames, std::vector<std::string> { "Rings" });
  EXPECT_EQ(d.circleGroupValues, std::vector<int32_t> { 7 });
  ASSERT_EQ(d.circleGroups.at(0).size(), 1u);
  // The circle, arc and line records are kept as raw bytes; the checks sample their first and last
  // positions.
  EXPECT_EQ(d.circleGroups[0][0].bytes[0], 1);
  EXPECT_EQ(d.circleGroups[0][0].bytes[55], 56);
  EXPECT_TRUE(d.lineGroupNames.empty() && d.lineGroups.empty());
  ASSERT_EQ(d.polylineGroups.at(0).size(), 2u);
  EXPECT_EQ(d.polylineGroupValues, std::vector<int32_t> { -2 });
  // A polyline holds a flag, three doubles and a list of vertices, each a point paired with a
  // double; the first one here has no vertices.
  const CPoly& empty = d.polylineGroups[0][0];
  EXPECT_EQ(empty.flag, 1);
  EXPECT_EQ(empty.params, (std::array<double, 3> { 0.5, 1.5, 2.5 }));
  EXPECT_TRUE(empty.vertices.empty());
  ASSERT_EQ(d.polylineGroups[0][1].vertices.size(), 1u);
  EXPECT_EQ(d.polylineGroups[0][1].vertices[0].first, (CpunktD { 1, 2, 3 }));
  EXPECT_EQ(d.polylineGroups[0][1].vertices[0].second, 4.0);
  EXPECT_EQ(d.arcGroups.at(0).at(0).bytes[71], 171);

  EXPECT_EQ(d.elementNames, std::vector<std::string> { "Box" });
  EXPECT_EQ(d.elementValues, std::vector<int32_t> { -5 });
  EXPECT_EQ(d.elementPoints.at(0), (vcV { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } }));
  ASSERT_EQ(d.elementFaces.at(0).size(), 1u);
  EXPECT_EQ(d.elementFaces[0][0].attribute, 9);
  EXPECT_EQ(d.elementFaces[0][0].indices, (std::array<int32_t, 4> { 0, 1, 2, 2 }));
  ExpectCornersFollowIndices(model);

  // Writing the loaded model back must reproduce the sample byte for byte.
  EXPECT_EQ(model.ToBytes(204), file.Take());
}

TEST(DwxLayout, Version204OriginInTenthsIsCutInDouble) {
  const struct {
    float origin;
    int16_t tenths;
  } cases[] = {
    { 12.37f, 123 }, { -0.05f, 0 },      { 0.7f, 6 },
    { -0.7f, -6 },   { 3276.7f, 32766 }, { 5000, int16_t(50000 - 65536) },  // beyond 16 bits only the low bits stay
  };
  // For 0.7f the float is 0.699999988 and ten times it in double is 6.99999988, cut to 6. In the
  // same way, 3276.7f gives 32766.
  for (const auto& c : cases) {
    Bytes f = Header(204);
    f.F32(c.origin).F32(0).F32(0);
    NoGroups(f).I32(0);
    EXPECT_EQ(Loaded(f).originTenths[0], c.tenths) << c.origin;
  }
}

// In 203 the float origin is taken even though the tenths 123, 5, -7 disagree with it.
TEST(DwxLayout, Version203FloatOriginWinsAndAStored7AtScale10IsWrittenBackAs6) {
  const KlasaDwx model = Loaded(SampleV203());
  const auto& d = model.definition;
  EXPECT_EQ(model.scale, 10.0f);
  EXPECT_EQ(model.originTenths, (std::array<int16_t, 3> { 123, 5, -7 }));
  EXPECT_EQ(model.origin, (Float3 { 1.5f, 2.5f, 3.5f }));
  EXPECT_EQ(d.origin, model.origin);
  EXPECT_EQ(d.elementNames, std::vector<std::string> { "Rim" });
  EXPECT_EQ(d.elementPoints.at(0).at(0), (CpunktF { 1.5f, -1.5f, 0 }));
  const float seven = d.elementPoints[0][1].x;
  // Stored as 7 at scale 10, the point reads back as 0.7f, which lies just below 0.7 in double.
  EXPECT_EQ(seven, 0.7f);
  EXPECT_LT(double(seven), 0.7);
  EXPECT_EQ(d.elementFaces.at(0).at(0).attribute, 3);
  ExpectCornersFollowIndices(model);

  // The product in float rounds up to 7; only in double is it cut to 6.
  EXPECT_EQ(std::trunc(seven * 10.0f), 7.0f);
  // The expected bytes are the 203 sample built with 6 in place of that stored 7.
  EXPECT_EQ(model.ToBytes(203), SampleV203(6).Take());
}

TEST(DwxLayout, Version202IgnoresItsFloatOriginAndKeepsTheTenths) {
  const KlasaDwx model = Loaded(SampleV202());
  // The model origin is the tenths divided by ten: 123 gives 12.3 and -10 gives -1.0.
  EXPECT_EQ(model.origin, (Float3 { 12.3f, 0, -1.0f }));
  EXPECT_EQ(model.definition.origin, model.origin);
  EXPECT_EQ(model.originTenths, (std::array<int16_t, 3> { 123, 0, -10 }));
  EXPECT_EQ(model.definition.elementPoints.at(0), (vcV { { 1.5f, -1.5f, 0 }, { 2, 0, 0.5f } }));
  ExpectCornersFollowIndices(model);
  // Written back, the points keep their stored values and the floats follow the tenths.
  EXPECT_EQ(model.ToBytes(202), SampleV202({ 12.3f, 0, -1.0f }).Take());
}

TEST(DwxLayout, Version201MakesCornersRelativeToTheOriginThenZeroesIt) {
  // The same model must result whatever entry count is stored, whether 2, 0 or negative.
  for (int32_t entryCount : { 2, 0, -3 }) {
    SCOPED_TRACE(entryCount);
    const KlasaDwx model = Loaded(SampleV201(entryCount));
    const auto& d = model.definition;
    EXPECT_EQ(d.elementPoints.at(0).at(0), (CpunktF { 12.5f, 0, 3 }));
    // Corner 0 is point (12.5, 0, 3) minus the stored origin (10, -5, 0). After this shift, the
    // origin is reported as zero.
    EXPECT_EQ(d.elementFaces.at(0).at(0).corners[0], (CpunktF { 2.5f, 5, 3 }));
    EXPECT_EQ(d.elementFaces[0][0].corners[1], (CpunktF { -10, 5, 0 }));
    ExpectCornersFollowIndices(model, { 10, -5, 0 });
    EXPECT_EQ(d.origin, (Float3 { 0, 0, 0 }));
    EXPECT_EQ(model.origin, (Float3 { 0, 0, 0 }));
    EXPECT_EQ(model.originTenths, (std::array<int16_t, 3> { 0, 0, 0 }));
    EXPECT_TRUE(d.circleGroupNames.empty());
  }
}

TEST(DwxLayout, SaveChoosesTheWriterByTheRequestedVersion) {
  struct Case {
    uint8_t fileVersion;
    uint8_t requested;
    uint8_t written;
    uint8_t versionAfter;
  };
  // The table shows that request 0 keeps the file's version for 202 and 204, while a 201 file is
  // written as 202 yet keeps version 201. An unknown request of 150 writes 202, 255 writes 204,
  // and in both cases the model takes the requested number as its version.
  const Case cases[] = {
    { 202, 0, 202, 202 },   { 201, 0, 202, 201 },   { 204, 0, 204, 204 },   { 204, 150, 202, 150 },
    { 202, 203, 203, 203 }, { 203, 204, 204, 204 }, { 204, 255, 204, 255 },
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    // Encodes both versions in one number, such as 204150 for a 204 file saved with request 150.
    SCOPED_TRACE(int(c.fileVersion) * 1000 + c.requested);
    const Bytes file = c.fileVersion == 201   ? SampleV201()
                       : c.fileVersion == 202 ? SampleV202()
                       : c.fileVersion == 203 ? SampleV203()
                                              : SampleV204();
    KlasaDwx model = Loaded(file);
    const auto path = folder.Path("out.dwx");
    ASSERT_TRUE(model.Save(c.requested, path));
    EXPECT_EQ(ReadFile(path).at(3), c.written);
    EXPECT_EQ(model.version, c.versionAfter);
  }
}

TEST(DwxLayout, IndexWidthFollowsThePointCount) {
  const std::pair<uint64_t, int> cases[] = {
    { 0, 1 }, { 255, 1 }, { 256, 2 }, { 65535, 2 }, { 65536, 3 }, { 16777215, 3 }, { 16777216, 4 }, { 0xFFFFFFFF, 4 },
  };
  // The width is the number of bytes that hold any index below the point count: up to 256 points
  // need 1, up to 65536 need 2, and up to 16777216 need 3.
  for (const auto& [points, width] : cases) EXPECT_EQ(DwxIndexWidth(points), width) << points;
}

TEST(DwxLayout, Version204ElementSizesFollowTheIndexWidth) {
  // The fixed part is the header (4), float origin (12), four group counts (16) and the element
  // count (4), 36 bytes in all. A bare element adds 44: name 32, value 4, point count 4 and face
  // count 4.
  const size_t fixed = 4 + 12 + 16 + 4;
  KlasaDwx bare;
  AddElement(bare, "E", 0, {}, {});
  EXPECT_EQ(bare.ToBytes(204).size(), fixed + 44);
  for (size_t points : { 255u, 256u }) {
    KlasaDwx model;
    AddElement(model, "E", 0, vcV(points), { { 0, 1, 2, int32_t(points) - 1 } });
    const size_t width = points == 255 ? 1 : 2;
    const auto bytes = model.ToBytes(204);
    EXPECT_EQ(bytes.size(), fixed + 44 + points * 12 + 1 + 4 * width);
    // The last byte is the last index. With 255 points it is 254 in one byte; with 256 it is 255
    // in two little-endian bytes, FF 00, so the last byte is 0.
    EXPECT_EQ(bytes.back(), width == 1 ? 254 : 0);
    KlasaDwx again;
    again.LoadFromBytes(bytes);
    EXPECT_EQ(again.definition.elementFaces.at(0).at(0).indices[3], int32_t(points) - 1);
  }
}

TEST(DwxLayout, GroupSectionSizes) {
  KlasaDwx model = MakeModelWithOneElement();
  const size_t withoutGroups = model.ToBytes(204).size();
  model.definition.polylineGroupNames = { "P" };
  model.definition.polylineGroupValues = { 0 };
  model.definition.polylineGroups = { { CPoly {} } };
  // A group takes its name, value and count; a polyline without vertices 29 bytes.
  EXPECT_EQ(model.ToBytes(204).size(), withoutGroups + 40 + 29);
}

TEST(DwxLayout, NameFieldHoldsAtMost31Bytes) {
  const std::string longest(31, 'n');
  KlasaDwx model;
  AddElement(model, longest, 0, {}, {});
  const auto bytes = model.ToBytes(204);
  const size_t field = 4 + 12 + 16 + 4;
  EXPECT_EQ(bytes[field + 30], 'n');
  // The 31-byte name fills the field up to its last byte, which holds the terminating zero.
  EXPECT_EQ(bytes[field + 31], 0);
  KlasaDwx again;
  again.LoadFromBytes(bytes);
  EXPECT_EQ(again.definition.elementNames.at(0), longest);
}

TEST(DwxLayout, WideCountsOfVersions202And203) {
  // 40,000 points fit the two bytes of version 202.
  KlasaDwx narrow;
  narrow.scale = 1;
  AddElement(narrow, "Big", 0, vcV(40000, CpunktF { 1, 2, 3 }), { { 0, 1, 2, 39999 } });
  const auto bytes202 = narrow.ToBytes(202);
  const size_t count202 = 4 + 6 + 16 + 16 + 1 + 32 + 4 + 61;
  // 40000 is 0x9C40, stored little-endian as 40 9C right after the 140 bytes before the count.
  EXPECT_EQ(bytes202[count202], 0x40);
  EXPECT_EQ(bytes202[count202 + 1], 0x9C);
  KlasaDwx read202;
  read202.LoadFromBytes(bytes202);
  EXPECT_EQ(read202.definition.elementPoints.at(0).size(), 40000u);
  EXPECT_EQ(read202.definition.elementPoints[0][39999], (CpunktF { 1, 2, 3 }));

  // 65,536 points need version 203: the count is the three bytes 00 00 01.
  KlasaDwx wide;
  wide.scale = 1;
  AddElement(wide, "Big", 0, vcV(65536), { { 65535, 0, 1, 2 } });
  const auto bytes203 = wide.ToBytes(203);
  const size_t count203 = 4 + 6 + 16 + 16 + 4 + 32 + 4 + 61;
  EXPECT_EQ((std::vector<uint8_t>(bytes203.begin() + count203, bytes203.begin() + count203 + 3)),
            (std::vector<uint8_t> { 0, 0, 1 }));
  // The size adds 3 bytes of point count, 6 bytes for each point as three int16, a 3-byte face
  // count, a one-byte attribute and four indices of 3 bytes each.
  EXPECT_EQ(bytes203.size(), count203 + 3 + 65536 * 6 + 3 + 1 + 4 * 3);
  // The last 12 bytes are the four indices, and the first of them, 65535, reads FF FF 00.
  EXPECT_EQ((std::vector<uint8_t>(bytes203.end() - 12, bytes203.end() - 9)), (std::vector<uint8_t> { 0xFF, 0xFF, 0 }));
  KlasaDwx read203;
  read203.LoadFromBytes(bytes203);
  EXPECT_EQ(read203.definition.elementFaces.at(0).at(0).indices[0], 65535);
}

TEST(DwxLayout, ScaledCoordinatesAreCutTowardZero) {
  const struct {
    float x;
    float scale;
    int16_t stored;
  } cases[] = {
    { 2.99f, 1, 2 },        { -2.99f, 1, -2 },        { 1.5f, 10, 15 }, { -1.5f, 10, -15 },
    { 32767.9f, 1, 32767 }, { -32768.9f, 1, -32768 }, { 0.7f, 10, 6 },
  };
  for (const auto& c : cases) EXPECT_EQ(StoredX(c.x, c.scale), c.stored) << c.x << " at " << c.scale;
}

TEST(DwxLayout, RoundTripsKeepTheModel) {
  KlasaDwx model;
  // At scale 4, every coordinate below is a multiple of 0.25 and stays within int16 once scaled:
  // -8000 times 4 is -32000. That lets 202 and 203 return the points exactly.
  model.scale = 4;
  model.origin = model.definition.origin = { 1.5f, -2.5f, 0 };
  // The tenths match the float origin, so 202, which derives the origin from the tenths, reads
  // back the same 1.5 and -2.5.
  model.originTenths = { 15, -25, 0 };
  auto& d = model.definition;
  d.circleGroupNames = { "C1", "C2" };
  d.circleGroupValues = { 1, 2 };
  d.circleGroups = { { CCircle {}, CCircle {} }, {} };
  d.circleGroups[0][1].bytes.fill(0xAB);
  d.lineGroupNames = { "L" };
  d.lineGroupValues = { -1 };
  d.lineGroups = { { CLine {} } };
  d.lineGroups[0][0].bytes[47] = 7;
  d.polylineGroupNames = { "P" };
  d.polylineGroupValues = { 3 };
  d.polylineGroups = { { CPoly { 2, { 1, 2, 3 }, { { { 0.1, 0.2, 0.3 }, 0.4 }, { { 5, 6, 7 }, -8 } } } } };
  d.arcGroupNames = { "A" };
  d.arcGroupValues = { 4 };
  d.arcGroups = { { CArc {} } };
  d.arcGroups[0][0].bytes[0] = 9;
  // The trailing 4 is the attribute given to every face of the element; the loop below checks for
  // it.
  AddElement(model, "First", 10, { { 0.25f, -0.5f, 100 }, { 3, 4, 5 }, { -8000, 0, 0.75f } },
             { { 0, 1, 2, 0 }, { 2, 2, 1, 0 } }, 4);
  AddElement(model, "Second", -10, {}, {});

  for (uint8_t version : { 202, 203, 204 }) {
    SCOPED_TRACE(int(version));
    const auto bytes = model.ToBytes(version);
    KlasaDwx read;
    ASSERT_EQ(read.LoadFromBytes(bytes), version);
    EXPECT_EQ(read.definition.elementPoints, d.elementPoints);
    EXPECT_EQ(read.definition.elementNames, d.elementNames);
    EXPECT_EQ(read.definition.elementValues, d.elementValues);
    EXPECT_EQ(read.definition.polylineGroups, d.polylineGroups);
    EXPECT_EQ(read.definition.circleGroups, d.circleGroups);
    EXPECT_EQ(read.definition.lineGroups, d.lineGroups);
    EXPECT_EQ(read.definition.arcGroups, d.arcGroups);
    EXPECT_EQ(read.definition.arcGroupNames, d.arcGroupNames);
    EXPECT_EQ(read.definition.origin, d.origin);
    for (size_t e = 0; e < 2; ++e) {
      ASSERT_EQ(read.definition.elementFaces.at(e).size(), d.elementFaces[e].size());
      for (size_t j = 0; j < d.elementFaces[e].size(); ++j) {
        EXPECT_EQ(read.definition.elementFaces[e][j].indices, d.elementFaces[e][j].indices);
        EXPECT_EQ(read.definition.elementFaces[e][j].attribute, 4);
      }
    }
    ExpectCornersFollowIndices(read);
    // Writing the reloaded model must give the same bytes, so nothing changes on a second round
    // trip.
    EXPECT_EQ(read.ToBytes(version), bytes);
  }
}
