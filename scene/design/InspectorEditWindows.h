#pragma once

namespace scene {

class TComponent;
class TvgBitmap;
class TvgBrush;
class TvgFont;
class TvgGradient;
class TvgPathData;

// The design windows that the inspector's "Edit..." button opens, one per
// kind of value object. The modal ones edit the value in place and answer
// whether they changed it (OK in the window); the brush designer is not
// modal and reports its own changes.
class IInspectorEditWindows {
 public:
  // The non-modal brush designer on a brush of component.
  virtual void EditBrush(TvgBrush& brush, TComponent* component) = 0;
  virtual bool EditGradient(TvgGradient& gradient) = 0;
  virtual bool EditBitmap(TvgBitmap& bitmap) = 0;
  virtual bool EditPathData(TvgPathData& path) = 0;
  virtual bool EditFont(TvgFont& font) = 0;

 protected:
  ~IInspectorEditWindows() = default;
};

}  // namespace scene
