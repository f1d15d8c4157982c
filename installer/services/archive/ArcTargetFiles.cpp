/*
 * Writes extracted files into a destination folder using descriptor-relative calls.
 * TArcDestination opens folder chains one name at a time without following links and caches the
 * last chain. TArcTargetFile writes each entry to an unnamed file, or a randomly named hidden one,
 * in the folder it was given. Commit settles the length and times, then links or renames the file
 * to its real name; the destructor and every failure path discard it. Long zero runs are skipped
 * as holes, and ExtendToPosition restores the length that a trailing hole would leave short.
 */
#include "installer/services/archive/ArcTargetFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "installer/services/archive/ArcErrors.h"
#include "platform/base/SignalsHeld.h"

namespace installer::archive {

namespace {

// O_NOFOLLOW with O_DIRECTORY makes a symlink standing in place of a folder fail rather than be
// followed.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// One name of a path: joined to a folder it names an entry in that folder.
bool IsSingleName(const std::string& name) {
  // Without a '/', OpenAt cannot be led through more than one level.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Opens one folder name below parent, making it first when asked and missing.
platform::UniqueFd OpenSubfolder(int parent, const std::string& name, bool createFolders) {
  if (!IsSingleName(name)) throw FileError(EINVAL, "Cannot open folder " + name);
  platform::UniqueFd fd = platform::OpenAt(parent, name, kFolderFlags);
  // Only a missing folder is created; any other open failure is reported as it is.
  if (!fd.Valid() && errno == ENOENT && createFolders) {
    // EEXIST means something else made the folder in the meantime, so the open is simply tried
    // again.
    if (!platform::MakeFolderAt(parent, name) && errno != EEXIST)
      throw FileError(errno, "Cannot create folder " + name);
    fd = platform::OpenAt(parent, name, kFolderFlags);
  }
  // ELOOP from O_NOFOLLOW means a link stands where the folder should be, so it is reported as not
  // a folder.
  if (!fd.Valid()) throw FileError(errno == ELOOP ? ENOTDIR : errno, "Cannot open folder " + name);
  return fd;
}

// Zero blocks shorter than this are written out; only blocks of 64 KiB or more become holes.
constexpr size_t kHoleMinimum = 64 * 1024;

bool IsAllZero(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  uint64_t word = 0;
  size_t i = 0;
  // Compares eight bytes at a time through memcpy, which avoids unaligned loads, then checks the
  // tail byte by byte.
  for (; i + sizeof word <= size; i += sizeof word) {
    std::memcpy(&word, bytes + i, sizeof word);
    if (word != 0) return false;
  }
  for (; i < size; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// A file whose last writes were holes ends where its position is.
int ExtendToPosition(int fd) {
  const off_t position = lseek(fd, 0, SEEK_CUR);
  struct stat info {};
  if (position < 0 || fstat(fd, &info) != 0) return errno;
  // A hole at the end moves the position but not the size. After writing 10 bytes and skipping
  // 65536, the file stays 10 bytes long until it is resized to 65546.
  if (info.st_size < position && !platform::ResizeFile(fd, position)) return errno;
  return 0;
}

std::string RandomTemporaryName() {
  // Seeded once per thread, so threads never share generator state.
  static thread_local std::mt19937_64 generator { std::random_device {}() };
  char name[40];
  // The name carries 16 hex digits of a 64-bit random value; the leading dot hides it from
  // ordinary listings.
  std::snprintf(name, sizeof name, ".dbi-%016llx.part", static_cast<unsigned long long>(generator()));
  return name;
}

}  // namespace

TArcDestination::TArcDestination(const std::filesystem::path& folder, bool createFolders) : m_folder(folder) {
  if (createFolders && !platform::MakeFolderChain(folder))
    throw FileError(errno, "Cannot create folder " + folder.string());
  auto fd = std::make_shared<const platform::UniqueFd>(
      platform::OpenAt(AT_FDCWD, folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd->Valid()) throw FileError(errno, "Cannot open folder " + folder.string());
  // The destination is entry 0 of the cached chain, so OpenFolder always has a parent to start
  // from.
  m_openFolders.push_back(std::move(fd));
}

TArcFolderFd TArcDestination::OpenFolder(std::span<const std::string> names, bool createFolders) {
  const std::lock_guard lock(m_openLock);
  // The folders the last chain shares with this one are open already.
  const size_t shared =
      size_t(std::mismatch(names.begin(), names.end(), m_openNames.begin(), m_openNames.end()).first - names.begin());
  m_openNames.resize(shared);
  // shared + 1, because m_openFolders also holds the destination at index 0.
  m_openFolders.resize(shared + 1);
  for (const std::string& name : names.subspan(shared)) {
    auto fd =
        std::make_shared<const platform::UniqueFd>(OpenSubfolder(m_openFolders.back()->Get(), name, createFolders));
    m_openNames.push_back(name);
    m_openFolders.push_back(std::move(fd));
  }
  // A chain of no names answers the destination itself.
  return m_openFolders.back();
}

TArcTargetFile::TArcTargetFile(TArcFolderFd folder, std::string targetName)
    : m_folder(std::move(folder)), m_targetName(std::move(targetName)) {
  if (!IsSingleName(m_targetName)) throw FileError(EINVAL, "Cannot create " + m_targetName);
  // Without a name until committed: an extraction killed mid-entry leaves nothing.
  m_file = platform::CreateUnnamedFile(m_folder->Get(), ".", 0666);
  if (m_file.Valid()) return;
  // Only a file system that lacks unnamed files falls back to hidden names; any other failure
  // throws.
  if (!platform::UnnamedFilesUnsupported(errno)) throw FileError(errno, "Cannot create " + m_targetName);
  // Up to 16 random names are tried, and only a clash (EEXIST) leads to another try.
  for (int attempt = 0; attempt < 16 && !m_file.Valid(); ++attempt) {
    m_temporaryName = RandomTemporaryName();
    m_file =
        platform::OpenAt(m_folder->Get(), m_temporaryName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (!m_file.Valid() && errno != EEXIST) break;
  }
  if (!m_file.Valid()) throw FileError(errno, "Cannot create " + m_targetName);
}

TArcTargetFile::~TArcTargetFile() { Discard(); }

void TArcTargetFile::Write(const void* data, size_t size) {
  if (!m_file.Valid()) throw FileError(EBADF, "Cannot write " + m_targetName);
  // Long runs of zeros become holes: large zero-filled files cost no disk.
  if (size >= kHoleMinimum && IsAllZero(data, size)) {
    // Skipping ahead leaves a hole that reads back as zeros; the file's length is settled in
    // Commit.
    if (lseek(m_file.Get(), off_t(size), SEEK_CUR) < 0) {
      m_writeError = errno;
      throw FileError(m_writeError, "Cannot write " + m_targetName);
    }
    return;
  }
  if (!platform::WriteAll(m_file.Get(), { static_cast<const uint8_t*>(data), size })) {
    m_writeError = errno;
    throw FileError(m_writeError, "Cannot write " + m_targetName);
  }
}

uint64_t TArcTargetFile::Seek(int64_t offset, int origin) {
  const off_t position = lseek(m_file.Get(), off_t(offset), origin);
  if (position < 0) throw FileError(errno, "Cannot seek in " + m_targetName);
  return uint64_t(position);
}

void TArcTargetFile::SetSize(uint64_t size) {
  if (!platform::ResizeFile(m_file.Get(), int64_t(size))) throw FileError(errno, "Cannot resize " + m_targetName);
}

void TArcTargetFile::Commit(const TArcFileTimes& times) {
  if (!m_file.Valid()) throw FileError(EBADF, "Cannot write " + m_targetName);
  // This must come before linking, or a file ending in a hole would be given its name while still
  // short.
  if (const int error = ExtendToPosition(m_file.Get())) {
    Discard();
    throw FileError(error, "Cannot write " + m_targetName);
  }
  // UTIME_OMIT leaves a time unchanged when the entry does not carry it.
  timespec both[2] { { 0, UTIME_OMIT }, { 0, UTIME_OMIT } };
  if (times.accessed) both[0] = *times.accessed;
  if (times.modified) both[1] = *times.modified;
  // Times that cannot be set leave the file as good as it is.
  (void)futimens(m_file.Get(), both);
  // Only an unnamed file can be linked straight to the target. When the target exists, or the file
  // already has a temporary name, it is renamed over the target instead.
  if (m_temporaryName.empty() && LinkWhereTheNameIsFree()) return;
  RenameOverTarget();
}

bool TArcTargetFile::LinkWhereTheNameIsFree() {
  if (!platform::LinkOpenFile(m_file.Get(), m_folder->Get(), m_targetName)) {
    // EEXIST leaves the file open and unnamed, ready for RenameOverTarget.
    if (errno == EEXIST) return false;
    const int error = errno;
    Discard();
    throw FileError(error, "Cannot write " + m_targetName);
  }
  // Release hands the descriptor to close. A failing close means the data may not be stored, so
  // the new name is removed again.
  if (close(m_file.Release()) != 0) {
    const int error = errno;
    platform::RemoveAt(m_folder->Get(), m_targetName);
    throw FileError(error, "Cannot write " + m_targetName);
  }
  return true;
}

void TArcTargetFile::RenameOverTarget() {
  // Named, renamed, or the name removed again, with no signal between.
  const platform::SignalsHeld held;
  // An unnamed file first gets a hidden name beside the target, which the rename then moves.
  if (m_temporaryName.empty() && !NameFile()) {
    const int error = errno;
    Discard();
    throw FileError(error, "Cannot write " + m_targetName);
  }
  const int closed = close(m_file.Release());
  // errno is saved right away, before RenameAt can change it.
  const int closeError = errno;
  if (closed != 0 || !platform::RenameAt(m_folder->Get(), m_temporaryName, m_folder->Get(), m_targetName)) {
    const int error = closed != 0 ? closeError : errno;
    // The temporary name is removed whichever step failed, so no hidden file stays behind.
    platform::RemoveAt(m_folder->Get(), m_temporaryName);
    throw FileError(error, "Cannot write " + m_targetName);
  }
}

bool TArcTargetFile::NameFile() {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = RandomTemporaryName();
    if (platform::LinkOpenFile(m_file.Get(), m_folder->Get(), name)) {
      m_temporaryName = std::move(name);
      return true;
    }
    // Only a name clash is retried; any other link failure gives up at once with errno set.
    if (errno != EEXIST) return false;
  }
  return false;
}

void TArcTargetFile::Discard() noexcept {
  if (!m_file.Valid()) return;
  // An unnamed file vanishes on close, while a named one also needs its temporary name removed.
  m_file.Reset();
  if (!m_temporaryName.empty()) platform::RemoveAt(m_folder->Get(), m_temporaryName);
}

}  // namespace installer::archive
