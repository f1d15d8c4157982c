/*
 * Builds a frameless tab-order window in code: a transparent scene holding a HUD window with an Up
 * and a Down button beside a list box. The constructor keeps a weak reference to the edited
 * object's visual parent, and doDesignTabOrderRebuildList fills the list from that parent's tab
 * list, with each entry carrying its object. Both buttons share one click handler, which shifts
 * the selected object's tab order by one step. It then rebuilds the list with that object still
 * selected, and marks the design modified when the scene is at design time.
 */
#include "scene/design/TvgTabOrderEditor.h"

#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgListBox.h"
#include "scene/controls/TvgWindow.h"
#include "scene/core/TvgObjectList.h"
#include "scene/forms/TForm.h"
#include "scene/visual/TvgScene.h"

namespace scene {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Each button sits 70 pixels in from the window's right edge and is 50 by 26; it is made with no
// owner and added to root's children.
TvgHudButton* MakeButton(TvgObject& root, const char16_t* text, float top, const TNotifyEvent& onClick) {
  auto* button = new TvgHudButton(nullptr);
  button->SetText(text);
  button->SetBounds(kWidth - 70, top, 50, 26);
  button->SetOnClick(onClick);
  root.AddObject(button);
  return button;
}

}  // namespace

TvgTabOrderEditor::TvgTabOrderEditor(TvgVisualObject& object)
    : TComponent(nullptr), m_form(std::make_unique<TForm>(nullptr)), m_parent(object.GetVisualParent()) {
  m_form->SetClientWidth(kWidth);
  m_form->SetClientHeight(kHeight);
  m_form->SetPosition(poScreenCenter);
  m_form->SetBorderStyle(bsNone);
  m_form->SetCaption(u"TabOrder Editor");
  auto* scene = new TvgScene(m_form.get());
  scene->SetTransparency(true);
  // The window has no frame of its own, so Escape is a way out.
  scene->SetCloseOnEscape(true);
  scene->SetAlign(alClient);
  scene->SetBounds(0, 0, kWidth, kHeight);
  auto* window = new TvgHudWindow(nullptr);
  window->SetShowSizeGrip(false);
  window->SetText(u"TabOrder Editor");
  scene->AddObject(window);
  // One handler serves both buttons and tells them apart by sender: any sender other than m_up
  // moves down.
  const TNotifyEvent click = TNotifyEvent::Bind<&TvgTabOrderEditor::doDesignTabOrderBtnClick>(this);
  m_up = MakeButton(*window, u"Up", 50, click);
  m_down = MakeButton(*window, u"Down", 90, click);
  m_list = new TvgHudListBox(nullptr);
  m_list->SetAlign(vaClient);
  // Room around the list, which the window keeps clear for its title and
  // the buttons (Margins would keep room inside the list only).
  m_list->GetPadding()->SetRect({ 26, 45, 86, 33 });
  m_list->SetItemHeight(20);
  m_list->SetHideSelectionUnfocused(false);
  window->AddObject(m_list);
  doDesignTabOrderRebuildList(&object);
}

TvgTabOrderEditor::~TvgTabOrderEditor() = default;

int TvgTabOrderEditor::ShowModal() { return m_form->ShowModal(); }

void TvgTabOrderEditor::doDesignTabOrderRebuildList(TvgVisualObject* keep) {
  m_list->Clear();
  // A parent that is gone, or never existed, leaves the list empty.
  if (!m_parent) return;
  TvgObjectList tabs;
  m_parent->GetTabOrderList(tabs, false);
  for (int i = 0; i < tabs.GetCount(); ++i) {
    auto* object = static_cast<TvgVisualObject*>(tabs[i]);
    // The parent's style copy holds no place in the order.
    if (!object->GetStored()) continue;
    auto* item = new TvgListBoxItem(nullptr);
    item->SetResource(u"hudlistboxitemstyle");
    item->SetText(object->GetName().empty() ? object->ClassName() : object->GetName());
    item->SetUserObject(object);
    m_list->AddObject(item);
  }
  // The object's tab order value is used directly as the row to select.
  if (keep) m_list->SetItemIndex(keep->GetTabOrder());
}

void TvgTabOrderEditor::doDesignTabOrderBtnClick(TObject* sender) {
  TvgListBoxItem* item = m_list->ItemByIndex(m_list->GetItemIndex());
  auto* object = item ? dynamic_cast<TvgVisualObject*>(item->GetUserObject()) : nullptr;
  if (!object) return;
  // With tab order 3, Up asks for 2 and Down for 4.
  const int step = sender == m_up ? -1 : 1;
  // Only the lower end is refused here: Up on order 0 does nothing.
  if (object->GetTabOrder() + step < 0) return;
  object->SetTabOrder(object->GetTabOrder() + step);
  // Rebuilding shows the new order and keeps the moved object selected, so repeated clicks keep
  // moving the same entry.
  doDesignTabOrderRebuildList(object);
  if (IvgScene* scene = object->GetScene(); scene && scene->GetDesignTime())
    if (auto* designed = dynamic_cast<TvgCustomScene*>(scene)) designed->Design().DesignModified();
}

}  // namespace scene
