#include "scene/styles/TvgContent.h"

namespace scene {

void TvgContent::Realign() {
  TvgObject* parent = GetParent();
  if (parent && !parent->IsLoading()) TvgVisualObject::Realign();
  if (IsLoading() || m_realigning) return;
  m_realigning = true;
  try {
    if (TvgVisualObject* visual = AsVisual(parent); visual && !visual->IsLoading()) visual->Realign();
  } catch (...) {
    m_realigning = false;
    throw;
  }
  m_realigning = false;
}

}  // namespace scene
