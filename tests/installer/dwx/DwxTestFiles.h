#pragma once

// Helpers that build .dwx files byte by byte, small models, and scratch folders.

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "installer/dwx/KlasaDwx.h"

namespace dwxtest {

// Little-endian fields, appended in the order a layout table lists them.
class Bytes {
 public:
  Bytes& Text(std::string_view text) { return Raw(text.data(), text.size()); }
  Bytes& U8(uint8_t v) { return Le(v, 1); }
  Bytes& I16(int16_t v) { return Le(uint16_t(v), 2); }
  Bytes& U16(uint32_t v) { return Le(v, 2); }
  Bytes& U24(uint32_t v) { return Le(v, 3); }
  Bytes& I32(int32_t v) { return Le(uint32_t(v), 4); }
  Bytes& F32(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return Le(b, 4);
  }
  Bytes& F64(double v) {
    uint64_t b;
    std::memcpy(&b, &v, 8);
    Le(uint32_t(b), 4);
    return Le(uint32_t(b >> 32), 4);
  }
  Bytes& Zeros(size_t n) {
    m_bytes.insert(m_bytes.end(), n, 0);
    return *this;
  }
  Bytes& Fill(size_t n, uint8_t first) {
    for (size_t i = 0; i < n; ++i) m_bytes.push_back(uint8_t(first + i));
    return *this;
  }
  // A 32-byte name field, the name followed by zero bytes.
  Bytes& Name(std::string_view name) {
    Text(name);
    return Zeros(32 - name.size());
  }
  // The 61-byte element block that readers skip; writers end it with two int16 1.
  Bytes& Reserved() {
    Zeros(57);
    I16(1);
    return I16(1);
  }
  Bytes& Raw(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + n);
    return *this;
  }
  size_t Size() const { return m_bytes.size(); }
  std::vector<uint8_t> Take() const { return m_bytes; }

 private:
  Bytes& Le(uint32_t v, int width) {
    for (int i = 0; i < width; ++i) m_bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  std::vector<uint8_t> m_bytes;
};

inline void AddElement(installer::KlasaDwx& model, std::string name, int32_t value, installer::vcV points,
                       std::vector<std::array<int32_t, 4>> faceIndices, uint8_t attribute = 0) {
  auto& d = model.definition;
  installer::vcF faces;
  for (const auto& indices : faceIndices) {
    installer::CfaceF face;
    face.attribute = attribute;
    face.indices = indices;
    faces.push_back(face);
  }
  d.elementNames.push_back(std::move(name));
  d.elementValues.push_back(value);
  d.elementPoints.push_back(std::move(points));
  d.elementFaces.push_back(std::move(faces));
}

// A model with one triangle-like element, ready for any writer.
inline installer::KlasaDwx MakeModelWithOneElement(float scale = 1.0f) {
  installer::KlasaDwx model;
  model.scale = scale;
  AddElement(model, "Box", 3, { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } }, { { 0, 1, 2, 2 } }, 9);
  return model;
}

// A private folder removed with everything in it when the test ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dwx-test-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }

  std::filesystem::path Path(std::string_view name) const { return m_path / name; }
  std::filesystem::path Write(std::string_view name, const std::vector<uint8_t>& bytes) const {
    const auto path = Path(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_path)) names.insert(entry.path().filename());
    return names;
  }

 private:
  std::filesystem::path m_path;
};

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

}  // namespace dwxtest

namespace dwxtest {

inline Bytes Header(uint8_t version) {
  Bytes b;
  b.Text("DWX").U8(version);
  return b;
}

inline Bytes& NoGroups(Bytes& b) { return b.I32(0).I32(0).I32(0).I32(0); }

// Sample files, one per version, each with the worked examples of its layout.
inline Bytes SampleV204() {
  Bytes f = Header(204);
  f.F32(12.37f).F32(-0.05f).F32(0);
  f.I32(1).Name("Rings").I32(7).I32(1).Fill(56, 1);
  f.I32(0);
  f.I32(1).Name("Paths").I32(-2).I32(2);
  f.I32(0).U8(1).F64(0.5).F64(1.5).F64(2.5);
  f.I32(1).U8(0).F64(0).F64(0).F64(0).F64(1).F64(2).F64(3).F64(4);
  f.I32(1).Name("Arcs").I32(0).I32(1).Fill(72, 100);
  f.I32(1).Name("Box").I32(-5).I32(3);
  f.F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).F32(7).F32(8).F32(9);
  f.I32(1).U8(9).U8(0).U8(1).U8(2).U8(2);
  return f;
}

// secondX is the stored x of the second point: 7 reads as the float below 0.7.
inline Bytes SampleV203(int16_t secondX = 7) {
  Bytes f = Header(203);
  f.I16(123).I16(5).I16(-7);
  NoGroups(f);
  f.F32(10).F32(1.5f).F32(2.5f).F32(3.5f);
  f.I32(1).Name("Rim").I32(4).Reserved();
  f.U24(2).I16(15).I16(-15).I16(0).I16(secondX).I16(0).I16(0);
  f.U24(1).U8(3).U24(0).U24(1).U24(1).U24(0);
  return f;
}

// The float origin after the scale is one that version 202 readers ignore.
inline Bytes SampleV202(installer::Float3 floatOrigin = { 99, 99, 99 }) {
  Bytes f = Header(202);
  f.I16(123).I16(0).I16(-10);
  NoGroups(f);
  f.F32(10).F32(floatOrigin[0]).F32(floatOrigin[1]).F32(floatOrigin[2]);
  f.U8(1).Name("Leg").I32(0).Reserved();
  f.U16(2).I16(15).I16(-15).I16(0).I16(20).I16(0).I16(5);
  f.U16(1).U8(1).U16(1).U16(0).U16(1).U16(0);
  return f;
}

inline Bytes SampleV201(int32_t entryCount = 2) {
  Bytes f = Header(201);
  f.I16(100).I16(-50).I16(0);
  f.I32(entryCount).Zeros(entryCount > 0 ? 12 * size_t(entryCount) : 0);
  f.F32(10).Zeros(12);
  f.U8(1).Name("Seat").I32(1).Reserved();
  f.U16(2).I16(125).I16(0).I16(30).I16(0).I16(0).I16(0);
  f.U16(1).U8(0).U16(0).U16(1).U16(0).U16(1);
  return f;
}

// What a refused load must leave as it was.
struct ModelSnapshot {
  uint8_t version;
  std::array<int16_t, 3> originTenths;
  installer::Float3 origin;
  float scale;
  std::vector<uint8_t> content;
  bool operator==(const ModelSnapshot&) const = default;
};

inline ModelSnapshot Snapshot(const installer::KlasaDwx& model) {
  return { model.version, model.originTenths, model.origin, model.scale, model.ToBytes(204) };
}

}  // namespace dwxtest
