/*
 * Runs the bitmap design window. The working picture lives in m_bitmap, and each path that
 * replaces it (load, paste, resize, clear) goes through ShowPicture. ShowPicture shows the whole
 * picture by sizing Preview to the picture's size times the track's scale. A crop frame is a
 * TvgSelection inside Preview, measured in preview pixels. trackScaleChange rescales it along with
 * the picture, and AssignToBitmap divides it back by the scale to copy pixel rows. Layout parts
 * are looked up by name each time they are used, so the layout must be read before any handler
 * runs.
 */
#include "scene/design/TvgBitmapEditor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/base/AtomicFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Numbers.h"
#include "platform/window/Clipboard.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgCustomTrack.h"
#include "scene/controls/TvgLabel.h"
#include "scene/controls/TvgNumberBox.h"
#include "scene/controls/TvgScrollBox.h"
#include "scene/controls/TvgThumb.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TvgTimer.h"
#include "scene/design/DesignDialogs.h"
#include "scene/design/DesignLayouts.h"
#include "scene/design/DesignPart.h"
#include "scene/design/FileListing.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/drawing/TvgFilterImage.h"
#include "scene/forms/SystemMessageBox.h"
#include "scene/shapes/TvgPaintBox.h"
#include "scene/shapes/TvgSelection.h"
#include "scene/styles/TvgBackground.h"

namespace scene {

namespace {

// Seconds the resize panel takes to slide in or out.
constexpr float kSlideSeconds = 0.3f;
// Clipboard format asked for; the bytes it returns go to DecodeImage.
constexpr char kClipboardPicture[] = "image/png";

UnicodeString Utf16(const std::string& text) { return platform::Utf8ToUtf16Lenient(text); }

TvgRect WholeOf(const TvgBitmap& bitmap) { return { 0, 0, float(bitmap.GetWidth()), float(bitmap.GetHeight()) }; }

// The pixel block a rectangle covers, limited to a width x height picture and
// at least one pixel.
struct TPixelBlock {
  int32_t Left, Top, Width, Height;
};

// Each edge is clamped into the picture before truncation, and Left and Top stop at the last
// pixel, so a frame on the right or bottom edge still gives one pixel. Example: a 100x50 picture
// with r = {-5, 10.7, 120, 30.2} gives Left 0, Top 10, Width 100 and Height Trunc(19.5) = 19.
TPixelBlock BlockInside(const TvgRect& r, int32_t width, int32_t height) {
  const float left = std::clamp(r.Left, 0.0f, float(width)), right = std::clamp(r.Right, 0.0f, float(width));
  const float top = std::clamp(r.Top, 0.0f, float(height)), bottom = std::clamp(r.Bottom, 0.0f, float(height));
  TPixelBlock block;
  block.Left = std::min(platform::Trunc(left), width - 1);
  block.Top = std::min(platform::Trunc(top), height - 1);
  block.Width = std::clamp(platform::Trunc(right - left), 1, width - block.Left);
  block.Height = std::clamp(platform::Trunc(bottom - top), 1, height - block.Top);
  return block;
}

}  // namespace

// The timer has no owner and starts disabled. trackScaleMouseDown arms it and ScaleResetTimer
// disarms it at its first tick, so each double click resets the scale once.
TvgBitmapEditor::TvgBitmapEditor(TComponent* owner) : TForm(owner), m_scaleReset(std::make_unique<TvgTimer>(nullptr)) {
  m_scaleReset->SetEnabled(false);
  m_scaleReset->SetInterval(1);
  m_scaleReset->SetOnTimer(TNotifyEvent::Bind<&TvgBitmapEditor::ScaleResetTimer>(this));
}

std::unique_ptr<TvgBitmapEditor> TvgBitmapEditor::Create() {
  auto editor = std::make_unique<TvgBitmapEditor>(nullptr);
  ReadDesignLayout(*editor, kBitmapEditorLayout);
  return editor;
}

std::vector<TFileFilter> TvgBitmapEditor::OpenFilters() {
  return { { u"Images", SplitFilterPatterns(TvgFilterImage().GetFileTypes()) } };
}

std::vector<TFileFilter> TvgBitmapEditor::SaveFilters() {
  return { { u"PNG Image", { u"*.png" } }, { u"JPEG Image", { u"*.jpeg" } }, { u"BMP Image", { u"*.bmp" } } };
}

// OnDestroy is raised in the destructor body, before the TForm base is torn down.
TvgBitmapEditor::~TvgBitmapEditor() { m_onDestroy(this); }

template <class T>
T& TvgBitmapEditor::Part(std::u16string_view name) const {
  return DesignPart<T>(*this, name);
}

// A hook set with SetShowMessage replaces the system box; the system box takes the window's
// caption.
void TvgBitmapEditor::Tell(const UnicodeString& text) {
  if (m_showMessage) m_showMessage(text);
  else ShowSystemMessageBox(GetCaption(), text);
}

// ---- the picture ----

float TvgBitmapEditor::GetScale() const { return Part<TvgTrack>(u"trackScale").GetValue(); }

// Only sets the track's value; trackScaleChange is where the preview and the crop frame follow a
// scale change.
void TvgBitmapEditor::SetScale(float scale) { Part<TvgTrack>(u"trackScale").SetValue(scale); }

// m_source is reset first because PreviewPaint draws it; an old rectangle would show only part of
// the new picture.
void TvgBitmapEditor::ShowPicture() {
  m_source = WholeOf(*m_bitmap);
  ResizePreview();
}

// At scale 1.5 a 200x100 picture gives a 300x150 Preview. Realigning the scroll box lets its range
// follow the new size.
void TvgBitmapEditor::ResizePreview() {
  if (!m_bitmap) return;
  const float s = GetScale();
  auto& preview = Part<TvgPaintBox>(u"Preview");
  preview.SetWidth(float(m_bitmap->GetWidth()) * s);
  preview.SetHeight(float(m_bitmap->GetHeight()) * s);
  Part<TvgScrollBox>(u"ScrollBox1").Realign();
  preview.Repaint();
}

void TvgBitmapEditor::EnableEditing() {
  Part<TvgControl>(u"editControl").SetEnabled(true);
  Part<TvgButton>(u"btnOk").SetEnabled(true);
}

// Draws m_source from the box's origin at scale times its size, which fills Preview exactly as
// ResizePreview sized it.
void TvgBitmapEditor::PreviewPaint(TObject*, TvgCanvas* canvas) {
  if (!m_bitmap || !canvas) return;
  const float s = GetScale();
  canvas->DrawBitmap(*m_bitmap, m_source, { 0, 0, vgRectWidth(m_source) * s, vgRectHeight(m_source) * s }, 1);
}

// ApplyResource builds the track's styled parts now, so its thumb already exists to take the
// mouse-down handler.
void TvgBitmapEditor::FormCreate(TObject*) {
  Part<TvgBackground>(u"resizeLayout").SetVisible(false);
  // A press on the track's thumb goes to the thumb, which its style brings:
  // the thumb tells of a double click too.
  auto& track = Part<TvgTrack>(u"trackScale");
  track.ApplyResource();
  if (TvgThumb* thumb = track.GetThumb())
    thumb->SetOnMouseDown(TvgMouseEvent::Bind<&TvgBitmapEditor::trackScaleMouseDown>(this));
  // Starts with a 1x1 placeholder; AssignFromBitmap treats width 1 as no picture and leaves
  // editing off.
  m_bitmap = std::make_unique<TvgBitmap>(1, 1);
  m_previousScale = 1;
  ShowPicture();
}

void TvgBitmapEditor::FormDestroy(TObject*) {
  RemoveCrop();
  m_bitmap.reset();
}

// Clears the file name so Save proposes none. It copies what GetBitmap returns when that is not
// null, and otherwise the bitmap itself.
void TvgBitmapEditor::AssignFromBitmap(TvgBitmap& bitmap) {
  m_fileName.clear();
  TvgBitmap* pixels = bitmap.GetBitmap();
  m_bitmap->Assign(pixels ? pixels : &bitmap);
  ShowPicture();
  if (bitmap.GetWidth() > 1) EnableEditing();
}

// With no frame, or a frame of zero width or height, the whole picture is copied.
void TvgBitmapEditor::AssignToBitmap(TvgBitmap* bitmap) {
  if (!bitmap) return;
  TvgSelection* crop = m_crop.Get();
  if (!crop || !(crop->GetWidth() > 0 && crop->GetHeight() > 0)) {
    bitmap->Assign(m_bitmap.get());
    return;
  }
  // Frame coordinates are preview pixels; dividing by the scale gives picture pixels. At scale 2,
  // a 100x60 frame at (20, 10) covers 10,5 to 60,35, so a 50x30 block is copied row by row.
  const float s = GetScale();
  const float x = crop->GetPosition()->GetX(), y = crop->GetPosition()->GetY();
  const TvgRect r { x / s, y / s, (x + crop->GetWidth()) / s, (y + crop->GetHeight()) / s };
  // The frame stays inside the preview, but the preview may be larger than the picture shown.
  const TPixelBlock block = BlockInside(r, m_bitmap->GetWidth(), m_bitmap->GetHeight());
  bitmap->SetSize(block.Width, block.Height);
  for (int32_t row = 0; row < block.Height; ++row)
    std::copy_n(m_bitmap->GetScanline(block.Top + row) + block.Left, block.Width, bitmap->GetScanline(row));
  bitmap->BitmapChanged();
}

// ---- loading, pasting, saving ----

void TvgBitmapEditor::Button1Click(TObject*) {
  TFileDialogOptions options;
  options.filters = OpenFilters();
  const std::optional<std::filesystem::path> fileName = DesignDialogs().openFile()->Execute(options);
  if (fileName) LoadFile(Utf16(fileName->string()));
}

// Decodes into a separate bitmap, so a failure leaves the picture, the file name and the crop
// frame as they were. A false result and a thrown platform::Exception give the same message;
// exceptions of other types pass through.
bool TvgBitmapEditor::LoadFile(const UnicodeString& fileName) {
  auto loaded = std::make_unique<TvgBitmap>(1, 1);
  TvgFilterImage filter;
  std::string why;
  try {
    if (!filter.LoadFromFile(fileName, 0, *loaded)) why = filter.GetLastResult().Message;
  } catch (const platform::Exception& error) {
    why = error.what();
  }
  if (!why.empty()) {
    Tell(u"The picture " + fileName + u" cannot be loaded: " + Utf16(why) + u".");
    return false;
  }
  m_fileName = fileName;
  m_bitmap = std::move(loaded);
  RemoveCrop();
  ShowPicture();
  EnableEditing();
  return true;
}

// The picture is taken like a loaded file, so the preview and the editing
// controls follow it.
void TvgBitmapEditor::btnPasteClick(TObject*) {
  platform::Clipboard* clipboard = platform::Clipboard::Current();
  const std::optional<std::string> png = clipboard ? clipboard->GetData(kClipboardPicture) : std::nullopt;
  if (!png) {
    Tell(u"The clipboard holds no picture.");
    return;
  }
  TvgRawImage image;
  const TvgImageResult result = DecodeImage({ reinterpret_cast<const uint8_t*>(png->data()), png->size() }, image);
  if (!result) {
    Tell(u"The picture on the clipboard cannot be read: " + Utf16(result.Message) + u".");
    return;
  }
  // The decoded pixels replace the picture. Unlike LoadFile, the file name is kept, so Save still
  // proposes the last loaded file.
  m_bitmap->TakePixels(std::move(image));
  m_bitmap->BitmapChanged();
  RemoveCrop();
  ShowPicture();
  EnableEditing();
}

void TvgBitmapEditor::btnSaveClick(TObject*) {
  TFileDialogOptions options;
  options.filters = SaveFilters();
  options.defaultExtension = u".png";
  // When a file was loaded, the dialog starts in its folder with its name filled in.
  if (!m_fileName.empty()) {
    const std::filesystem::path loaded(platform::Utf16ToUtf8(m_fileName));
    options.folder = loaded.parent_path();
    options.fileName = Utf16(loaded.filename().string());
  }
  const std::optional<std::filesystem::path> fileName = DesignDialogs().saveFile()->Execute(options);
  if (fileName) SaveFile(Utf16(fileName->string()));
}

// Encodes in memory first, and writes the file only when encoding succeeded; a write error's text
// replaces the encoder's. Either failure is reported, even one with an empty reason.
bool TvgBitmapEditor::SaveFile(const UnicodeString& fileName) {
  const TvgImageFormat format = TvgFilterImage::FormatFromFileName(fileName);
  if (format == TvgImageFormat::Unknown) {
    Tell(u"The picture cannot be saved as " + fileName + u": name a .png, .jpeg or .bmp file.");
    return false;
  }
  std::vector<uint8_t> bytes;
  const TvgImageResult encoded =
      EncodeImage(format, { m_bitmap->ReadBits(), m_bitmap->GetWidth(), m_bitmap->GetHeight() }, {}, bytes);
  std::string why = encoded.Message;
  if (encoded) {
    try {
      platform::WriteOutputFile(std::filesystem::path(platform::Utf16ToUtf8(fileName)), bytes);
    } catch (const platform::Exception& error) {
      why = error.what();
    }
  }
  if (!why.empty() || !encoded) {
    Tell(u"The picture cannot be saved as " + fileName + u": " + Utf16(why) + u".");
    return false;
  }
  return true;
}

// ---- scale ----

void TvgBitmapEditor::trackScaleChange(TObject*) {
  // The frame is scaled by the new scale over the previous one, so it keeps covering the same
  // picture pixels: going from 1 to 2, a 50x40 frame at (10, 10) becomes 100x80 at (20, 20).
  // m_previousScale is updated last, ready for the next ratio. The label rounds the scale to a
  // percentage, so 0.754 shows as 75%.
  const float s = GetScale();
  ResizePreview();
  if (TvgSelection* crop = m_crop.Get()) {
    const float k = s / m_previousScale;
    TvgPosition* position = crop->GetPosition();
    position->SetPoint({ position->GetX() * k, position->GetY() * k });
    crop->SetWidth(crop->GetWidth() * k);
    crop->SetHeight(crop->GetHeight() * k);
  }
  m_previousScale = s;
  Part<TvgLabel>(u"labelScale")
      .SetText(u"Scale: " + platform::Utf8ToUtf16(std::to_string(platform::Round(s * 100))) + u"%");
}

void TvgBitmapEditor::trackScaleMouseDown(TObject*, TMouseButton, TShiftState shift, float, float) {
  if (shift.Contains(platform::ssDouble)) m_scaleReset->SetEnabled(true);
}

void TvgBitmapEditor::ScaleResetTimer(TObject*) {
  m_scaleReset->SetEnabled(false);
  SetScale(1);
}

void TvgBitmapEditor::btnOriginalClick(TObject*) { SetScale(1); }

// The scale becomes the reciprocal of the ratio vgFitRect returns for the picture inside the
// scroll box. A ratio that is not positive and finite leaves the scale unchanged.
void TvgBitmapEditor::btnFitClick(TObject*) {
  TvgRect picture = WholeOf(*m_bitmap);
  const float ratio = vgFitRect(picture, Part<TvgScrollBox>(u"ScrollBox1").GetLocalRect());
  if (ratio > 0 && std::isfinite(ratio)) SetScale(1 / ratio);
}

// ---- crop, clear, resize ----

void TvgBitmapEditor::RemoveCrop() {
  if (TvgSelection* crop = m_crop.Get()) {
    crop->Free();
    if (TvgPaintBox* preview = dynamic_cast<TvgPaintBox*>(FindComponent(u"Preview"))) preview->Repaint();
  }
  if (auto* button = dynamic_cast<TvgButton*>(FindComponent(u"cropButton"))) button->SetText(u"Crop");
}

// A second press removes the frame. A new frame comes after fitting and is inset 10% on each side:
// a 200x100 picture at scale 1 gives a 160x80 frame at (20, 10).
void TvgBitmapEditor::cropButtonClick(TObject*) {
  if (m_crop) {
    RemoveCrop();
    return;
  }
  btnFitClick(nullptr);
  const float s = GetScale();
  const float w = float(m_bitmap->GetWidth()), h = float(m_bitmap->GetHeight());
  // The frame is owned by the form, parented to Preview so its coordinates are preview pixels, and
  // followed through the weak m_crop.
  auto* crop = new TvgSelection(this);
  crop->SetParent(&Part<TvgPaintBox>(u"Preview"));
  crop->GetPosition()->SetPoint({ float(platform::Trunc(w * 0.1f * s)), float(platform::Trunc(h * 0.1f * s)) });
  crop->SetWidth(w * 0.8f * s);
  crop->SetHeight(float(platform::Trunc(h * 0.8f * s)));
  m_crop = crop;
  Part<TvgButton>(u"cropButton").SetText(u"Full");
}

// Returns to the 1x1 placeholder at 100% with editing off. OK stays enabled, so the emptied
// picture can still be confirmed.
void TvgBitmapEditor::Button3Click(TObject*) {
  Part<TvgControl>(u"editControl").SetEnabled(false);
  Part<TvgButton>(u"btnOk").SetEnabled(true);
  RemoveCrop();
  SetScale(1);
  m_bitmap->SetSize(1, 1);
  ShowPicture();
}

// The panel is placed one panel height above its place and animated to Y 0, so it slides down into
// view.
void TvgBitmapEditor::btnResizeClick(TObject*) {
  Part<TvgNumberBox>(u"newWidth").SetValue(float(m_bitmap->GetWidth()));
  Part<TvgNumberBox>(u"newHeight").SetValue(float(m_bitmap->GetHeight()));
  auto& panel = Part<TvgBackground>(u"resizeLayout");
  panel.GetPosition()->SetY(-panel.GetHeight());
  panel.SetVisible(true);
  panel.AnimateFloat(u"Position.Y", 0, kSlideSeconds);
}

// Keeps the aspect ratio: for a 200x100 picture, a width of 150 sets the height to Round(0.5 x
// 150) = 75.
void TvgBitmapEditor::newWidthChange(TObject*) {
  const float w = float(m_bitmap->GetWidth()), h = float(m_bitmap->GetHeight());
  Part<TvgNumberBox>(u"newHeight").SetValue(float(platform::Round(h / w * Part<TvgNumberBox>(u"newWidth").GetValue())));
}

void TvgBitmapEditor::newHeightChange(TObject*) {
  const float w = float(m_bitmap->GetWidth()), h = float(m_bitmap->GetHeight());
  Part<TvgNumberBox>(u"newWidth").SetValue(float(platform::Round(w / h * Part<TvgNumberBox>(u"newHeight").GetValue())));
}

// Redraws the picture, under an identity matrix, into a cleared bitmap of the typed sizes; the
// sizes are truncated, so 150.9 gives 150. AssignFromBitmap clears m_fileName, so the name is
// saved before the call and restored after it for Save.
void TvgBitmapEditor::Button4Click(TObject*) {
  TvgBitmap resized(platform::Trunc(Part<TvgNumberBox>(u"newWidth").GetValue()),
                    platform::Trunc(Part<TvgNumberBox>(u"newHeight").GetValue()));
  resized.Clear(0);
  if (TvgCanvas* canvas = resized.GetCanvas(); canvas && canvas->BeginScene()) {
    canvas->SetMatrix(IdentityMatrix);
    canvas->DrawBitmap(*m_bitmap, WholeOf(*m_bitmap), WholeOf(resized), 1);
    canvas->EndScene();
  }
  const UnicodeString fileName = m_fileName;
  AssignFromBitmap(resized);
  m_fileName = fileName;
  SlideResizePanelOut();
}

void TvgBitmapEditor::Button5Click(TObject*) { SlideResizePanelOut(); }

// The Wait form returns only after the slide, so the panel is hidden once it is off the top.
void TvgBitmapEditor::SlideResizePanelOut() {
  auto& panel = Part<TvgBackground>(u"resizeLayout");
  panel.AnimateFloatWait(u"Position.Y", -panel.GetHeight(), kSlideSeconds);
  panel.SetVisible(false);
}

// ---- the window's result ----

void TvgBitmapEditor::Button2Click(TObject*) { SetModalResult(mrCancel); }

void TvgBitmapEditor::btnOkClick(TObject*) { SetModalResult(mrOk); }

// Each layout handler is registered under its own method name, and RegisterClasses then makes the
// class known to streams.
void DeclareBitmapEditor() {
  using E = TvgBitmapEditor;
  Classes()
      .Class<E, TForm>(u"TvgBitmapEditor")
      .Prop(u"OnDestroy", &E::GetOnDestroy, &E::SetOnDestroy)
      .Handler<&E::FormCreate>(u"FormCreate")
      .Handler<&E::FormDestroy>(u"FormDestroy")
      .Handler<&E::Button1Click>(u"Button1Click")
      .Handler<&E::Button2Click>(u"Button2Click")
      .Handler<&E::btnOkClick>(u"btnOkClick")
      .Handler<&E::btnPasteClick>(u"btnPasteClick")
      .Handler<&E::trackScaleChange>(u"trackScaleChange")
      .Handler<&E::trackScaleMouseDown>(u"trackScaleMouseDown")
      .Handler<&E::btnFitClick>(u"btnFitClick")
      .Handler<&E::btnOriginalClick>(u"btnOriginalClick")
      .Handler<&E::cropButtonClick>(u"cropButtonClick")
      .Handler<&E::Button3Click>(u"Button3Click")
      .Handler<&E::btnResizeClick>(u"btnResizeClick")
      .Handler<&E::newWidthChange>(u"newWidthChange")
      .Handler<&E::newHeightChange>(u"newHeightChange")
      .Handler<&E::Button4Click>(u"Button4Click")
      .Handler<&E::Button5Click>(u"Button5Click")
      .Handler<&E::btnSaveClick>(u"btnSaveClick")
      .Handler<&E::PreviewPaint>(u"PreviewPaint");
  RegisterClasses<E>();
}

}  // namespace scene
