/*
 * The glyph's path and brushes are held through unique_ptr and are only ever changed through
 * Assign, so the getters hand out the same objects for the button's whole life. The layout and
 * stroke setters go through StoreAndApply, which ignores a value equal to the current one and
 * skips styling while loading.
 */
#pragma once

#include <memory>

#include "scene/controls/TvgCustomButton.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TvgPathData.h"
#include "scene/drawing/TvgBrush.h"

namespace scene {

// Where a button's glyph sits beside its text.
enum TvgButtonLayout : uint8_t { vgGlyphLeft, vgGlyphRight, vgGlyphTop, vgGlyphBottom, vgGlyphCenter };

// A button with a vector glyph: Path drawn with PathFill and PathStroke in the
// style's "path" part, laid out by PathLayout in "pathowner".
class TvgPathButton : public TvgCustomButton {
 public:
  explicit TvgPathButton(TComponent* owner);
  ~TvgPathButton() override;

  TvgPathData* GetPath() const { return m_path.get(); }
  void SetPath(TvgPathData* value) { m_path->Assign(value); }
  TvgBrush* GetPathFill() const { return m_pathFill.get(); }
  void SetPathFill(TvgBrush* value) { m_pathFill->Assign(value); }
  TvgBrush* GetPathStroke() const { return m_pathStroke.get(); }
  void SetPathStroke(TvgBrush* value) { m_pathStroke->Assign(value); }
  TvgButtonLayout GetPathLayout() const { return m_pathLayout; }
  void SetPathLayout(TvgButtonLayout value);
  float GetPathSize() const { return m_pathSize; }
  void SetPathSize(float value) { StoreAndApply(m_pathSize, value); }
  float GetPathSpacing() const { return m_pathSpacing; }
  void SetPathSpacing(float value) { StoreAndApply(m_pathSpacing, value); }
  float GetPathPadding() const { return m_pathPadding; }
  void SetPathPadding(float value) { StoreAndApply(m_pathPadding, value); }
  float GetPathStrokeThickness() const { return m_strokeThickness; }
  void SetPathStrokeThickness(float value) { StoreAndApply(m_strokeThickness, value); }
  // The stroke thickness is stored only when it differs from its default of 1.
  bool IsPathStrokeThicknessStored() const { return m_strokeThickness != 1; }
  TvgStrokeCap GetPathStrokeCap() const { return m_strokeCap; }
  void SetPathStrokeCap(TvgStrokeCap value) { StoreAndApply(m_strokeCap, value); }
  TvgStrokeDash GetPathStrokeDash() const { return m_strokeDash; }
  void SetPathStrokeDash(TvgStrokeDash value) { StoreAndApply(m_strokeDash, value); }
  TvgStrokeJoin GetPathStrokeJoin() const { return m_strokeJoin; }
  void SetPathStrokeJoin(TvgStrokeJoin value) { StoreAndApply(m_strokeJoin, value); }

 protected:
  void ApplyStyle() override;

 private:
  template <class T>
  void StoreAndApply(T& field, T value) {
    // An equal value returns early, so setting a property to what it already holds never
    // re-applies the style.
    if (field == value) return;
    field = value;
    // While loading, only the field is set.
    if (!IsLoading()) ApplyStyle();
  }
  // Bound in the constructor as the OnChange of the path and of both brushes.
  void PartChanged(TObject* sender);
  void ApplyPath();
  void LayOutGlyph();

  std::unique_ptr<TvgPathData> m_path { std::make_unique<TvgPathData>() };
  // Created in the constructor as solid brushes.
  std::unique_ptr<TvgBrush> m_pathFill;
  std::unique_ptr<TvgBrush> m_pathStroke;
  TvgButtonLayout m_pathLayout { vgGlyphLeft };
  // Width of "pathowner" when docked left or right, height when docked top or bottom, and both for
  // center.
  float m_pathSize { 32 };
  // Takes the place of the padding on the side facing the text, or of the padding on all sides for
  // center.
  float m_pathSpacing { 0 };
  // Padding of "pathowner" on its other sides, and of the "text" part on all sides.
  float m_pathPadding { 2 };
  float m_strokeThickness { 1 };
  TvgStrokeCap m_strokeCap { vgCapFlat };
  TvgStrokeDash m_strokeDash { vgDashSolid };
  TvgStrokeJoin m_strokeJoin { vgJoinMiter };
};

// A path button with the glyph on top, outside the tab order.
class TvgToolPathButton : public TvgPathButton {
 public:
  explicit TvgToolPathButton(TComponent* owner);
};

}  // namespace scene
