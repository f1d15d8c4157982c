#include "scene/design/DesignEditWindows.h"

#include <memory>

#include "scene/design/DesignDialogs.h"
#include "scene/design/TvgBitmapEditor.h"

namespace scene {
namespace {

// The bitmap editor and the font dialog are the toolkit's; the brush
// designer, the gradient dialog and the path designer are not yet, so their
// values open nothing and stay as they are.
class TDesignEditWindows final : public IInspectorEditWindows {
 public:
  void EditBrush(TvgBrush&, TComponent*) override {}
  bool EditGradient(TvgGradient&) override { return false; }
  bool EditPathData(TvgPathData&) override { return false; }

  bool EditFont(TvgFont& font) override {
    const auto& makeDialog = DesignDialogs().font;
    const std::unique_ptr<IvgFontDialog> dialog = makeDialog ? makeDialog() : nullptr;
    return dialog && dialog->Execute(font);
  }

  bool EditBitmap(TvgBitmap& bitmap) override {
    const std::unique_ptr<TvgBitmapEditor> editor = TvgBitmapEditor::Create();
    editor->AssignFromBitmap(bitmap);
    if (editor->ShowModal() != mrOk) return false;
    editor->AssignToBitmap(&bitmap);
    return true;
  }
};

}  // namespace

IInspectorEditWindows& DesignEditWindows() {
  static TDesignEditWindows windows;
  return windows;
}

}  // namespace scene
