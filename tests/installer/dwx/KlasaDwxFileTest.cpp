// Probing, loading and saving files; damaged files and models a format cannot hold.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <limits>

#include "DwxTestFiles.h"
#include "installer/dwx/DwxError.h"
#include "installer/dwx/KlasaDwx.h"

using namespace installer;
using namespace dwxtest;

namespace {

// Loads the bytes into a fresh model and returns the kind of the EDwxError thrown, copying its
// message into reason when reason is non-null. If the load is accepted, it records a failure and
// returns WriteFailed, which no caller expects, so the caller's own check fails too and names the
// case.
DwxErrorKind LoadErrorKind(const std::vector<uint8_t>& bytes, std::string* reason = nullptr) {
  KlasaDwx model;
  try {
    model.LoadFromBytes(bytes);
  } catch (const EDwxError& error) {
    if (reason) *reason = error.what();
    return error.Kind();
  }
  ADD_FAILURE() << "the file was accepted";
  return DwxErrorKind::WriteFailed;
}

// The element of a version 204 file with the given stored point count.
Bytes V204WithPointCount(int32_t points) {
  // Writes the 204 header, then 12 zero bytes for the float origin and four empty group sections.
  // Then comes one element "E" with value 0 and the given point count, followed by only 24 bytes,
  // which is two points at 12 bytes each. A count of 0x7FFFFFFF therefore outruns the bytes left,
  // and -1 is refused as negative.
  Bytes f = Header(204);
  f.Zeros(12);
  NoGroups(f);
  return f.I32(1).Name("E").I32(0).I32(points).Zeros(24);
}

// Writes the four group sections with a count of zero, except the one at index section, which gets
// a single group "G" with value 0, the record count records and the given raw body. The final
// I32(0) is an element count of zero. The cases below use index 1 for lines, 2 for polylines and 3
// for arcs.
Bytes V204WithOneGroup(int section, int32_t records, const Bytes& body) {
  Bytes f = Header(204);
  f.Zeros(12);
  for (int s = 0; s < 4; ++s) {
    if (s != section) {
      f.I32(0);
      continue;
    }
    f.I32(1).Name("G").I32(0).I32(records);
    const auto raw = body.Take();
    f.Raw(raw.data(), raw.size());
  }
  return f.I32(0);
}

// Writes one element "E" with two points and one face. With two points, each index takes one byte,
// so the five bytes are attribute 0 and then indices 0, 1, index, 0. An index of 2 equals the
// point count and is refused, while 1 is accepted.
Bytes V204WithFaceIndex(uint8_t index) {
  Bytes f = Header(204);
  f.Zeros(12);
  NoGroups(f);
  return f.I32(1).Name("E").I32(0).I32(2).Zeros(24).I32(1).U8(0).U8(0).U8(1).U8(index).U8(0);
}

// Writes a 202 header, 6 zero bytes for the three 16-bit origin tenths and four empty groups. Then
// comes the given scale float, 12 zero bytes of float origin and a one-byte element count of 0.
Bytes V202WithScale(float scale) {
  Bytes f = Header(202);
  f.Zeros(6);
  NoGroups(f);
  return f.F32(scale).Zeros(12).U8(0);
}

}  // namespace

// Short files, a wrong signature, empty files, missing paths and folders are not treated as
// errors. ProbeVersion returns -1, Load returns 0 without throwing, and the model keeps its
// starting version 202.
TEST(DwxFileAccess, ProbeAndLoadOfFilesThatAreNoDwxFiles) {
  ScratchFolder folder;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
    { "three bytes", Bytes().Text("DWX").Take() },
    { "other signature", Bytes().Text("DWY").U8(204).Take() },
    { "empty", {} },
  };
  for (const auto& c : cases) {
    KlasaDwx model;
    const auto path = folder.Write(c.name, c.bytes);
    EXPECT_EQ(model.ProbeVersion(path), -1) << c.name;
    EXPECT_EQ(model.Load(path), 0) << c.name;
    EXPECT_EQ(model.version, 202) << c.name;
  }
  KlasaDwx model;
  EXPECT_EQ(model.ProbeVersion(folder.Path("missing.dwx")), -1);
  EXPECT_EQ(model.Load(folder.Path("missing.dwx")), 0);
  // A folder with a .dwx name is probed like a missing file and gives -1.
  std::filesystem::create_directory(folder.Path("folder.dwx"));
  EXPECT_EQ(model.ProbeVersion(folder.Path("folder.dwx")), -1);
  EXPECT_EQ(model.version, 202);
}

// A file of unknown version 205 and a 204 file with no elements both load and report their version
// byte, which is byte 3. Save then returns false, leaving the bytes and the version unchanged.
TEST(DwxFileAccess, UnknownVersionsAndEmptyModelsWriteNothing) {
  ScratchFolder folder;
  const auto unknown = Header(205).Zeros(40).Take();
  const auto empty204 = NoGroups(Header(204).Zeros(12)).I32(0).Take();
  for (const auto& bytes : { unknown, empty204 }) {
    const auto path = folder.Write("f.dwx", bytes);
    KlasaDwx model;
    EXPECT_EQ(model.ProbeVersion(path), bytes[3]);
    EXPECT_EQ(model.Load(path), bytes[3]);
    EXPECT_EQ(model.version, bytes[3]);
    EXPECT_FALSE(model.Save(203, path));
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_EQ(model.version, bytes[3]);
  }
  // An empty fresh model saved with version 0 writes nothing, and no file is created.
  KlasaDwx fresh;
  EXPECT_FALSE(fresh.Save(0, folder.Path("new.dwx")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("new.dwx")));
}

TEST(DwxFileAccess, Version204SavedAs203CutsCoordinatesToWholeUnits) {
  ScratchFolder folder;
  KlasaDwx source;
  // Both origin fields are set, because 204 writes the float origin from the definition while 203
  // derives tenths from the model origin.
  source.origin = source.definition.origin = { 1.25f, 0, 0 };
  AddElement(source, "E", 0, { { 2.99f, -2.99f, 0.5f }, { 1, 1, 1 } }, { { 0, 1, 0, 1 } });
  const auto path = folder.Write("f.dwx", source.ToBytes(204));

  KlasaDwx model;
  ASSERT_EQ(model.Load(path), 204);
  ASSERT_TRUE(model.Save(203, path));
  KlasaDwx again;
  ASSERT_EQ(again.Load(path), 203);
  EXPECT_EQ(again.scale, 1.0f);
  // Version 203 at scale 1 stores whole units cut toward zero: 2.99 becomes 2, -2.99 becomes -2
  // and 0.5 becomes 0.
  EXPECT_EQ(again.definition.elementPoints.at(0).at(0), (CpunktF { 2, -2, 0 }));
  // 1.25 times 10 is 12.5, cut to 12 tenths, while the float origin 1.25 is written unchanged.
  EXPECT_EQ(again.originTenths[0], 12);
  EXPECT_EQ(again.origin[0], 1.25f);
}

TEST(DwxDamagedFiles, EveryTruncationIsRefused) {
  for (const Bytes& sample : { SampleV201(), SampleV202(), SampleV203(), SampleV204() }) {
    const auto whole = sample.Take();
    // Sizes start at 4 because a shorter file has no whole header, and the first test treats such
    // files as not DWX at all. Every length from a full header up to one byte short must be
    // refused as damaged.
    for (size_t size = 4; size < whole.size(); ++size) {
      const std::vector<uint8_t> cut(whole.begin(), whole.begin() + ptrdiff_t(size));
      EXPECT_EQ(LoadErrorKind(cut), DwxErrorKind::DamagedFile) << "version " << int(whole[3]) << " cut at " << size;
    }
  }
}

// A rewrite keeps only what the model holds, so bytes after the last element
// would be lost: the file is refused as damaged instead.
TEST(DwxDamagedFiles, BytesAfterTheLastElementAreRefused) {
  for (const Bytes& sample : { SampleV201(), SampleV202(), SampleV203(), SampleV204() }) {
    const auto whole = sample.Take();
    KlasaDwx control;
    // Checks that the untouched sample loads, so a refusal below can only come from the added
    // tail.
    EXPECT_EQ(control.LoadFromBytes(whole), whole[3]) << "the sample itself is whole";
    // The tail is either one zero byte or a whole second 4-byte header. For a 100-byte sample with
    // one extra byte, the reason must read "1 byte follows the last element, which ends at byte
    // 100".
    for (const std::vector<uint8_t>& tail : { std::vector<uint8_t> { 0 }, Bytes().Text("DWX").U8(204).Take() }) {
      std::vector<uint8_t> longer = whole;
      longer.insert(longer.end(), tail.begin(), tail.end());
      std::string reason;
      EXPECT_EQ(LoadErrorKind(longer, &reason), DwxErrorKind::DamagedFile) << "version " << int(whole[3]);
      const std::string follow = tail.size() == 1 ? " byte follows" : " bytes follow";
      EXPECT_NE(reason.find(std::to_string(tail.size()) + follow + " the last element, which ends at byte " +
                            std::to_string(whole.size())),
                std::string::npos)
          << reason;
    }
  }
}

TEST(DwxDamagedFiles, BadCountsIndicesNamesAndScalesAreRefusedWithTheirReason) {
  // The element name fills all 32 bytes of its field with 'x' and no zero byte, followed by a
  // value, a point count and a face count of zero.
  Bytes unterminated = Header(204);
  unterminated.Zeros(12);
  NoGroups(unterminated).I32(1).Text(std::string(32, 'x')).I32(0).I32(0).I32(0);
  Bytes v203Elements = Header(203);
  v203Elements.Zeros(6);
  // In 203 the element count is four bytes; a count of 100000 is followed by only 200 bytes.
  NoGroups(v203Elements).F32(1).Zeros(12).I32(100000).Zeros(200);
  Bytes v202Faces = Header(202);
  v202Faces.Zeros(6);
  // In 202 the element count is one byte, the 61-byte reserved block follows the value, and point
  // and face counts are 16 bits. A face count of 65535 meets only 100 bytes.
  NoGroups(v202Faces).F32(1).Zeros(12).U8(1).Name("E").I32(0).Reserved().U16(0).U16(65535).Zeros(100);
  Bytes groupName = Header(204);
  // Here the first group section holds one group whose 32-byte name has no terminating zero.
  groupName.Zeros(12).I32(1).Text(std::string(32, 'g')).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0);
  Bytes v201Entries = Header(201);
  // After the 201 header and six bytes, an entry count of 1 << 30 is followed by only 100 bytes.
  v201Entries.Zeros(6).I32(1 << 30).Zeros(100);

  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
    { "point count beyond the bytes left", V204WithPointCount(0x7FFFFFFF).Take(), "needs at least" },
    { "negative point count", V204WithPointCount(-1).Take(), "negative point count" },
    { "negative element count", NoGroups(Header(204).Zeros(12)).I32(-1).Take(), "negative element" },
    { "negative group count", Header(204).Zeros(12).I32(-5).Take(), "negative circle group" },
    { "line count beyond the bytes left", V204WithOneGroup(1, 1000, Bytes().Zeros(48)).Take(), "line count" },
    { "negative arc count", V204WithOneGroup(3, -1, Bytes()).Take(), "negative arc" },
    { "polyline vertex count beyond", V204WithOneGroup(2, 1, Bytes().I32(1 << 28).U8(0).Zeros(24)).Take(), "vertex" },
    { "negative vertex count", V204WithOneGroup(2, 1, Bytes().I32(-2).U8(0).Zeros(24)).Take(),
      "negative polyline vertex" },
    { "version 203 element count beyond", v203Elements.Take(), "element count" },
    { "version 202 face count beyond", v202Faces.Take(), "face count" },
    { "version 201 entry count beyond", v201Entries.Take(), "entry count" },
    { "face index equal to the point count", V204WithFaceIndex(2).Take(), "index 2, outside its 2 points" },
    { "unterminated element name", unterminated.Take(), "no terminating zero byte" },
    { "unterminated group name", groupName.Take(), "no terminating zero byte" },
    { "zero scale", V202WithScale(0).Take(), "scale" },
    { "negative zero scale", V202WithScale(-0.0f).Take(), "scale" },
    { "scale not a number", V202WithScale(std::numeric_limits<float>::quiet_NaN()).Take(), "scale" },
    { "infinite scale", V202WithScale(std::numeric_limits<float>::infinity()).Take(), "scale" },
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_EQ(LoadErrorKind(c.bytes, &reason), DwxErrorKind::DamagedFile) << c.name;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
  }
  // The same file with the index one lower must load, so the refusal above is caused by the index
  // alone.
  KlasaDwx control;
  EXPECT_EQ(control.LoadFromBytes(V204WithFaceIndex(1).Take()), 204) << "the same file with a valid index";
}

TEST(DwxDamagedFiles, ARefusedLoadLeavesModelAndFileAsTheyWere) {
  ScratchFolder folder;
  auto bytes = SampleV203().Take();
  // Dropping the last byte of the 203 sample leaves its final face short.
  bytes.resize(bytes.size() - 1);
  const auto path = folder.Write("cut.dwx", bytes);
  KlasaDwx model = KlasaDwx();
  // The model is first filled from the 204 sample, so the snapshot holds real content that a
  // partial load would disturb.
  ASSERT_EQ(model.LoadFromBytes(SampleV204().Take()), 204);
  const ModelSnapshot before = Snapshot(model);
  try {
    model.Load(path);
    FAIL() << "a truncated file was accepted";
  } catch (const EDwxError& error) {
    EXPECT_EQ(error.Kind(), DwxErrorKind::DamagedFile);
    // The message must name the file's path as well as the loader's reason.
    EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("face count 1 needs at least 13 bytes"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(Snapshot(model), before);
  EXPECT_EQ(ReadFile(path), bytes);
}

TEST(DwxWriterRefusals, ModelsTheFormatCannotHoldLeaveTheFileAsItWas) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each lambda builds a model that one format limit rejects: a coordinate of point 1, a number of
  // empty elements, the third index of the first face, or an element name or a single arc group
  // name.
  const auto withPoint = [](float x, float scale) {
    KlasaDwx model = MakeModelWithOneElement(scale);
    model.definition.elementPoints[0][1].x = x;
    return model;
  };
  const auto withElements = [](size_t count) {
    KlasaDwx model;
    for (size_t e = 0; e < count; ++e) AddElement(model, "E", 0, {}, {});
    return model;
  };
  const auto withIndex = [](int32_t index) {
    KlasaDwx model = MakeModelWithOneElement();
    model.definition.elementFaces[0][0].indices[2] = index;
    return model;
  };
  const auto withName = [](std::string name, bool group) {
    KlasaDwx model = MakeModelWithOneElement();
    if (!group) {
      model.definition.elementNames[0] = name;
      return model;
    }
    model.definition.arcGroupNames = { name };
    model.definition.arcGroupValues = { 0 };
    model.definition.arcGroups = { {} };
    return model;
  };
  KlasaDwx manyPoints;
  // 65536 points need a count one above the 16-bit maximum of version 202.
  AddElement(manyPoints, "E", 0, vcV(65536), {});
  KlasaDwx manyFaces;
  AddElement(manyFaces, "E", 0, { {} }, std::vector<std::array<int32_t, 4>>(65536));
  KlasaDwx uneven = MakeModelWithOneElement();
  // The value list gets one more entry than the element names, points and faces.
  uneven.definition.elementValues.push_back(1);
  KlasaDwx farOrigin = MakeModelWithOneElement();
  // 3276.8 is 32768 tenths, one above the 16-bit maximum.
  farOrigin.origin = { 0, 3276.8f, 0 };
  KlasaDwx zeroScale = MakeModelWithOneElement(0);

  const struct {
    const char* name;
    KlasaDwx model;
    uint8_t version;
    const char* reason;
  } cases[] = {
    { "coordinate times scale above int16", withPoint(3276.8f, 10), 203, "does not fit a 16-bit integer" },
    { "coordinate times scale below int16", withPoint(-32769, 1), 202, "does not fit a 16-bit integer" },
    { "coordinate not a number", withPoint(nan, 1), 203, "does not fit" },
    { "coordinate infinite", withPoint(inf, 1), 202, "does not fit" },
    { "256 elements in version 202", withElements(256), 202, "element count 256" },
    { "65,536 points in version 202", std::move(manyPoints), 202, "point count 65536" },
    { "65,536 faces in version 202", std::move(manyFaces), 202, "face count 65536" },
    { "a 32-byte element name", withName(std::string(32, 'n'), false), 204, "has 32 bytes" },
    { "a 40-byte group name", withName(std::string(40, 'g'), true), 203, "has 40 bytes" },
    { "an index equal to the point count", withIndex(3), 204, "index 3 >= 3" },
    { "a negative index", withIndex(-1), 202, "index -1 >= 3" },
    { "element lists of different lengths", std::move(uneven), 204, "element value list" },
    { "an origin beyond 16-bit tenths", std::move(farOrigin), 202, "origin" },
    { "a zero scale", std::move(zeroScale), 202, "scale" },
  };
  ScratchFolder folder;
  const auto original = SampleV204().Take();
  const auto path = folder.Write("target.dwx", original);
  for (const auto& c : cases) {
    // Each case works on a copy, so a failed save cannot affect the next case through the shared
    // array.
    KlasaDwx model = c.model;
    const uint8_t versionBefore = model.version;
    try {
      model.Save(c.version, path);
      ADD_FAILURE() << c.name << ": written";
    } catch (const EDwxError& error) {
      EXPECT_EQ(error.Kind(), DwxErrorKind::UnwritableModel) << c.name;
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << c.name << ": " << error.what();
    }
    // A refused save must leave the model's version and the target file's bytes as they were.
    EXPECT_EQ(model.version, versionBefore) << c.name;
    EXPECT_EQ(ReadFile(path), original) << c.name;
  }
  // Only the target file remains, so no temporary file from a refused write is left behind.
  EXPECT_EQ(folder.Names(), std::set<std::string> { "target.dwx" });

  // The limits of the wider formats take what version 202 refuses, and what
  // they write reads back as it was.
  const auto readBack = [](const KlasaDwx& model, uint8_t version) {
    KlasaDwx read;
    EXPECT_EQ(read.LoadFromBytes(model.ToBytes(version)), version);
    return read;
  };
  // 203 uses a four-byte element count, so the 256 elements refused by 202 fit.
  EXPECT_EQ(readBack(withElements(256), 203).definition.elementNames.size(), 256u);
  // Version 203 keeps coordinates on the grid of 1 / scale.
  EXPECT_NEAR(readBack(withPoint(3276.7f, 10), 203).definition.elementPoints.at(0).at(1).x, 3276.7f, 0.1001f);
  // 204 stores coordinates unscaled, so 40000 at scale 1 survives.
  EXPECT_EQ(readBack(withPoint(40000, 1), 204).definition.elementPoints.at(0).at(1).x, 40000);
  KlasaDwx farOrigin204 = MakeModelWithOneElement();
  // 204 writes the float origin, so the origin refused by 202 comes back exactly.
  farOrigin204.origin = farOrigin204.definition.origin = { 0, 3276.8f, 0 };
  EXPECT_EQ(readBack(farOrigin204, 204).definition.origin, farOrigin204.origin);
}

TEST(DwxAtomicRewrite, KeepsPermissionsAndReplacesLinksWithoutFollowingThem) {
  ScratchFolder folder;
  const auto path = folder.Write("f.dwx", SampleV204().Take());
  ::chmod(path.c_str(), 0640);
  KlasaDwx model;
  model.Load(path);
  ASSERT_TRUE(model.Save(203, path));
  struct stat after {};
  ::stat(path.c_str(), &after);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(path).at(3), 203);

  const auto outside = folder.Write("outside.dwx", SampleV204().Take());
  // Saving through the link replaces the link itself with a regular file. The file it pointed to
  // keeps its 204 bytes.
  std::filesystem::create_symlink(outside, folder.Path("link.dwx"));
  ASSERT_TRUE(model.Save(203, folder.Path("link.dwx")));
  EXPECT_FALSE(std::filesystem::is_symlink(folder.Path("link.dwx")));
  EXPECT_EQ(ReadFile(outside), SampleV204().Take());
  EXPECT_EQ(folder.Names(), (std::set<std::string> { "f.dwx", "link.dwx", "outside.dwx" }));
}

TEST(DwxAtomicRewrite, AFailedRenameLeavesNoTemporaryFile) {
  ScratchFolder folder;
  KlasaDwx model = MakeModelWithOneElement();
  // A non-empty folder at the target path makes the final rename fail.
  std::filesystem::create_directories(folder.Path("busy.dwx") / "inside");
  try {
    model.Save(204, folder.Path("busy.dwx"));
    FAIL() << "replaced a folder";
  } catch (const EDwxError& error) {
    EXPECT_EQ(error.Kind(), DwxErrorKind::WriteFailed);
    EXPECT_NE(std::string(error.what()).find("busy.dwx"), std::string::npos) << error.what();
  }
  // The folder and its content survive, and the folder listing shows that the temporary file was
  // removed.
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path("busy.dwx") / "inside"));
  EXPECT_EQ(folder.Names(), std::set<std::string> { "busy.dwx" });
  // A target in a folder that does not exist also throws, and neither failure changes the model's
  // version from 202.
  EXPECT_THROW(model.Save(204, folder.Path("missing") / "f.dwx"), EDwxError);
  EXPECT_EQ(model.version, 202);
}

// A file-size limit makes the disk refuse the write halfway, as a full disk would.
TEST(DwxAtomicRewrite, AWriteThatFailsHalfwayLeavesTheOldFileWhole) {
  ScratchFolder folder;
  const auto original = SampleV203().Take();
  const auto path = folder.Write("f.dwx", original);
  KlasaDwx model;
  // 1000 points at 12 bytes each go well past the 4096-byte limit set below, so the write must
  // fail partway.
  AddElement(model, "Big", 0, vcV(1000, CpunktF { 1, 2, 3 }), { { 0, 1, 2, 3 } });
  // With SIGXFSZ ignored, writing past the limit returns an error instead of ending the test
  // process.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous {};
  ::getrlimit(RLIMIT_FSIZE, &previous);
  rlimit small = previous;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The kind starts as DamagedFile, so a save that throws nothing fails the check for WriteFailed.
  DwxErrorKind kind = DwxErrorKind::DamagedFile;
  try {
    model.Save(204, path);
  } catch (const EDwxError& error) {
    kind = error.Kind();
  }
  ::setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(kind, DwxErrorKind::WriteFailed);
  EXPECT_EQ(ReadFile(path), original);
  EXPECT_EQ(folder.Names(), std::set<std::string> { "f.dwx" });
}
