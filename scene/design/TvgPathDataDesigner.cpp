#include "scene/design/TvgPathDataDesigner.h"

#include "scene/controls/EditMenu.h"
#include "scene/controls/TvgMemo.h"
#include "scene/core/ClassRegistry.h"
#include "scene/design/DesignLayouts.h"
#include "scene/design/DesignPart.h"
#include "scene/shapes/TvgPath.h"
#include "scene/visual/TvgLayout.h"

namespace scene {

std::unique_ptr<TvgPathDataDesigner> TvgPathDataDesigner::Create() {
  auto designer = std::make_unique<TvgPathDataDesigner>(nullptr);
  ReadDesignLayout(*designer, kPathDataDesignerLayout);
  return designer;
}

TvgMemo& TvgPathDataDesigner::GetPathData() const { return DesignPart<TvgMemo>(*this, u"PathData"); }

void TvgPathDataDesigner::PathDataChange(TObject*) {
  if (!DesignPart<TvgLayout>(*this, u"previewLayout").GetVisible()) return;
  DesignPart<TvgPath>(*this, u"previewPath")
      .GetPathData()
      ->SetPathString(platform::Utf16ToUtf8(GetPathData().GetText()));
}

// The clipboard's text replaces the whole path as one step of undo; an empty
// clipboard leaves the path as it is. Only the quick question is asked first:
// reading the text of another program's clipboard may wait, and the paste
// reads it anyway.
void TvgPathDataDesigner::Button1Click(TObject*) {
  if (!ClipboardOffersText()) return;
  TvgMemo& memo = GetPathData();
  memo.SelectAll();
  memo.PasteFromClipboard();
}

void TvgPathDataDesigner::Button2Click(TObject*) { SetModalResult(mrOk); }

void TvgPathDataDesigner::Button3Click(TObject*) { SetModalResult(mrCancel); }

void DeclarePathDataDesigner() {
  using D = TvgPathDataDesigner;
  Classes()
      .Class<D, TForm>(u"TvgPathDataDesigner")
      .Handler<&D::PathDataChange>(u"PathDataChange")
      .Handler<&D::Button1Click>(u"Button1Click")
      .Handler<&D::Button2Click>(u"Button2Click")
      .Handler<&D::Button3Click>(u"Button3Click");
  RegisterClasses<D>();
}

}  // namespace scene
