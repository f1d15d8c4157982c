/*
 * Implements a position point's setters, copying and streaming. SetX and SetY fire the change
 * notice only when the coordinate really differs, while SetPoint and Assign always fire it.
 * DefineProperties writes the point as a single text property, and only when it differs from the
 * default given to the constructor.
 */
#include "scene/core/TvgPosition.h"

#include "scene/core/NumberText.h"
#include "scene/core/TReader.h"
#include "scene/core/TWriter.h"

namespace scene {

TvgPosition::TvgPosition(TvgPoint defaultValue) : m_point(defaultValue), m_defaultValue(defaultValue) {}

void TvgPosition::SetX(float value) {
  if (m_point.X == value) return;
  m_point.X = value;
  Changed();
}

void TvgPosition::SetY(float value) {
  if (m_point.Y == value) return;
  m_point.Y = value;
  Changed();
}

void TvgPosition::SetPoint(TvgPoint point) {
  m_point = point;
  Changed();
}

void TvgPosition::Assign(const TPersistent* source) {
  if (const auto* position = AssignSourceAs<TvgPosition>(source)) {
    SetPoint(position->GetPoint());
    return;
  }
  TPersistent::Assign(source);
}

void TvgPosition::DefineProperties(TFiler& filer) {
  TPersistent::DefineProperties(filer);
  // The reader goes through SetPoint, so a point loaded from a stream fires OnChange just as a
  // point set in code does.
  filer.DefineProperty(
      u"Point", [this](TReader& reader) { SetPoint(vgStringToPoint(platform::Utf16ToUtf8(reader.ReadString()))); },
      [this](TWriter& writer) { writer.WriteString(platform::FromAscii(vgPointToString(m_point))); },
      m_point != m_defaultValue);
}

}  // namespace scene
