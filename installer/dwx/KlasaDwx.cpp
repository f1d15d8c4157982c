/*
 * Loads, probes and saves the .dwx model. Load reads the whole file into memory and hands it to
 * LoadFromBytes. LoadFromBytes checks the signature and version, reads into a staged copy through
 * the private readers, and adopts that copy only when every byte was consumed. Save turns the
 * model into bytes with ToBytes, which checks the parallel lists and then picks one writer, and
 * only after that passes the bytes to the file writer. ProbeVersion looks at the four header bytes
 * alone.
 */
#include "installer/dwx/KlasaDwx.h"

#include <cstring>
#include <string>
#include <system_error>

#include "installer/dwx/DwxBytes.h"
#include "installer/dwx/DwxError.h"
#include "platform/base/Streams.h"

namespace installer {

namespace {

constexpr char kSignature[] = { 'D', 'W', 'X' };

bool StartsWithSignature(std::span<const uint8_t> bytes) {
  return bytes.size() >= sizeof(kSignature) && std::memcmp(bytes.data(), kSignature, sizeof(kSignature)) == 0;
}

bool IsExistingFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

void DefinicjaObiektu::Clear() {
  boxMin = { 1e38f, 1e38f, 1e38f };
  boxMax = { -1e38f, -1e38f, -1e38f };
  elementValues.clear();
  lineGroupValues.clear();
  circleGroupValues.clear();
  polylineGroupValues.clear();
  arcGroupValues.clear();
  elementNames.clear();
  lineGroupNames.clear();
  circleGroupNames.clear();
  polylineGroupNames.clear();
  arcGroupNames.clear();
  elementFaces.clear();
  elementPoints.clear();
  polylineGroups.clear();
  circleGroups.clear();
  lineGroups.clear();
  arcGroups.clear();
}

int KlasaDwx::ProbeVersion(const std::filesystem::path& path) {
  // A missing file, a short header, a wrong signature or any stream error gives -1. Otherwise the
  // byte after the signature is returned as it is, 0 to 255.
  if (!IsExistingFile(path)) return -1;
  try {
    platform::TFileStream file(path, platform::FileMode::OpenRead);
    uint8_t header[4] = {};
    if (file.Read(header, sizeof(header)) != int64_t(sizeof(header)) || !StartsWithSignature(header)) return -1;
    version = header[3];
    return version;
  } catch (const platform::Exception&) {
    return -1;
  }
}

int KlasaDwx::Load(const std::filesystem::path& path) {
  if (!IsExistingFile(path)) return 0;
  std::vector<uint8_t> file;
  try {
    platform::TFileStream stream(path, platform::FileMode::OpenRead);
    file = stream.ReadBytes();
  } catch (const platform::EFOpenError&) {
    return 0;
  } catch (const platform::Exception& error) {
    throw EDwxError(DwxErrorKind::DamagedFile, path.string() + ": cannot be read: " + error.what());
  }
  try {
    return LoadFromBytes(file);
  } catch (const EDwxError& error) {
    throw EDwxError(error.Kind(), path.string() + ": damaged .dwx file: " + error.what());
  }
}

int KlasaDwx::LoadFromBytes(std::span<const uint8_t> file) {
  if (file.size() < 4 || !StartsWithSignature(file)) return 0;
  const uint8_t fileVersion = file[3];
  // For example "DWX" followed by byte 200 returns 200, with nothing more read and every other
  // member untouched.
  if (fileVersion < 201 || fileVersion > 204) {
    version = fileVersion;
    return version;
  }
  // Read into a copy, so that a refused file leaves this model exactly as it was.
  KlasaDwx staged = *this;
  DwxByteReader in(file);
  staged.ReadContent(in);
  // The file ends after its last element. Bytes beyond it belong to nothing the
  // model holds, so a rewrite would drop them: such a file is taken as damaged.
  if (in.Left() != 0) {
    ThrowDamagedDwx(std::to_string(in.Left()) + (in.Left() == 1 ? " byte follows" : " bytes follow") +
                    " the last element, which ends at byte " + std::to_string(in.Offset()));
  }
  *this = std::move(staged);
  return version;
}

bool KlasaDwx::Save(uint8_t requestedVersion, const std::filesystem::path& path, FileWriter write) {
  // No elements, judged by the face lists, means nothing is written and the caller gets false.
  if (definition.elementFaces.empty()) return false;
  const uint8_t fileVersion = requestedVersion == 0 ? version : requestedVersion;
  // The bytes are built, and any refusal is thrown, before the writer is called, so a refused
  // model touches no file.
  const std::vector<uint8_t> bytes = ToBytes(fileVersion);
  try {
    write(path, bytes);
  } catch (const platform::Exception& error) {
    // Only the writer's failure becomes WriteFailed. An EDwxError from ToBytes is outside this try
    // and keeps its own kind.
    throw EDwxError(DwxErrorKind::WriteFailed, error.what());
  }
  // version changes only after a successful write, so a failed save leaves the model as it was.
  version = fileVersion;
  return true;
}

std::vector<uint8_t> KlasaDwx::ToBytes(uint8_t fileVersion) const {
  // Any version up to 202 writes 202, and any above 203 writes 204: 201 gives 202 and 255 gives
  // 204.
  const int format = fileVersion <= 202 ? 202 : fileVersion == 203 ? 203 : 204;
  DwxByteWriter out;
  try {
    // Runs first so the writers can index every parallel list by the positions of its name list.
    CheckParallelLists();
    if (format == 202) WriteV202(out);
    else if (format == 203) WriteV203(out);
    else WriteV204(out);
  } catch (const EDwxError& error) {
    throw EDwxError(error.Kind(),
                    "the model cannot be written as version " + std::to_string(format) + ": " + error.what());
  }
  return out.Take();
}

}  // namespace installer
