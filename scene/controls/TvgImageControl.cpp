/*
 * Holds a picture bitmap and shows a scaled copy of it in the style's "image" part. Pictures
 * arrive through Click (the file chooser), SetData, or a drop. Files from these paths go through
 * LoadFile, which accepts only regular files whose extension is listed in the default filter's
 * types and reports failures through OnLoadError. Every change to the bitmap runs DoBitmapChanged,
 * which redraws the copy and raises OnChange. The chooser is the control's own, else one static
 * chooser shared by all controls.
 */
#include "scene/controls/TvgImageControl.h"

#include <filesystem>
#include <system_error>

#include "platform/base/Numbers.h"
#include "platform/base/UnicodeText.h"
#include "scene/core/ObjectVariants.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/drawing/TvgFilter.h"
#include "scene/shapes/TvgImage.h"

namespace scene {

namespace {

// "*.bmp;*.png" holds ".png" and ".bmp", and nothing that is only part of one.
bool ListsExtension(const UnicodeString& fileTypes, const UnicodeString& extension) {
  // Walks the ';'-separated entries. The loop also runs for the piece after the last separator, so
  // the final entry is checked.
  size_t start = 0;
  while (start <= fileTypes.size()) {
    size_t end = fileTypes.find(u';', start);
    if (end == UnicodeString::npos) end = fileTypes.size();
    const std::u16string_view type(fileTypes.data() + start, end - start);
    // An entry counts only as '*' followed by exactly the extension, case included: "*.png"
    // matches ".png" but not ".PNG" or ".pn". A bare "*" or empty entry is skipped.
    if (type.size() > 1 && type[0] == u'*' && type.substr(1) == extension) return true;
    start = end + 1;
  }
  return false;
}

TvgImageControl::TFileChooser& DefaultFileChooser() {
  // A function-local static: one chooser for every control, empty until SetImageFileChooser stores
  // one.
  static TvgImageControl::TFileChooser chooser;
  return chooser;
}

}  // namespace

void SetImageFileChooser(TvgImageControl::TFileChooser chooser) { DefaultFileChooser() = std::move(chooser); }

bool HasImageFileChooser() { return static_cast<bool>(DefaultFileChooser()); }

// The owned bitmap starts at 1x1; binding its change event routes every later change through
// DoBitmapChanged.
TvgImageControl::TvgImageControl(TComponent* owner) : TvgControl(owner), m_bitmap(std::make_unique<TvgBitmap>(1, 1)) {
  SetCanFocused(true);
  m_bitmap->SetOnChange(TNotifyEvent::Bind<&TvgImageControl::DoBitmapChanged>(this));
}

TvgImageControl::~TvgImageControl() = default;

UnicodeString TvgImageControl::FileTypes() {
  // With no filter class, or none made, the types are empty and AcceptsFile rejects every file.
  const std::unique_ptr<TvgFilter> filter = DefaultFilterClass ? DefaultFilterClass() : nullptr;
  return filter ? filter->GetFileTypes() : UnicodeString();
}

bool TvgImageControl::AcceptsFile(const UnicodeString& fileName) {
  const std::filesystem::path path(platform::Utf16ToUtf8(fileName));
  std::error_code error;
  // The error_code overload makes a missing or unreadable path return false instead of throwing.
  if (!std::filesystem::is_regular_file(path, error)) return false;
  // extension() keeps the dot ("a.png" gives ".png"); a name without one gives empty and is
  // rejected.
  const UnicodeString extension = platform::Utf8ToUtf16Lenient(path.extension().string());
  return !extension.empty() && ListsExtension(FileTypes(), extension);
}

bool TvgImageControl::LoadFile(const UnicodeString& fileName) {
  bool loaded = false;
  try {
    // Short-circuit: a rejected file never reaches LoadFromFile, and a thrown std::exception
    // counts as a failed load.
    loaded = AcceptsFile(fileName) && m_bitmap->LoadFromFile(fileName, 0);
  } catch (const std::exception&) {
    loaded = false;
  }
  // Rejected files and unreadable files are reported alike.
  if (!loaded) m_onLoadError(this, fileName);
  return loaded;
}

void TvgImageControl::ApplyStyle() {
  const TWeakRef<TvgImageControl> self(this);
  TvgControl::ApplyStyle();
  // The base ApplyStyle may free the control, so the weak reference is checked before members are
  // touched.
  if (!self) return;
  m_image = dynamic_cast<TvgImage*>(FindResource(u"image"));
  if (m_image) m_image->GetBitmap()->Assign(m_bitmap.get());
}

void TvgImageControl::FreeStyle() { m_image = nullptr; }

void TvgImageControl::DoBitmapChanged(TObject*) {
  if (TvgImage* image = m_image.Get()) {
    TvgRect r { 0, 0, float(m_bitmap->GetWidth()), float(m_bitmap->GetHeight()) };
    // The bitmap's rectangle is fitted into the part's size; the copy is rounded, at least 1x1
    // pixel.
    vgFitRect(r, { 0, 0, image->GetWidth(), image->GetHeight() });
    TvgBitmap* shown = image->GetBitmap();
    shown->SetSize(std::max(1, platform::Round(vgRectWidth(r))), std::max(1, platform::Round(vgRectHeight(r))));
    // Cleared to 0 first, then the whole bitmap is drawn scaled onto the whole copy at full
    // opacity.
    shown->Clear(0);
    if (TvgCanvas* canvas = shown->GetCanvas(); canvas && canvas->BeginScene()) {
      canvas->SetMatrix(IdentityMatrix);
      canvas->DrawBitmap(*m_bitmap, { 0, 0, float(m_bitmap->GetWidth()), float(m_bitmap->GetHeight()) },
                         { 0, 0, float(shown->GetWidth()), float(shown->GetHeight()) }, 1);
      canvas->EndScene();
    }
    shown->BitmapChanged();
    image->Repaint();
  }
  // OnChange fires even when the style has no image part.
  m_onChange(this);
}

Variant TvgImageControl::GetData() { return ObjectToVariant(m_bitmap.get()); }

void TvgImageControl::SetData(const Variant& value) {
  if (VarIsObject(value)) {
    // An object variant is copied only when it is a TPersistent; any other object is ignored.
    // Every non-object value is treated as a file name.
    if (auto* source = dynamic_cast<TPersistent*>(VariantToObject(value))) m_bitmap->Assign(source);
    return;
  }
  LoadFile(value.AsString());
}

void TvgImageControl::Click() {
  const TWeakRef<TvgImageControl> self(this);
  TvgControl::Click();
  // A copy: the chooser runs a modal loop, in which the control may go.
  const TFileChooser chooser = m_fileChooser ? m_fileChooser : DefaultFileChooser();
  if (!self || !chooser) return;
  const std::optional<UnicodeString> chosen = chooser(FileTypes());
  // The control is checked again after the chooser returns, since it may have been freed
  // meanwhile.
  if (self && chosen) LoadFile(*chosen);
}

void TvgImageControl::DragOver(const TvgDragObject& data, TvgPoint point, bool& accept) {
  TvgControl::DragOver(data, point, accept);
  // Dragged files take precedence, and only the first one is tested; without files, only a
  // TvgImage source is accepted.
  if (!data.Files.empty()) accept = AcceptsFile(data.Files.front());
  else accept = dynamic_cast<TvgImage*>(data.Source) != nullptr;
}

void TvgImageControl::DragDrop(const TvgDragObject& data, TvgPoint point) {
  const TWeakRef<TvgImageControl> self(this);
  TvgControl::DragDrop(data, point);
  if (!self) return;
  // On a drop, a TvgImage source wins over files; only the first file is loaded.
  if (auto* source = dynamic_cast<TvgImage*>(data.Source)) m_bitmap->Assign(source->GetBitmap());
  else if (!data.Files.empty()) LoadFile(data.Files.front());
}

void DeclareImageControlClass(TClassRegistry& registry) {
  using C = TvgImageControl;
  registry.Class<C, TvgControl>(u"TvgImageControl")
      .Prop(u"Bitmap", &C::GetBitmap, &C::SetBitmap)
      .Prop(u"OnChange", &C::GetOnChange, &C::SetOnChange)
      .Prop(u"CanFocused", &C::GetCanFocused, &C::SetCanFocused)
      .Default(true)
      .Prop(u"DisableFocusEffect", &C::GetDisableFocusEffect, &C::SetDisableFocusEffect)
      .Default(false);
}

}  // namespace scene
