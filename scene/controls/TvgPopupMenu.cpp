#include "scene/controls/TvgPopupMenu.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/base/Numbers.h"
#include "platform/base/UnicodeText.h"
#include "platform/window/WindowSystem.h"
#include "scene/controls/TvgPopupForm.h"
#include "scene/core/IvgScene.h"
#include "scene/core/TvgTimer.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/shapes/TvgPath.h"
#include "scene/shapes/TvgText.h"
#include "scene/visual/FreeLater.h"

namespace scene {

namespace {

constexpr float kItemHeight = 22;
constexpr float kSeparatorHeight = 8;
constexpr float kFrame = 2;
constexpr float kMinWidth = 120;
// Room for the check mark on the left and the submenu arrow on the right
// (as "menuitemstyle" lays them out), and between caption and shortcut.
constexpr float kCaptionRoom = 48;
constexpr float kShortCutGap = 32;
// The strip of a scroll arrow at each end of a cut level, and how often the
// rows move while the pointer rests on one.
constexpr float kArrowStrip = 12;
constexpr uint32_t kArrowRepeatMs = 60;
constexpr float kFaintArrow = 0.25f;

std::optional<platform::IntRect> ScreenBounds() {
  auto* system = platform::WindowSystem::Current();
  if (!system) return std::nullopt;
  return system->ScreenBounds();
}

// One coordinate of a level `size` long that would start at `at`: kept,
// else `flipped` when that fits, else moved in as far as needed; a level
// longer than the screen starts at its first edge.
float KeptOnScreen(float at, float flipped, float size, int first, int last) {
  if (at + size > float(last)) at = flipped >= float(first) ? flipped : float(last) - size;
  return std::max(at, float(first));
}

// Where a submenu of `width` x `height` opens beside its row: right of the
// row with its top level with the row's, left of it when that would pass the
// screen's right edge, and moved up as far as needed to end above its bottom.
TvgPoint SubmenuPlace(TvgVisualObject& row, float width, float height) {
  IvgScene* scene = row.GetScene();
  const TvgRect r = row.GetAbsoluteRect();
  const TvgPoint right = scene ? scene->LocalToScreen({ r.Right, r.Top }) : TvgPoint { r.Right, r.Top };
  const TvgPoint left = scene ? scene->LocalToScreen({ r.Left, r.Top }) : TvgPoint { r.Left, r.Top };
  TvgPoint at = right;
  if (const std::optional<platform::IntRect> screen = ScreenBounds()) {
    at.X = KeptOnScreen(at.X, left.X - width, width, screen->left, screen->right);
    at.Y = KeptOnScreen(at.Y, float(screen->bottom) - height, height, screen->top, screen->bottom);
  }
  return at;
}

}  // namespace

// ---- the menu ----

TvgPopupMenu::TvgPopupMenu(TComponent* owner) : TComponent(owner), m_items(new TvgMenuItem(this)) {
  m_items->m_menuRoot = true;
}

TvgPopupMenu::~TvgPopupMenu() {
  Destroying();
  CloseMenu();
}

void TvgPopupMenu::Popup(int x, int y) {
  CloseMenu();
  const TWeakRef<TvgPopupMenu> self(this);
  m_onPopup(this);
  if (!self) return;
  // The first shown entry ends the search: a long menu is not walked.
  for (int i = 0; i < m_items->GetCount(); ++i) {
    if (!m_items->GetItem(i)->GetVisible()) continue;
    OpenLevel(m_items, nullptr, { float(x), float(y) });
    return;
  }
}

TvgMenuPopup* TvgPopupMenu::OpenLevel(TvgMenuItem* item, TvgVisualObject* beside, TvgPoint screen) {
  auto* level = new TvgMenuPopup(this, item, int(m_levels.size()));
  TvgResources* style = m_style.Get();
  auto* component = dynamic_cast<TvgVisualObject*>(m_popupComponent.Get());
  if (!style && component && component->GetScene())
    style = dynamic_cast<TvgResources*>(component->GetScene()->GetStyle());
  level->SetStyle(style);
  // The window of the row, or of the component the menu is for, owns the
  // level's window; the level is placed in screen coordinates, on the screen.
  level->SetPlacement(vgPlacementAbsolute);
  const std::optional<platform::IntRect> bounds = ScreenBounds();
  if (bounds) level->LimitHeight(float(bounds->Height()));
  const float width = level->GetWidth();
  const float height = level->GetHeight();
  if (beside) {
    level->SetPlacementTarget(beside);
    screen = SubmenuPlace(*beside, width, height);
  } else {
    level->SetPlacementTarget(component);
    // Left of the point when it would pass the right edge, above it when it
    // would pass the bottom; never past an edge of the screen.
    if (bounds) {
      screen.X = KeptOnScreen(screen.X, screen.X - width, width, bounds->left, bounds->right);
      screen.Y = KeptOnScreen(screen.Y, screen.Y - height, height, bounds->top, bounds->bottom);
    }
  }
  level->GetPlacementRectangle()->SetRect({ screen.X, screen.Y, screen.X, screen.Y });
  m_levels.emplace_back(level);
  const TWeakRef<TvgMenuPopup> alive(level);
  level->Popup();
  return alive.Get();
}

void TvgPopupMenu::CloseMenu() { CloseLevelsAfter(-1); }

void TvgPopupMenu::CloseLevelsAfter(int level) {
  while (m_levels.size() > size_t(std::max(level + 1, 0))) {
    const TWeakRef<TvgMenuPopup> last = m_levels.back();
    m_levels.pop_back();
    if (last) last->ClosePopup();
  }
}

void TvgPopupMenu::Prune() {
  std::erase_if(m_levels, [](const TWeakRef<TvgMenuPopup>& level) { return !level || !level->GetIsOpen(); });
}

TMenuEntrySizes* TvgPopupMenu::EntrySizes() {
  if (!m_entrySizes && DefaultCanvasClass) m_entrySizes = std::make_unique<TMenuEntrySizes>();
  return m_entrySizes.get();
}

int TvgPopupMenu::GetLevelCount() const {
  return int(std::count_if(m_levels.begin(), m_levels.end(),
                           [](const TWeakRef<TvgMenuPopup>& level) { return level && level->GetIsOpen(); }));
}

TvgMenuPopup* TvgPopupMenu::GetLevel(int index) const {
  for (const TWeakRef<TvgMenuPopup>& level : m_levels) {
    if (level && level->GetIsOpen() && index-- == 0) return level.Get();
  }
  return nullptr;
}

void TvgPopupMenu::Choose(TvgMenuItem* item) {
  if (!item || !item->IsSelectable() || item->GetCount() > 0) return;
  const TWeakRef<TvgMenuItem> chosen(item);
  CloseMenu();
  if (chosen) chosen->Click();
}

// ---- one row ----

TvgMenuItemView::TvgMenuItemView(TComponent* owner, TvgMenuItem* item, int row)
    : TvgTextControl(owner), m_separator(item->IsSeparator()) {
  // Styled once it is in its level's scene, under that scene's sheet: a
  // style taken here would be replaced as the level opens.
  StoreResource(m_separator ? u"menuseparatorstyle" : u"menuitemstyle");
  SetTextAlign(vgTextAlignNear);
  ShowEntry(item, row);
}

TvgMenuPopup* TvgMenuItemView::Level() const { return dynamic_cast<TvgMenuPopup*>(GetParent()); }

void TvgMenuItemView::ShowEntry(TvgMenuItem* item, int row) {
  m_item = item;
  m_row = row;
  SetText(item->GetDisplayCaption());
  SetEnabled(item->GetEnabled());
  ShowParts();
}

void TvgMenuItemView::SetIsSelected(bool value) {
  if (value == m_isSelected) return;
  m_isSelected = value;
  if (TvgVisualObject* selection = AsVisual(FindResource(u"selection"))) selection->SetVisible(value);
  FireTrigger(u"IsSelected");
}

void TvgMenuItemView::ApplyStyle() {
  const TWeakRef<TvgMenuItemView> self(this);
  TvgTextControl::ApplyStyle();
  if (self) ShowParts();
}

// The parts of the style that show the entry; a view not yet styled shows
// them when it is.
void TvgMenuItemView::ShowParts() {
  TvgMenuItem* item = m_item.Get();
  if (!item) return;
  if (auto* shortCut = dynamic_cast<TvgText*>(FindResource(u"shortcut"))) shortCut->SetText(item->GetShortCut());
  if (TvgVisualObject* check = AsVisual(FindResource(u"check"))) check->SetVisible(item->GetChecked());
  if (TvgVisualObject* arrow = AsVisual(FindResource(u"submenu"))) arrow->SetVisible(item->GetCount() > 0);
  if (TvgVisualObject* selection = AsVisual(FindResource(u"selection"))) selection->SetVisible(m_isSelected);
  SetOpacity(item->GetEnabled() ? 1.0f : 0.5f);
}

void TvgMenuItemView::MouseEnter() {
  const TWeakRef<TvgMenuItemView> self(this);
  TvgTextControl::MouseEnter();
  TvgMenuPopup* level = self ? Level() : nullptr;
  if (level && level->GetView(m_row) == this) level->Select(m_row, true);
}

void TvgMenuItemView::Click() {
  const TWeakRef<TvgMenuItemView> self(this);
  TvgTextControl::Click();
  if (!self) return;
  TvgMenuPopup* level = Level();
  TvgPopupMenu* menu = level ? level->GetMenu() : nullptr;
  if (menu && level->GetView(m_row) == this) menu->Choose(m_item.Get());
}

// ---- the scroll arrows of a cut level ----

TvgMenuScrollArrow::TvgMenuScrollArrow(TComponent* owner, int direction)
    : TvgVisualObject(owner), m_direction(direction) {
  auto* glyph = new TvgPath(this);
  glyph->GetPathData()->SetPathString(direction < 0 ? "M 0,4 L 4,0 L 8,4 Z" : "M 0,0 L 8,0 L 4,4 Z");
  glyph->SetWrapMode(vgPathFit);
  glyph->GetFill()->SetSolidColor(0xFF1E1E1E);
  glyph->GetStroke()->SetStyle(vgBrushNone);
  glyph->SetHitTest(false);
  glyph->SetAlign(vaCenter);
  glyph->SetBounds(0, 0, 8, 4);
  AddObject(glyph);
  m_repeat = std::make_unique<TvgTimer>(nullptr);
  m_repeat->SetEnabled(false);
  m_repeat->SetInterval(kArrowRepeatMs);
  m_repeat->SetOnTimer(TNotifyEvent::Bind<&TvgMenuScrollArrow::DoRepeat>(this));
}

TvgMenuScrollArrow::~TvgMenuScrollArrow() = default;

void TvgMenuScrollArrow::SetMoreRows(bool value) {
  if (value == m_moreRows) return;
  m_moreRows = value;
  SetOpacity(value ? 1.0f : kFaintArrow);
}

void TvgMenuScrollArrow::MouseEnter() {
  TvgVisualObject::MouseEnter();
  m_repeat->SetEnabled(true);
}

void TvgMenuScrollArrow::MouseLeave() {
  m_repeat->SetEnabled(false);
  TvgVisualObject::MouseLeave();
}

void TvgMenuScrollArrow::Click() {
  const TWeakRef<TvgMenuScrollArrow> self(this);
  TvgVisualObject::Click();
  if (self) ScrollRow();
}

void TvgMenuScrollArrow::DoRepeat(TObject*) {
  if (!GetIsMouseOver()) {
    m_repeat->SetEnabled(false);
    return;
  }
  ScrollRow();
}

void TvgMenuScrollArrow::ScrollRow() {
  if (auto* level = dynamic_cast<TvgMenuPopup*>(GetParent())) level->ScrollTo(level->GetTopRow() + m_direction);
}

// ---- one level ----

TvgMenuPopup::TvgMenuPopup(TvgPopupMenu* menu, TvgMenuItem* item, int level)
    : TvgPopup(menu), m_menu(menu), m_item(item), m_level(level) {
  SetCanFocused(true);
  SetResource(u"menupopupstyle");
  Build();
}

float TvgMenuPopup::HeightOfItems(int count) { return float(count) * kItemHeight + 2 * kFrame; }

int TvgMenuPopup::GetRowCount() const { return m_item ? m_item->GetCount() : 0; }

TvgMenuItem* TvgMenuPopup::Entry(int row) const { return m_item ? m_item->GetItem(row) : nullptr; }

TvgMenuItemView* TvgMenuPopup::GetView(int row) const {
  if (row < m_shownBegin || row >= m_shownEnd) return nullptr;
  TvgMenuItemView* view = m_shown[size_t(row - m_shownBegin)].Get();
  return view && view->GetMenuItem() == Entry(row) ? view : nullptr;
}

// The size comes from bounds of the captions kept by the menu: no row is
// made or measured for it.
void TvgMenuPopup::Build() {
  TvgMenuItem* item = m_item.Get();
  TvgPopupMenu* menu = m_menu.Get();
  TMenuEntrySizes* entrySizes = menu ? menu->EntrySizes() : nullptr;
  TMenuEntrySizes::TSizes sizes;
  if (item && entrySizes) sizes = entrySizes->Of(*item);
  const float width =
      std::ceil(std::max(kMinWidth, sizes.CaptionWidth + kCaptionRoom +
                                        (sizes.ShortCutWidth > 0 ? sizes.ShortCutWidth + kShortCutGap : 0)));
  const float height = float(sizes.Items) * kItemHeight + float(sizes.Separators) * kSeparatorHeight;
  m_rowWidth = width - 2 * kFrame;
  SetBounds(0, 0, width, height + 2 * kFrame);
}

float TvgMenuPopup::RowHeight(int row) const {
  const TvgMenuItem* entry = Entry(row);
  if (!entry || !entry->GetVisible()) return 0;
  return entry->IsSeparator() ? kSeparatorHeight : kItemHeight;
}

// Only whole rows show. A view whose row stays shown keeps it, so a scroll
// touches only the rows that come and go. The rows come once the level is
// open, each styled once under its window's sheet: a row made before would
// be styled again as the level opens.
void TvgMenuPopup::LayOutRows() {
  if (!GetIsOpen()) return;
  const float top = RowsTop();
  const float bottom = RowsBottom();
  const int count = GetRowCount();
  int end = m_topRow;
  for (float y = top; end < count && y + RowHeight(end) <= bottom + 0.5f; ++end) y += RowHeight(end);
  Views shown(size_t(end - m_topRow));
  for (int row = m_shownBegin; row < m_shownEnd; ++row) {
    TvgMenuItemView* view = m_shown[size_t(row - m_shownBegin)].Get();
    if (!view) continue;
    TvgMenuItem* entry = Entry(row);
    if (row >= m_topRow && row < end && entry == view->GetMenuItem() && entry->GetVisible() &&
        entry->IsSeparator() == view->IsSeparatorRow()) {
      shown[size_t(row - m_topRow)] = view;
      continue;
    }
    view->SetVisible(false);
    view->SetIsSelected(false);
    // Out of the way of the rows shown, where it widens no update rectangle.
    view->GetPosition()->SetY(top);
    m_spare[view->IsSeparatorRow() ? 1 : 0].emplace_back(view);
  }
  m_shown = std::move(shown);
  m_shownBegin = m_topRow;
  m_shownEnd = end;
  float y = top;
  for (int row = m_topRow; row < end; ++row) {
    TvgMenuItem* entry = Entry(row);
    if (!entry || !entry->GetVisible()) continue;
    TvgMenuItemView* view = ViewFor(row, *entry);
    view->GetPosition()->SetY(y);
    view->SetIsSelected(row == m_selected);
    view->SetVisible(true);
    y += view->GetHeight();
  }
  if (TvgMenuScrollArrow* up = m_upArrow.Get()) up->SetMoreRows(m_topRow > 0);
  if (TvgMenuScrollArrow* down = m_downArrow.Get()) down->SetMoreRows(end < count);
}

// The view a row had, else one that showed another row of its kind, else a
// new one. The view the pointer was over is not given another row: the scene
// tells the view that comes under a still pointer, and the row it shows is
// then highlighted.
TvgMenuItemView* TvgMenuPopup::ViewFor(int row, TvgMenuItem& entry) {
  TWeakRef<TvgMenuItemView>& slot = m_shown[size_t(row - m_shownBegin)];
  if (slot) return slot.Get();
  Views& spare = m_spare[entry.IsSeparator() ? 1 : 0];
  std::erase_if(spare, [](const TWeakRef<TvgMenuItemView>& view) { return !view; });
  const auto free = std::find_if(spare.rbegin(), spare.rend(),
                                 [](const TWeakRef<TvgMenuItemView>& view) { return !view->GetIsMouseOver(); });
  TvgMenuItemView* view = nullptr;
  if (free != spare.rend()) {
    view = free->Get();
    spare.erase(std::next(free).base());
    view->ShowEntry(&entry, row);
  } else {
    view = new TvgMenuItemView(this, &entry, row);
    view->SetBounds(kFrame, RowsTop(), m_rowWidth, entry.IsSeparator() ? kSeparatorHeight : kItemHeight);
    AddObject(view);
    view->ApplyResource();
  }
  slot = view;
  return view;
}

float TvgMenuPopup::RowsTop() const { return kFrame + (m_upArrow ? kArrowStrip : 0); }

float TvgMenuPopup::RowsBottom() const { return GetHeight() - kFrame - (m_downArrow ? kArrowStrip : 0); }

TvgMenuScrollArrow* TvgMenuPopup::GetScrollArrow(int direction) const {
  return direction < 0 ? m_upArrow.Get() : m_downArrow.Get();
}

void TvgMenuPopup::AddScrollArrows() {
  for (const int direction : { -1, 1 }) {
    auto* arrow = new TvgMenuScrollArrow(this, direction);
    const float top = direction < 0 ? kFrame : GetHeight() - kFrame - kArrowStrip;
    arrow->SetBounds(kFrame, top, GetWidth() - 2 * kFrame, kArrowStrip);
    AddObject(arrow);
    (direction < 0 ? m_upArrow : m_downArrow) = arrow;
  }
}

void TvgMenuPopup::LimitHeight(float height) {
  if (GetHeight() <= height) return;
  // At least one row shows between the arrows.
  SetHeight(std::max(height, kItemHeight + 2 * (kFrame + kArrowStrip)));
  if (!m_upArrow) AddScrollArrows();
  LayOutRows();
}

int TvgMenuPopup::LastTopRow() const {
  const float room = RowsBottom() - RowsTop();
  const int count = GetRowCount();
  int top = count;
  float used = 0;
  while (top > 0 && used + RowHeight(top - 1) <= room + 0.5f) used += RowHeight(--top);
  return std::min(top, std::max(count - 1, 0));
}

void TvgMenuPopup::ScrollTo(int topRow) {
  topRow = std::clamp(topRow, 0, LastTopRow());
  if (topRow == m_topRow) return;
  m_topRow = topRow;
  LayOutRows();
  Repaint();
}

void TvgMenuPopup::ScrollIntoView(int row) {
  if (!Entry(row) || (row >= m_topRow && row < m_shownEnd)) return;
  if (row < m_topRow) {
    ScrollTo(row);
    return;
  }
  // Below the shown rows: it becomes the last one shown.
  const float room = RowsBottom() - RowsTop();
  int top = row;
  float used = RowHeight(row);
  while (top > 0 && used + RowHeight(top - 1) <= room + 0.5f) used += RowHeight(--top);
  ScrollTo(top);
}

void TvgMenuPopup::MouseWheel(TShiftState shift, int32_t delta, bool& handled) {
  const TWeakRef<TvgMenuPopup> self(this);
  TvgPopup::MouseWheel(shift, delta, handled);
  if (!self || handled || delta == 0 || LastTopRow() == 0) return;
  // A notch (120) moves three rows; turning away from the user shows the rows above.
  constexpr int kRowsPerNotch = 3;
  const int notches = std::max(1, std::abs(delta) / 120);
  ScrollTo(m_topRow + (delta > 0 ? -1 : 1) * notches * kRowsPerNotch);
  handled = true;
}

void TvgMenuPopup::Select(int row, bool openSubmenu) {
  TvgMenuItem* entry = Entry(row);
  if (entry && !entry->IsSelectable()) return;
  const TWeakRef<TvgMenuPopup> self(this);
  if (row != m_selected) {
    // Another row: the submenu of the old one goes.
    if (TvgPopupMenu* menu = m_menu.Get()) menu->CloseLevelsAfter(m_level);
    if (!self) return;
    if (TvgMenuItemView* old = GetView(m_selected)) old->SetIsSelected(false);
    m_selected = entry ? row : -1;
  }
  if (!entry) return;
  ScrollIntoView(row);
  if (TvgMenuItemView* view = GetView(row)) view->SetIsSelected(true);
  if (openSubmenu && entry->GetCount() > 0) OpenSubmenu();
}

void TvgMenuPopup::OpenSubmenu() {
  TvgMenuItem* entry = Entry(m_selected);
  TvgMenuItemView* view = GetView(m_selected);
  TvgPopupMenu* menu = m_menu.Get();
  if (!entry || !view || !menu || entry->GetCount() == 0) return;
  if (menu->GetLevelCount() > m_level + 1) return;  // already open
  if (TvgMenuPopup* sub = menu->OpenLevel(entry, view, {})) sub->Step(-1, 1);
}

void TvgMenuPopup::Step(int from, int direction) {
  const int count = GetRowCount();
  for (int step = 1; step <= count; ++step) {
    const int row = ((from + direction * step) % count + count) % count;
    if (TvgMenuItem* entry = Entry(row); entry && entry->IsSelectable()) {
      Select(row, false);
      return;
    }
  }
}

void TvgMenuPopup::ChooseSelected() {
  TvgMenuItem* entry = Entry(m_selected);
  if (!entry) return;
  if (entry->GetCount() > 0) {
    OpenSubmenu();
    return;
  }
  if (TvgPopupMenu* menu = m_menu.Get()) menu->Choose(entry);
}

// The entries are searched, not the rows shown: the item may lie off screen.
bool TvgMenuPopup::ChooseByLetter(char16_t letter) {
  letter = platform::AsciiUpper(letter);
  TvgMenuItem* item = m_item.Get();
  TvgPopupMenu* menu = m_menu.Get();
  TMenuEntrySizes* sizes = menu ? menu->EntrySizes() : nullptr;
  if (!letter || !item || !sizes) return false;
  const std::vector<char16_t>& keys = sizes->AccessKeys(*item);
  for (int row = 0; row < int(keys.size()); ++row) {
    TvgMenuItem* entry = keys[size_t(row)] == letter ? Entry(row) : nullptr;
    if (!entry || !entry->IsSelectable()) continue;
    Select(row, false);
    ChooseSelected();
    return true;
  }
  return false;
}

void TvgMenuPopup::KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  namespace vk = platform::vk;
  const TWeakRef<TvgMenuPopup> self(this);
  const uint16_t pressed = std::exchange(key, 0);
  switch (pressed) {
    case vk::Down: Step(m_selected, 1); return;
    case vk::Up: Step(m_selected < 0 ? 0 : m_selected, -1); return;
    case vk::Home: Step(-1, 1); return;
    case vk::End: Step(0, -1); return;
    case vk::Return:
    case vk::Space: ChooseSelected(); return;
    case vk::Right: OpenSubmenu(); return;
    case vk::Left:
    case vk::Escape: {
      TvgPopupMenu* menu = m_menu.Get();
      TvgMenuPopup* parent = menu && m_level > 0 ? menu->GetLevel(m_level - 1) : nullptr;
      if (pressed == vk::Left && !parent) return;
      ClosePopup();
      // The level below takes the keys again.
      if (parent && parent->GetForm()) {
        if (platform::Window* window = parent->GetForm()->GetScene()->GetWindow()) window->SetFocus();
      }
      return;
    }
    default: break;
  }
  if (pressed >= vk::LetterA && pressed <= vk::LetterA + 25 && ChooseByLetter(char16_t(pressed))) return;
  if (pressed >= vk::Digit0 && pressed <= vk::Digit0 + 9 && ChooseByLetter(char16_t(pressed))) return;
  if (!self) return;
  key = pressed;
  TvgPopup::KeyDown(key, keyChar, shift);
}

void TvgMenuPopup::Popup() {
  const TWeakRef<TvgMenuPopup> self(this);
  TvgPopup::Popup();
  if (self) LayOutRows();
}

void TvgMenuPopup::ClosePopup() {
  const TWeakRef<TvgMenuPopup> self(this);
  if (TvgPopupMenu* menu = m_menu.Get()) menu->CloseLevelsAfter(m_level);
  if (!self) return;
  TvgPopup::ClosePopup();
  if (!self) return;
  if (TvgPopupMenu* menu = m_menu.Get()) menu->Prune();
  // Closed from its own rows' events: it goes once they have returned.
  if (!IsDestroying()) FreeLater(this);
}

void DeclarePopupMenuClasses(TClassRegistry& registry) {
  DeclareMenuItemClass(registry);
  using M = TvgPopupMenu;
  registry.Class<M, TComponent>(u"TvgPopupMenu")
      .Prop(u"Style", &M::GetStyle, &M::SetStyle)
      .Prop(u"OnPopup", &M::GetOnPopup, &M::SetOnPopup);
  registry.Class<TvgMenuPopup, TvgPopup>(u"TvgMenuPopup");
  registry.Class<TvgMenuScrollArrow, TvgVisualObject>(u"TvgMenuScrollArrow");
  registry.Class<TvgMenuItemView, TvgTextControl>(u"TvgMenuItemView")
      .Prop(u"IsSelected", &TvgMenuItemView::GetIsSelected, nullptr);
}

}  // namespace scene
