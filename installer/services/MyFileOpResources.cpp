// Writing the program's resources to files, with progress.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "installer/services/HostFiles.h"
#include "installer/services/MyFileOp.h"
#include "installer/services/TextHelpers.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Resources.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/TestPausePoints.h"

namespace installer {

using platform::UnicodeString;
namespace fs = std::filesystem;

namespace {

// 32 KiB: the step for resources held in memory and the lower bound is twice this for copies from
// the program's file.
constexpr size_t kResourceChunk = 32768;
// 1 MiB, the upper bound on a step copied from the program's file.
constexpr size_t kFileChunk = size_t(1) << 20;

UnicodeString SystemErrorText(int error) { return platform::Utf8ToUtf16Lenient(std::strerror(error)); }

bool CreateFolders(const fs::path& folder) { return platform::MakeFolderChain(folder); }

}  // namespace

// -2 when the resource has no data at all; a present but empty resource gives 0.
int64_t MyFileOp::GetResourceSize(const UnicodeString& name) {
  const std::span<const uint8_t> bytes = m_host.Resource(name);
  if (bytes.data() == nullptr) return -2;
  return int64_t(bytes.size());
}

// Converts the Windows path and delegates; when no drive reaches it, the failure text names a
// missing resource first, with cause Other and no system error.
bool MyFileOp::ExtractResourceToFile(const UnicodeString& name, const UnicodeString& target, ProgressBar* overall,
                                     ProgressBar* item) {
  if (const auto hostTarget = OnHost(ParsedWindowsPath(target)))
    return ExtractResourceToFile(name, *hostTarget, overall, item);
  m_resourceFailure =
      m_host.Resource(name).empty() ? u"the program holds no resource " + name : u"no drive holds " + target;
  m_resourceFailureCause = FailureCause::Other;
  m_resourceFailureError = 0;
  return false;
}

// The failure fields are cleared first so a failure from an earlier call never outlives a success.
bool MyFileOp::ExtractResourceToFile(const UnicodeString& name, const platform::HostPath& target, ProgressBar* overall,
                                     ProgressBar* item) {
  m_resourceFailure.clear();
  m_resourceFailureCause = FailureCause::None;
  m_resourceFailureError = 0;
  const std::span<const uint8_t> resource = m_host.Resource(name);
  auto fail = [this](UnicodeString reason, FailureCause cause = FailureCause::Other) {
    m_resourceFailure = std::move(reason);
    m_resourceFailureCause = cause;
    return false;
  };
  // Keeps the raw errno beside the text so callers can tell a full disk from other causes.
  auto failWithError = [&](int error) {
    m_resourceFailureError = error;
    return fail(SystemErrorText(error), CauseOfErrno(error));
  };
  if (resource.empty()) return fail(u"the program holds no resource " + name);
  const fs::path& hostTarget = target.Path();
  // A disk that takes no folder is named; any other error is the log's.
  if (!CreateFolders(hostTarget.parent_path())) return fail(u"its folder cannot be made", CauseOfErrno(errno));
  // Only a missing entry or a regular file may be replaced; a folder or link keeps its place.
  const host_files::EntryKind existing = host_files::KindOf(hostTarget);
  if (existing != host_files::EntryKind::Missing && existing != host_files::EntryKind::File)
    return fail(u"something other than a file has its name");

  // The resource goes to a file of its own; the old target is replaced only
  // when every byte was written.
  platform::PendingFile output(hostTarget, 0644);
  if (!output.Valid()) return failWithError(errno);
  // Shared progress starts at zero for this resource, keeping the status text and not moving the
  // base.
  ReportSharedProgress(0, u"", false);
  m_host.ProcessMessages();
  // Bars are driven only when both are given.
  const bool bars = overall && item;
  float start = 0;
  if (bars) {
    item->SetMin(0);
    item->SetMax(float(resource.size()));
    item->SetValue(0);
    // The overall bar continues from where earlier resources left it; the item bar counts this
    // resource's bytes.
    start = overall->Value();
    m_host.ProcessMessages();
  }
  auto show = [&](int64_t written) {
    if (!bars) return;
    item->SetValue(float(written));
    overall->SetValue(start + float(written));
  };
  // A resource that lies in the program's file is copied from there by the
  // kernel, so that a large archive never comes into the process's memory.
  const std::optional<platform::LinkedFileRange> source = platform::FindLinkedFileRange(resource);
  // About a hundred steps of progress for a copy from the file.
  const size_t chunk = source ? std::clamp(resource.size() / 100, kResourceChunk * 2, kFileChunk) : kResourceChunk;
  int64_t written = 0;
  int error = 0;
  while (written < int64_t(resource.size())) {
    // Checked before each step; a stop gives ECANCELED and the pending file is never put in place,
    // so an old target survives.
    if (m_host.StopRequested()) {
      error = ECANCELED;
      break;
    }
    // Example for a 50,000,000-byte resource from the file: the step is 500,000, inside the 65,536
    // to 1,048,576 bounds; a 1 MiB one is raised to 65,536, and the last step takes only what
    // remains.
    const size_t count = std::min(chunk, resource.size() - size_t(written));
    if (source ? !platform::CopyFileRange(source->file.Get(), source->offset + written, output.Fd(), written, count)
               : !platform::WriteAll(output.Fd(), resource.subspan(size_t(written), count))) {
      error = errno;
      break;
    }
    written += int64_t(count);
    show(written);
    // Not committed, so each report replaces the previous one for this resource.
    ReportSharedProgress(written, u"", false);
    m_host.ProcessMessages();
    // The test pause is skipped after the last step.
    if (written < int64_t(resource.size())) platform::PauseAtTestPoint("extraction");
  }
  // A non-empty answer means the file could not replace the target; errno is taken as the cause.
  if (error == 0 && !output.PutInPlace().empty()) error = errno;
  if (error != 0) return failWithError(error);
  show(written);
  // The commit moves the shared base on by the whole resource, so the next resource reports on top
  // of it.
  ReportSharedProgress(written, u"", true);
  m_host.ProcessMessages();
  return true;
}

}  // namespace installer
