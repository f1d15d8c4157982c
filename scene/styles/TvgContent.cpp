/*
 * Lays out a content holder's children, then its hosting control, once per pass.
 */
#include "scene/styles/TvgContent.h"

#include "scene/core/FlagGuard.h"

namespace scene {

void TvgContent::Realign() {
  TvgObject* parent = GetParent();
  if (parent && !parent->IsLoading()) TvgVisualObject::Realign();
  if (IsLoading() || m_realigning) return;
  // Stops re-entry should the host's layout realign this content again.
  const FlagGuard realigning(m_realigning);
  if (TvgVisualObject* visual = AsVisual(parent); visual && !visual->IsLoading()) visual->Realign();
}

}  // namespace scene
