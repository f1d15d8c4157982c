/*
 * Lays children out in equal fixed-size cells. Each setter stores a changed value and calls
 * Realign. Realign starts at the top-left corner inside the margins and gives every visual child
 * its cell, less that child's own padding. It then steps across (horizontal) or down (vertical),
 * wrapping to the next row or column when the next cell would pass the edge less both margins.
 */
#include "scene/controls/TvgGridLayout.h"

#include "scene/controls/TvgSplitLayout.h"
#include "scene/visual/AlignGuard.h"

namespace scene {

TvgGridLayout::TvgGridLayout(TComponent* owner) : TvgVisualObject(owner) {}

void TvgGridLayout::SetItemWidth(float value) {
  if (value == m_itemWidth) return;
  m_itemWidth = value;
  Realign();
}

void TvgGridLayout::SetItemHeight(float value) {
  if (value == m_itemHeight) return;
  m_itemHeight = value;
  Realign();
}

void TvgGridLayout::SetOrientation(TvgOrientation value) {
  if (value == m_orientation) return;
  m_orientation = value;
  Realign();
}

// Every visual child, shown or not, takes the next cell.
void TvgGridLayout::Realign() {
  if (GetAlignDisabled()) return;
  const AlignGuard guard(*this);
  const TvgBounds& margins = *GetMargins();
  // The first cell's corner is the margins' top-left; wrapping returns to that coordinate.
  TvgPoint cell { margins.GetLeft(), margins.GetTop() };
  for (int i = 0; i < GetChildrenCount(); ++i) {
    TvgVisualObject* child = AsVisual(GetChild(i));
    if (!child) continue;
    const TvgBounds& padding = *child->GetPadding();
    // Padding is taken inside the cell, so each child is item size minus its padding on both
    // sides.
    child->SetBounds(cell.X + padding.GetLeft(), cell.Y + padding.GetTop(),
                     m_itemWidth - padding.GetLeft() - padding.GetRight(),
                     m_itemHeight - padding.GetTop() - padding.GetBottom());
    if (m_orientation == vgHorizontal) {
      cell.X += m_itemWidth;
      // The wrap test runs after placing, so a first child always lands even in a control narrower
      // than one cell. With width 200, zero margins and 64-wide items, children land at x = 0, 64,
      // 128; then cell.X = 192 and 192 + 64 > 200 wraps to the next row.
      if (cell.X + m_itemWidth > GetWidth() - margins.GetLeft() - margins.GetRight()) {
        cell.X = margins.GetLeft();
        cell.Y += m_itemHeight;
      }
    } else {
      cell.Y += m_itemHeight;
      if (cell.Y + m_itemHeight > GetHeight() - margins.GetTop() - margins.GetBottom()) {
        cell.Y = margins.GetTop();
        cell.X += m_itemWidth;
      }
    }
  }
}

void DeclareGridLayoutClasses(TClassRegistry& registry) {
  using G = TvgGridLayout;
  // The defaults given here match the members' initial values, so unchanged properties are not
  // stored.
  registry.Class<G, TvgVisualObject>(u"TvgGridLayout")
      .Prop(u"ItemWidth", &G::GetItemWidth, &G::SetItemWidth)
      .Default(64)
      .Prop(u"ItemHeight", &G::GetItemHeight, &G::SetItemHeight)
      .Default(64)
      .Prop(u"Orientation", &G::GetOrientation, &G::SetOrientation)
      .Default(vgHorizontal);
  // TvgSplitLayout is registered here too, with HitTest defaulting to false.
  registry.Class<TvgSplitLayout, TvgVisualObject>(u"TvgSplitLayout")
      .Prop(u"HitTest", &TvgSplitLayout::GetHitTest, &TvgSplitLayout::SetHitTest)
      .Default(false);
}

}  // namespace scene
