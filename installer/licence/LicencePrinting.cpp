/*
 * Turns the licence's RTF bytes into a PDF, either saved at a chosen path through a pending file
 * that replaces it only when complete, or printed by running lp on a temporary file. Both paths
 * share WritePdf, which writes into a descriptor the caller's file object owns.
 */
#include "installer/licence/LicencePrinting.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/base/AtomicFile.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/ProgramRunner.h"
#include "scene/richtext/RichTextPrinting.h"
#include "scene/richtext/RtfReader.h"

namespace installer {

namespace {

// Lays the licence out into the open file and makes it durable; false when any step fails.
bool WritePdf(std::span<const uint8_t> rtf, int fd) {
  const scene::TRichDocument document = scene::ReadRtfOrPlainText(rtf);
  // A non-positive result from the printer canvas counts as failure; the fsync makes the bytes
  // durable before the file is put in place or handed to lp.
  return scene::PrintRichText(document, fd) > 0 && ::fsync(fd) == 0;
}

}  // namespace

std::string SaveLicencePdf(std::span<const uint8_t> rtf, const std::filesystem::path& path) {
  platform::PendingFile file(path, 0644);
  // errno is read straight after the failed creation, before any other call can change it.
  if (!file.Valid()) return "cannot create a file in the folder of " + path.string() + ": " + std::strerror(errno);
  if (!WritePdf(rtf, file.Fd())) return "cannot write the PDF to " + path.string();
  // PutInPlace reports failure as a non-empty result; the old file at path is then left as it was.
  if (!file.PutInPlace().empty()) return "cannot replace " + path.string() + ": " + std::strerror(errno);
  return {};
}

LicencePrintResult PrintLicence(std::span<const uint8_t> rtf, const std::string& title,
                                const std::filesystem::path& workFolder, const std::function<void()>& pumpEvents) {
  const std::optional<std::filesystem::path> lp = platform::FindInSearchPath("lp");
  if (!lp) return LicencePrintResult::NoPrintCommand;
  std::optional<platform::TemporaryFile> file = platform::CreateUniqueFile(workFolder, "licence-");
  if (!file) return LicencePrintResult::Failed;
  const bool written = WritePdf(rtf, file->fd.Get());
  // The descriptor is released before lp runs, since lp only needs the path.
  file->fd.Reset();
  platform::RunResult run;
  if (written) run = platform::RunAndWait(*lp, { "-t", title, "--", file->path.string() }, pumpEvents);
  // The temporary file is removed in every case, whether writing, running or printing failed.
  platform::RemoveFile(file->path);
  // Only a normal exit with code 0 counts as printed; a signal or a failed start gives Failed.
  const bool printed = written && run.outcome == platform::RunResult::Outcome::Exited && run.exitCode == 0;
  return printed ? LicencePrintResult::Printed : LicencePrintResult::Failed;
}

}  // namespace installer
