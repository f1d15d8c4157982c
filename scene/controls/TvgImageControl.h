#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "scene/core/ClassRegistry.h"
#include "scene/core/TWeakRef.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/styles/TvgControl.h"

namespace scene {

class TvgImage;

// A picture the user can choose: a click asks the file chooser for a file,
// a drop brings one (a picture file, or the bitmap of a dragged TvgImage).
// The style's "image" part shows a copy reduced to the part's size.
//
// Files are taken only when they are regular files whose extension is one of
// the file types of the image filter, exactly; a file that cannot be read is
// reported through OnLoadError and leaves the picture as it was.
class TvgImageControl : public TvgControl {
 public:
  // Asks the user for a file; nothing when the user chose none.
  using TFileChooser = std::function<std::optional<UnicodeString>(const UnicodeString& fileTypes)>;
  using TLoadErrorEvent = TEvent<TObject*, const UnicodeString&>;

  explicit TvgImageControl(TComponent* owner);
  ~TvgImageControl() override;

  TvgBitmap* GetBitmap() const { return m_bitmap.get(); }
  void SetBitmap(TvgBitmap* value) { m_bitmap->Assign(value); }
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }
  const TLoadErrorEvent& GetOnLoadError() const { return m_onLoadError; }
  void SetOnLoadError(const TLoadErrorEvent& value) { m_onLoadError = value; }
  // This control's own chooser; without one it asks the one set by
  // SetImageFileChooser.
  void SetFileChooser(TFileChooser chooser) { m_fileChooser = std::move(chooser); }

  // The image filter's file types ("*.bmp;*.png;...").
  static UnicodeString FileTypes();
  // Whether a file may be loaded: an existing regular file whose extension is
  // one of the file types.
  static bool AcceptsFile(const UnicodeString& fileName);
  // Loads a picture file; false (reported, picture kept) when it cannot.
  bool LoadFile(const UnicodeString& fileName);

  Variant GetData() override;
  void SetData(const Variant& value) override;
  void Click() override;
  void DragOver(const TvgDragObject& data, TvgPoint point, bool& accept) override;
  void DragDrop(const TvgDragObject& data, TvgPoint point) override;

 protected:
  void ApplyStyle() override;
  void FreeStyle() override;
  virtual void DoBitmapChanged(TObject* sender);

 private:
  std::unique_ptr<TvgBitmap> m_bitmap;
  TWeakRef<TvgImage> m_image;
  TNotifyEvent m_onChange;
  TLoadErrorEvent m_onLoadError;
  TFileChooser m_fileChooser;
};

// The file chooser image controls ask when they have none of their own; the
// toolkit has no file dialog of its own to offer.
void SetImageFileChooser(TvgImageControl::TFileChooser chooser);
bool HasImageFileChooser();

void DeclareImageControlClass(TClassRegistry& registry);

}  // namespace scene
