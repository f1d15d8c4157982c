#pragma once

#include <memory>

#include "scene/drawing/DrawingTypes.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

// A visual object drawn with a fill brush and an outline: the base of the
// rectangles, ellipses, lines, paths and texts that styles are made of. It
// hands its brushes and stroke model to the canvas before Paint. Each
// subclass publishes the part of this that it uses.
class TvgShape : public TvgVisualObject {
 public:
  explicit TvgShape(TComponent* owner);
  ~TvgShape() override;

  TvgBrush* GetFill() const { return m_fill.get(); }
  void SetFill(TvgBrush* value) { m_fill->Assign(value); }
  TvgBrush* GetStroke() const { return m_stroke.get(); }
  void SetStroke(TvgBrush* value) { m_stroke->Assign(value); }
  float GetStrokeThickness() const { return m_strokeThickness; }
  void SetStrokeThickness(float value);
  TvgStrokeCap GetStrokeCap() const { return m_strokeCap; }
  void SetStrokeCap(TvgStrokeCap value);
  TvgStrokeJoin GetStrokeJoin() const { return m_strokeJoin; }
  void SetStrokeJoin(TvgStrokeJoin value);
  TvgStrokeDash GetStrokeDash() const { return m_strokeDash; }
  void SetStrokeDash(TvgStrokeDash value);

  // The local rectangle, inset by half the stroke thickness when there is an
  // outline, so that the outline stays inside the object.
  TvgRect GetShapeRect();

  void BeforePaint() override;
  void AfterPaint() override;

 protected:
  // Both repaint and mark the effect picture stale.
  virtual void FillChanged(TObject* sender);
  virtual void StrokeChanged(TObject* sender);
  // Marks the effect picture stale and repaints.
  void ShapeChanged();
  // Stores a changed value, then ShapeChanged; false when unchanged.
  template <class T>
  bool ChangeShape(T& field, T value) {
    if (field == value) return false;
    field = value;
    ShapeChanged();
    return true;
  }
  // Stores a changed value, then repaints; false when unchanged.
  template <class T>
  bool ChangeAndRepaint(T& field, T value) {
    if (field == value) return false;
    field = value;
    Repaint();
    return true;
  }
  // A brush's stored defaults are fixed when it is made: classes whose fill
  // or outline starts differently replace the brush in their constructor.
  void ResetFill(TvgBrushStyle style, TvgColor color);
  void ResetStroke(TvgBrushStyle style, TvgColor color);

 private:
  std::unique_ptr<TvgBrush> m_fill;
  std::unique_ptr<TvgBrush> m_stroke;
  float m_strokeThickness { 1 };
  TvgStrokeCap m_strokeCap { vgCapFlat };
  TvgStrokeJoin m_strokeJoin { vgJoinMiter };
  TvgStrokeDash m_strokeDash { vgDashSolid };
};

}  // namespace scene
