#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "scene/core/TWeakRef.h"
#include "scene/design/FileDialogOptions.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/forms/TForm.h"

namespace scene {

class TvgCanvas;
class TvgSelection;
class TvgTimer;

// The design window that loads, scales, crops, resizes, clears and saves a
// bitmap. Callers make one, AssignFromBitmap, ShowModal, and on mrOk take the
// result with AssignToBitmap. Files are chosen in the design dialogs in use.
class TvgBitmapEditor : public TForm {
 public:
  // Tells the user why something failed.
  using TShowMessage = std::function<void(const UnicodeString& text)>;

  // What Load offers: every file type the image codec reads.
  static std::vector<TFileFilter> OpenFilters();
  // What Save offers: "PNG Image", "JPEG Image", "BMP Image".
  static std::vector<TFileFilter> SaveFilters();

  // An empty window, as streams make it; Create gives a working one.
  explicit TvgBitmapEditor(TComponent* owner);
  ~TvgBitmapEditor() override;
  // A window of no owner with its layout read (which runs FormCreate).
  static std::unique_ptr<TvgBitmapEditor> Create();

  void AssignFromBitmap(TvgBitmap& bitmap);
  // Writes the picture, or the part inside the crop frame, into bitmap.
  void AssignToBitmap(TvgBitmap* bitmap);

  // Loads a picture file; false (told to the user, picture kept) when it cannot.
  bool LoadFile(const UnicodeString& fileName);
  // Saves the picture in the format of the file's extension, replacing the
  // file only once the whole picture is written; false (told) on failure.
  bool SaveFile(const UnicodeString& fileName);

  // The system's message box unless set.
  void SetShowMessage(TShowMessage show) { m_showMessage = std::move(show); }

  TvgBitmap& GetWorkingBitmap() const { return *m_bitmap; }
  const UnicodeString& GetFileName() const { return m_fileName; }
  float GetScale() const;
  TvgSelection* GetCropSelection() const { return m_crop.Get(); }

  const TNotifyEvent& GetOnDestroy() const { return m_onDestroy; }
  void SetOnDestroy(const TNotifyEvent& value) { m_onDestroy = value; }

  // ---- handlers of the layout ----
  void FormCreate(TObject* sender);
  void FormDestroy(TObject* sender);
  void Button1Click(TObject* sender);
  void Button2Click(TObject* sender);
  void btnOkClick(TObject* sender);
  void btnPasteClick(TObject* sender);
  void trackScaleChange(TObject* sender);
  void trackScaleMouseDown(TObject* sender, TMouseButton button, TShiftState shift, float x, float y);
  void btnFitClick(TObject* sender);
  void btnOriginalClick(TObject* sender);
  void cropButtonClick(TObject* sender);
  void Button3Click(TObject* sender);
  void btnResizeClick(TObject* sender);
  void newWidthChange(TObject* sender);
  void newHeightChange(TObject* sender);
  void Button4Click(TObject* sender);
  void Button5Click(TObject* sender);
  void btnSaveClick(TObject* sender);
  void PreviewPaint(TObject* sender, TvgCanvas* canvas);

 private:
  template <class T>
  T& Part(std::u16string_view name) const;
  void SetScale(float scale);
  // After the picture changed: the whole of it is shown, at the current scale.
  void ShowPicture();
  void ResizePreview();
  void EnableEditing();
  void RemoveCrop();
  void SlideResizePanelOut();
  void Tell(const UnicodeString& text);
  void ScaleResetTimer(TObject* sender);

  std::unique_ptr<TvgBitmap> m_bitmap { std::make_unique<TvgBitmap>(1, 1) };
  TvgRect m_source { 0, 0, 1, 1 };
  TWeakRef<TvgSelection> m_crop;
  float m_previousScale { 1 };
  UnicodeString m_fileName;
  TShowMessage m_showMessage;
  // The track handles a press after telling of it, paging or dragging the
  // value; a reset asked for by a double click comes once that is done.
  std::unique_ptr<TvgTimer> m_scaleReset;
  TNotifyEvent m_onDestroy;
};

// Declares the bitmap editor with its handlers for streams.
void DeclareBitmapEditor();

}  // namespace scene
