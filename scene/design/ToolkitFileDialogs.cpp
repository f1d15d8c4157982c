/*
 * Open and save dialogs share one file window: each Execute makes a TvgFileDialogForm, reads its
 * design layout and runs it in Open or Save mode with the caller's options, passing its result
 * back unchanged.
 */
#include <memory>

#include "scene/design/DesignLayouts.h"
#include "scene/design/DesignPart.h"
#include "scene/design/OpenFileDialog.h"
#include "scene/design/SaveFileDialog.h"
#include "scene/design/TvgFileDialogForm.h"

namespace scene {

namespace {

// Each call makes a fresh window with no owner, and the unique_ptr frees it once Run returns.
std::optional<std::filesystem::path> RunFileWindow(TvgFileDialogForm::TMode mode, const TFileDialogOptions& options) {
  auto form = std::make_unique<TvgFileDialogForm>(nullptr);
  ReadDesignLayout(*form, u"TVGFILEDIALOG");
  return form->Run(mode, options);
}

class TToolkitOpenFileDialog final : public IvgOpenFileDialog {
 public:
  std::optional<std::filesystem::path> Execute(const TFileDialogOptions& options) override {
    return RunFileWindow(TvgFileDialogForm::TMode::Open, options);
  }
};

class TToolkitSaveFileDialog final : public IvgSaveFileDialog {
 public:
  std::optional<std::filesystem::path> Execute(const TFileDialogOptions& options) override {
    return RunFileWindow(TvgFileDialogForm::TMode::Save, options);
  }
};

}  // namespace

std::unique_ptr<IvgOpenFileDialog> MakeToolkitOpenFileDialog() { return std::make_unique<TToolkitOpenFileDialog>(); }
std::unique_ptr<IvgSaveFileDialog> MakeToolkitSaveFileDialog() { return std::make_unique<TToolkitSaveFileDialog>(); }

}  // namespace scene
