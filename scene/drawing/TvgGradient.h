#pragma once

#include <memory>

#include "scene/core/Colors.h"
#include "scene/core/TCollection.h"
#include "scene/core/TvgPosition.h"
#include "scene/core/TvgTransform.h"
#include "scene/drawing/DrawingTypes.h"

namespace scene {

// One stop of a gradient. Changing it notifies nobody: owners see the new
// values at their next paint.
class TvgGradientPoint : public TCollectionItem {
 public:
  explicit TvgGradientPoint(TCollection* collection) : TCollectionItem(collection) {}

  UnicodeString GetColor() const;
  void SetColor(const UnicodeString& text);
  float GetOffset() const { return m_offset; }
  void SetOffset(float offset) { m_offset = offset; }

  void Assign(const TPersistent* source) override;

  // Written directly by painters that recolour a style part.
  TvgColor ColorValue { 0 };

 private:
  float m_offset { 0 };
};

// The ordered stops; adding or removing one notifies nobody either.
class TvgGradientPoints : public TCollection {
 public:
  explicit TvgGradientPoints(TPersistent* owner);
  // Throws platform::EListError outside 0..GetCount()-1.
  TvgGradientPoint* GetPoint(int index) const;
  TvgGradientPoint* AddPoint(TvgColor color, float offset);
  void Assign(const TPersistent* source) override;

 protected:
  void Update(TCollectionItem* item) override {}
};

class TvgGradient : public TPersistent {
 public:
  TvgGradient();
  ~TvgGradient() override;

  TvgGradientPoints* GetPoints() const { return m_points.get(); }
  TvgGradientStyle GetStyle() const { return m_style; }
  void SetStyle(TvgGradientStyle style);
  TvgPosition* GetStartPosition() const { return m_startPosition.get(); }
  void SetStartPosition(TvgPosition* value);
  TvgPosition* GetStopPosition() const { return m_stopPosition.get(); }
  void SetStopPosition(TvgPosition* value);
  TvgTransform* GetRadialTransform() const { return m_radialTransform.get(); }
  void SetRadialTransform(TvgTransform* value);

  bool IsLinearStored() const { return m_style == vgLinearGradient; }
  bool IsRadialStored() const { return m_style == vgRadialGradient; }

  // Colour text of stop 0 and stop 1, when they exist; neither notifies.
  void SetColor(const UnicodeString& text);
  void SetColor1(const UnicodeString& text);
  // The colour at offset t: stops visited in index order, the last one that
  // qualifies wins.
  TvgColor InterpolateColor(float t) const;

  void Assign(const TPersistent* source) override;

 private:
  void PartChanged(TObject* sender) { Changed(); }

  std::unique_ptr<TvgGradientPoints> m_points;
  TvgGradientStyle m_style { vgLinearGradient };
  std::unique_ptr<TvgPosition> m_startPosition;
  std::unique_ptr<TvgPosition> m_stopPosition;
  std::unique_ptr<TvgTransform> m_radialTransform;
};

}  // namespace scene
