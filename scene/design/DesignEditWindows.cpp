/*
 * Supplies the toolkit's default IInspectorEditWindows as one function-local object. Path data and
 * bitmaps open a freshly made modal designer, load the value into it and write it back only when
 * the window closes with mrOk. Fonts use whichever font dialog maker DesignDialogs holds at the
 * time. Brushes go to the non-modal designer, and gradients go to the gradient dialog.
 */
#include "scene/design/DesignEditWindows.h"

#include <memory>

#include "platform/base/UnicodeText.h"
#include "scene/controls/TvgMemo.h"
#include "scene/core/TvgPathData.h"
#include "scene/design/DesignDialogs.h"
#include "scene/design/TvgBitmapEditor.h"
#include "scene/design/TvgBrushDesign.h"
#include "scene/design/TvgBrushDialog.h"
#include "scene/design/TvgPathDataDesigner.h"

namespace scene {
namespace {

class TDesignEditWindows final : public IInspectorEditWindows {
 public:
  void EditBrush(TvgBrush& brush, TComponent* component) override { SelectInDesign(&brush, component); }
  bool EditGradient(TvgGradient& gradient) override { return ShowGradientDialog(gradient); }

  bool EditPathData(TvgPathData& path) override {
    const std::unique_ptr<TvgPathDataDesigner> designer = TvgPathDataDesigner::Create();
    TvgMemo& text = designer->GetPathData();
    // The path string is UTF-8 and the memo holds UTF-16, so the text is converted both ways.
    text.SetText(platform::Utf8ToUtf16(path.GetPathString()));
    if (designer->ShowModal() != mrOk) return false;
    path.SetPathString(platform::Utf16ToUtf8(text.GetText()));
    return true;
  }

  bool EditFont(TvgFont& font) override {
    const auto& makeDialog = DesignDialogs().font;
    // If no font maker is set, there is no dialog and the edit reports false.
    const std::unique_ptr<IvgFontDialog> dialog = makeDialog ? makeDialog() : nullptr;
    return dialog && dialog->Execute(font);
  }

  bool EditBitmap(TvgBitmap& bitmap) override {
    const std::unique_ptr<TvgBitmapEditor> editor = TvgBitmapEditor::Create();
    editor->AssignFromBitmap(bitmap);
    if (editor->ShowModal() != mrOk) return false;
    // The bitmap is written only after OK; cancelling leaves it untouched.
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
