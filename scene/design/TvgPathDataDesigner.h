#pragma once

#include <memory>

#include "scene/forms/TForm.h"

namespace scene {

class TvgMemo;

// The design window that edits path text in a memo, with a preview of the
// path beside it that follows every change the memo reports. Callers put the
// text into PathData's Lines, ShowModal, and on mrOk take it back.
class TvgPathDataDesigner : public TForm {
 public:
  explicit TvgPathDataDesigner(TComponent* owner) : TForm(owner) {}
  // A window of no owner with its layout read.
  static std::unique_ptr<TvgPathDataDesigner> Create();

  TvgMemo& GetPathData() const;

  // ---- handlers of the layout ----
  void PathDataChange(TObject* sender);
  void Button1Click(TObject* sender);
  void Button2Click(TObject* sender);
  void Button3Click(TObject* sender);
};

// Declares the path designer with its handlers for streams.
void DeclarePathDataDesigner();

}  // namespace scene
