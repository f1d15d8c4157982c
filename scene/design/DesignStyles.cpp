#include "scene/design/DesignStyles.h"

#include "scene/core/TvgObjectList.h"
#include "scene/styles/TvgBackground.h"
#include "scene/styles/TvgControl.h"
#include "scene/styles/TvgResources.h"
#include "scene/visual/TvgCustomScene.h"
#include "scene/visual/TvgDesigner.h"

namespace scene {
namespace {

// The scene's style sheet with a root, made as far as missing.
TvgResources& SheetOf(TvgCustomScene& scene) {
  TComponent* owner = scene.GetOwner();
  auto* sheet = dynamic_cast<TvgResources*>(scene.GetStyle());
  if (!sheet) {
    // A scene without a form keeps the sheet itself.
    sheet = new TvgResources(owner ? owner : &scene);
    sheet->SetRoot(new TvgBackground(nullptr));
    if (vgDesigner) sheet->SetName(vgDesigner->UniqueName(owner, u"TvgResources"));
    scene.SetStyle(sheet);
  }
  if (!sheet->GetRoot()) sheet->SetRoot(new TvgBackground(nullptr));
  return *sheet;
}

// The name a control's style goes by: its Resource, else the class's.
UnicodeString DefaultStyleName(TvgControl& control) {
  if (!control.GetResource().empty()) return control.GetResource();
  const UnicodeString name = control.ClassName() + u"Style";
  return name.substr(std::min<size_t>(3, name.size()));
}

// A copy of the control's current style put into the sheet under a name, or
// nullptr when the control has none. The copy belongs to the sheet's owner:
// made for the control, it would die with it.
TvgObject* CopyStyleInto(TvgResources& sheet, TvgControl& control, const UnicodeString& name) {
  TvgObject* copy = control.GetResourceObject();
  if (!copy) return nullptr;
  if (TComponent* owner = sheet.GetOwner()) owner->InsertComponent(copy);
  else if (copy->GetOwner()) copy->GetOwner()->RemoveComponent(copy);
  copy->SetResourceName(name);
  if (TvgVisualObject* visual = AsVisual(copy)) visual->SetAlign(vaNone);
  sheet.GetRoot()->AddObject(copy);
  return copy;
}

// The style of that name in the sheet, copied from the control when missing.
TvgObject* StyleInSheet(TvgResources& sheet, TvgControl& control, const UnicodeString& name) {
  if (TvgObject* present = sheet.GetRoot()->FindResource(name)) return present;
  return CopyStyleInto(sheet, control, name);
}

// The controls inside a style, in tree order.
std::vector<TvgControl*> InnerControls(TvgObject& style) {
  TvgObjectList list;
  style.AddControlsToList(list);
  std::vector<TvgControl*> controls;
  for (int i = 0; i < list.GetCount(); ++i)
    if (auto* control = dynamic_cast<TvgControl*>(list[i]); control && control != &style) controls.push_back(control);
  return controls;
}

// The scene changed only where a control was given another style name: the
// sheet's copies are no part of what the scene's file keeps.
void Finish(TvgCustomScene& scene, TvgResources& sheet, const UnicodeString& styleName, bool resourcesChanged) {
  sheet.UpdateScenes();
  if (resourcesChanged) scene.Design().DesignModified();
  if (vgDesigner) vgDesigner->EditStyle(&sheet, styleName);
}

}  // namespace

bool EditDefaultStyle(TvgCustomScene& scene, TvgControl& control) {
  TvgResources& sheet = SheetOf(scene);
  const UnicodeString name = DefaultStyleName(control);
  TvgObject* style = StyleInSheet(sheet, control, name);
  if (!style) return false;
  for (TvgControl* inner : InnerControls(*style)) StyleInSheet(sheet, *inner, DefaultStyleName(*inner));
  Finish(scene, sheet, name, false);
  return true;
}

bool EditCustomStyle(TvgCustomScene& scene, TvgControl& control) {
  TComponent* owner = scene.GetOwner();
  TvgResources& sheet = SheetOf(scene);
  const UnicodeString before = control.GetResource();
  if (control.GetResource().empty() && vgDesigner)
    control.SetResource(vgDesigner->UniqueName(owner, control.GetName() + u"Style"));
  TvgObject* style = sheet.GetRoot()->FindResource(control.GetResource());
  if (!style) {
    const UnicodeString name =
        vgDesigner ? vgDesigner->UniqueName(owner, control.GetName() + u"Style") : control.GetName();
    style = CopyStyleInto(sheet, control, name);
    if (!style) {
      control.SetResource(before);
      return false;
    }
    control.SetResource(name);
  }
  for (TvgControl* inner : InnerControls(*style)) {
    if (!inner->GetResource().empty() && sheet.GetRoot()->FindResource(inner->GetResource())) continue;
    const UnicodeString base = control.GetName() + inner->GetResourceName();
    const UnicodeString name = vgDesigner ? vgDesigner->UniqueName(owner, base) : base;
    if (CopyStyleInto(sheet, *inner, name)) inner->SetResource(name);
  }
  Finish(scene, sheet, control.GetResource(), control.GetResource() != before);
  return true;
}

}  // namespace scene
