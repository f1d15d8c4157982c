/*
 * Converts one file on disk to version 203 by loading it into a KlasaDwx and saving it back in
 * place, and maps each way out of the load and the save to one outcome. The link check comes
 * first, then the load, and the save runs only when the loaded version is above 203.
 */
#include "installer/dwx/DwxDowngrade.h"

#include <system_error>

#include "installer/dwx/DwxError.h"
#include "installer/dwx/KlasaDwx.h"

namespace installer {

namespace {

constexpr uint8_t kTargetVersion = 203;

DwxDowngradeResult Result(DwxDowngradeOutcome outcome, bool saveCalled = false, std::string reason = {}) {
  return { outcome, saveCalled, std::move(reason) };
}

DwxDowngradeOutcome OutcomeOfWriteError(DwxErrorKind kind) {
  return kind == DwxErrorKind::UnwritableModel ? DwxDowngradeOutcome::Refused : DwxDowngradeOutcome::WriteFailed;
}

}  // namespace

DwxDowngradeResult DowngradeDwxFile(const std::filesystem::path& path) {
  std::error_code error;
  // This check comes before the load because the load's regular-file test follows links.
  if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::symlink) {
    return Result(DwxDowngradeOutcome::Link);
  }
  KlasaDwx model;
  int loaded = 0;
  try {
    loaded = model.Load(path);
  } catch (const EDwxError& refusal) {
    return Result(DwxDowngradeOutcome::Damaged, false, refusal.what());
  }
  // A file whose version byte is 0 also loads as 0, so it counts as not .dwx.
  if (loaded == 0) return Result(DwxDowngradeOutcome::NotDwx);
  // A version byte outside 201..204 reads no content. So 200 ends here as NotNewer, while 250 goes
  // on and, having no elements, ends as NothingToWrite.
  if (model.version <= kTargetVersion) return Result(DwxDowngradeOutcome::NotNewer);
  try {
    if (!model.Save(kTargetVersion, path)) return Result(DwxDowngradeOutcome::NothingToWrite, true);
  } catch (const EDwxError& refusal) {
    // ToBytes throws UnwritableModel before the writer runs, so Refused means the model never
    // reached the disk.
    return Result(OutcomeOfWriteError(refusal.Kind()), true, refusal.what());
  }
  return Result(DwxDowngradeOutcome::Rewritten, true);
}

const char* DwxDowngradeOutcomeText(DwxDowngradeOutcome outcome) {
  switch (outcome) {
    case DwxDowngradeOutcome::NotDwx: return "not a .dwx file";
    case DwxDowngradeOutcome::Link: return "a link, not followed";
    case DwxDowngradeOutcome::NotNewer: return "version 203 or older";
    case DwxDowngradeOutcome::NothingToWrite: return "no elements to write";
    case DwxDowngradeOutcome::Rewritten: return "rewritten as version 203";
    case DwxDowngradeOutcome::Damaged: return "damaged file";
    case DwxDowngradeOutcome::Refused: return "version 203 cannot hold the model";
    case DwxDowngradeOutcome::WriteFailed: return "the rewrite failed";
  }
  return "";
}

}  // namespace installer
