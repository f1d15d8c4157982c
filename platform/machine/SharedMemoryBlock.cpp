#include "platform/machine/SharedMemoryBlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/base/SafeFiles.h"
#include "platform/machine/FileUsers.h"

namespace platform {
namespace {

uint8_t* Map(int fd, size_t size) {
  void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return view == MAP_FAILED ? nullptr : static_cast<uint8_t*>(view);
}

// A creator makes the object and sizes it in two steps: an empty object is
// most likely one being made right now, so its size is asked again for a
// short, bounded while.
bool StatOnceSized(int fd, struct stat& info) {
  constexpr auto kPatience = std::chrono::seconds(1);
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (true) {
    if (::fstat(fd, &info) != 0) return false;
    if (info.st_size != 0 || std::chrono::steady_clock::now() >= deadline) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool IsOwnObject(const struct stat& info) { return S_ISREG(info.st_mode) && info.st_uid == ::geteuid(); }

bool NameMeans(const std::string& objectName, const struct stat& object) {
  const UniqueFd named(::shm_open(objectName.c_str(), O_RDONLY | O_CLOEXEC, 0));
  struct stat info {};
  return named.Valid() && ::fstat(named.Get(), &info) == 0 && info.st_dev == object.st_dev &&
         info.st_ino == object.st_ino;
}

enum class Abandoned { Removed, InUse, BeingRemoved };

// A block of the user that no process has open or mapped was left by a run
// that ended without removing it (a killed one): its name goes. The remover
// holds the object's lock, so that two runs never both remove a name, and
// checks that the name still means the object it looked at.
Abandoned RemoveIfAbandoned(const std::string& objectName, int fd) {
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !IsOwnObject(opened)) return Abandoned::InUse;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return Abandoned::BeingRemoved;
  if (!NameMeans(objectName, opened) || FileUsedElsewhere(fd)) return Abandoned::InUse;
  return ::shm_unlink(objectName.c_str()) == 0 ? Abandoned::Removed : Abandoned::InUse;
}

}  // namespace

std::unique_ptr<SharedMemoryBlock> SharedMemoryBlock::Open(const std::string& name, size_t size, Outcome& outcome) {
  outcome = Outcome::Failed;
  if (name.empty() || name.find('/') != std::string::npos || size == 0) return nullptr;
  const std::string objectName = "/" + name;
  // A block a killed run left is removed and made anew; while another run
  // removes one, its new block is waited for.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const UniqueFd created(::shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (created.Valid()) {
      // The pages are allocated, not only promised: a block sized alone on a
      // full /dev/shm maps, then kills the process with SIGBUS at its first write.
      const int allocation = ::posix_fallocate(created.Get(), 0, off_t(size));
      uint8_t* view = allocation == 0 ? Map(created.Get(), size) : nullptr;
      if (view == nullptr) {
        const int error = allocation != 0 ? allocation : errno;
        ::shm_unlink(objectName.c_str());
        if (error == ENOSPC) outcome = Outcome::NoRoom;
        errno = error;
        return nullptr;
      }
      outcome = Outcome::Created;
      return std::unique_ptr<SharedMemoryBlock>(new SharedMemoryBlock(objectName, view, size, true));
    }
    if (errno != EEXIST) return nullptr;
    const UniqueFd existing(::shm_open(objectName.c_str(), O_RDWR | O_CLOEXEC, 0));
    if (!existing.Valid() && errno == ENOENT) continue;  // gone meanwhile: made anew
    const Abandoned abandoned = existing.Valid() ? RemoveIfAbandoned(objectName, existing.Get()) : Abandoned::InUse;
    if (abandoned == Abandoned::InUse) break;
    if (abandoned == Abandoned::BeingRemoved) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // Another process made it first and uses it: the reader of our progress, or a stranger.
  const UniqueFd existing(::shm_open(objectName.c_str(), O_RDWR | O_CLOEXEC, 0));
  struct stat info {};
  if (!existing.Valid() || !StatOnceSized(existing.Get(), info)) return nullptr;
  if (!IsOwnObject(info)) {
    outcome = Outcome::Foreign;
    return nullptr;
  }
  if (info.st_size < off_t(size)) {
    outcome = Outcome::TooSmall;
    return nullptr;
  }
  uint8_t* view = Map(existing.Get(), size);
  if (view == nullptr) return nullptr;
  outcome = Outcome::Joined;
  return std::unique_ptr<SharedMemoryBlock>(new SharedMemoryBlock(objectName, view, size, false));
}

SharedMemoryBlock::SharedMemoryBlock(std::string name, uint8_t* view, size_t size, bool created)
    : m_name(std::move(name)), m_view(view), m_size(size), m_created(created) {
  if (m_created) m_exitCleanup = std::make_unique<ExitCleanup>([this] { Unlink(); }, ExitCleanupCost::Instant);
}

SharedMemoryBlock::~SharedMemoryBlock() {
  m_exitCleanup.reset();
  ::munmap(m_view, m_size);
  Unlink();
}

void SharedMemoryBlock::Unlink() {
  if (m_created) ::shm_unlink(m_name.c_str());
  m_created = false;
}

}  // namespace platform
