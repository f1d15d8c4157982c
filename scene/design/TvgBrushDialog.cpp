/*
 * Runs the brush designer as a modal dialog. Execute loads the TVGBRUSHDESIGN layout into a new
 * designer window and sets its visible tabs, texts and placement from the dialog's properties. The
 * window edits a working copy of the dialog's brush and copies of the component's brush
 * properties. These are written back only when the window closes with OK and the dialog still
 * exists. The Show* functions and TBrushColorDialog wrap a short-lived or owned dialog, and
 * DeclareBrushDesignClasses exposes both classes to the layout loader.
 */
#include "scene/design/TvgBrushDialog.h"

#include <mutex>
#include <vector>

#include "platform/base/Numbers.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgColorButton.h"
#include "scene/controls/TvgListBox.h"
#include "scene/controls/TvgTabControl.h"
#include "scene/controls/TvgWindow.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/IvgScene.h"
#include "scene/design/DesignDialogs.h"
#include "scene/design/DesignLayouts.h"
#include "scene/design/DesignPart.h"
#include "scene/design/TvgBrushDesign.h"
#include "scene/drawing/TvgGradient.h"
#include "scene/visual/TvgDesigner.h"
#include "scene/visual/TvgLayout.h"
#include "scene/visual/TvgScene.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

namespace {

// The colour button's brush dialog: the solid tab alone, opened below the button.
class TBrushColorDialog final : public IvgColorDialog {
 public:
  TComponent* GetDialogComponent() override { return &m_dialog; }
  // Each call seeds a solid brush with the given colour and limits the tabs to the solid one. It
  // places the dialog at the screen point, with the fractions dropped by the int casts. After
  // Cancel, color is left untouched.
  bool Execute(TvgColor& color, TvgPoint screen) override {
    m_dialog.GetBrush()->SetStyle(vgBrushSolid);
    m_dialog.GetBrush()->SetSolidColor(color);
    m_dialog.SetShowStyles({ vgBrushSolid });
    m_dialog.SetDialogLeft(int(screen.X));
    m_dialog.SetDialogTop(int(screen.Y));
    if (!m_dialog.Execute()) return false;
    color = m_dialog.GetBrush()->GetSolidColor();
    return true;
  }

 private:
  // Owned by this adapter with no owner component, so it lives as long as the adapter and is
  // reused by every Execute.
  TvgBrushDialog m_dialog { nullptr };
};

// The component's form hears that its brushes changed; a visual object repaints.
void ReportEdited(TPersistent& component) {
  // For a plain persistent, object is nullptr, so there is neither a repaint nor a report. The
  // designer is told only when the object has a scene, the scene has an owner form, and vgDesigner
  // exists.
  auto* object = dynamic_cast<TvgObject*>(&component);
  if (auto* visual = dynamic_cast<TvgVisualObject*>(object)) visual->Repaint();
  IvgScene* scene = object ? object->GetScene() : nullptr;
  if (TComponent* form = scene ? scene->GetOwner() : nullptr; form && vgDesigner) vgDesigner->Modified(form);
}

}  // namespace

TvgBrushDialog::TvgBrushDialog(TComponent* owner) : TComponent(owner) {}

TvgBrushDialog::~TvgBrushDialog() = default;

// m_componentRef tracks only values that are TComponents. When that weak reference has gone null
// for such a value, the component was freed. A non-component persistent is returned as stored,
// with no tracking.
TPersistent* TvgBrushDialog::GetComponent() const {
  // A component freed meanwhile is forgotten.
  if (m_componentRef.Get() == nullptr && dynamic_cast<TComponent*>(m_component)) return nullptr;
  return m_component;
}

// For a non-component, the weak reference is null, which GetComponent reads as "not tracked"
// rather than "freed".
void TvgBrushDialog::SetComponent(TPersistent* value) {
  m_component = value;
  m_componentRef = dynamic_cast<TComponent*>(value);
}

// The window edits copies: the dialog's brush and the component's brushes
// take the edits only on OK.
bool TvgBrushDialog::Execute() {
  // The window has no owner and is destroyed by this unique_ptr. m_window is weak, so GetWindow
  // sees it only while it exists.
  auto window = std::make_unique<TvgBrushDesign>(nullptr);
  ReadDesignLayout(*window, u"TVGBRUSHDESIGN");
  m_window = window.get();
  TPersistent* component = GetComponent();
  // The list is shown only when ShowBrushList is set and there is a component to list.
  DesignPart<TvgListBox>(*window, u"brushList").SetVisible(m_showBrushList && component);
  const TvgBrushDesign::TNamedBrushes live = BrushPropertiesOf(component);
  std::vector<std::unique_ptr<TvgBrush>> copies;
  TvgBrushDesign::TNamedBrushes edited;
  for (const auto& [name, brush] : live) {
    // Each copy is built with the original's default style and colour before Assign. Because the
    // copies sit behind unique_ptrs, the pointers stored in edited stay valid when the vector
    // grows.
    copies.push_back(std::make_unique<TvgBrush>(brush->GetDefaultStyle(), brush->GetDefaultColor()));
    copies.back()->Assign(brush);
    edited.emplace_back(name, copies.back().get());
  }
  // Edits land on copies, so the form's designer is told once, through ReportEdited after OK, and
  // not on every change.
  window->SetReportsEdits(false);
  if (component) window->SetComp(component, edited);
  window->SelectTabQuietly(-1);
  // Tab i stands for TvgBrushStyle(i), so kBrushStyleTabs must keep the enum's order. For example,
  // i = 2 shows tabGradient only when ShowStyles contains vgBrushGradient.
  for (int i = 0; i < int(std::size(kBrushStyleTabs)); ++i)
    DesignPart<TvgTabItem>(*window, kBrushStyleTabs[i]).SetVisible(m_showStyles.Contains(TvgBrushStyle(i)));
  // Realigns after the visibility changes so the visible tabs close up.
  DesignPart<TvgTabControl>(*window, u"brushTabControl").Realign();
  auto& ok = DesignPart<TvgButton>(*window, u"btnOK");
  auto& cancel = DesignPart<TvgButton>(*window, u"btnCancel");
  ok.SetVisible(true);
  cancel.SetVisible(true);
  DesignPart<TvgHudWindow>(*window, u"HudWindow1").SetText(m_txtTitle);
  DesignPart<TvgTabItem>(*window, u"tabNone").SetText(m_txtNone);
  DesignPart<TvgTabItem>(*window, u"tabSolid").SetText(m_txtSolid);
  DesignPart<TvgTabItem>(*window, u"tabGradient").SetText(m_txtGradient);
  DesignPart<TvgTabItem>(*window, u"tabRes").SetText(m_txtResource);
  DesignPart<TvgButton>(*window, u"btnMakeRes").SetText(m_txtMakeResource);
  ok.SetText(m_txtOk);
  cancel.SetText(m_txtCancel);
  // A stack copy the window edits; m_brush is not touched until OK.
  TvgBrush working(m_brush->GetDefaultStyle(), m_brush->GetDefaultColor());
  working.Assign(m_brush.get());
  window->SetBrush(&working);
  DesignPart<TvgLayout>(*window, u"makeResLayout").SetVisible(m_showMakeResource);
  window->SetCaption(m_txtTitle);
  window->SetClientWidth(m_dialogWidth);
  window->SetClientHeight(m_dialogHeight);
  window->SetPosition(poDesigned);
  window->SetDesignedPlace(m_dialogLeft, m_dialogTop);
  // ShowModal runs the window's loop, during which this dialog may be freed. The weak self is
  // checked before any member is used.
  const TWeakRef<TvgBrushDialog> self(this);
  const bool confirmed = window->ShowModal() == mrOk;
  // Destroying the window first ensures it no longer refers to working or to the copies.
  window.reset();
  if (!self) return false;
  if (!confirmed) return false;
  m_brush->Assign(&working);
  // The component's brushes, unless the component went while the window was open.
  if (component && GetComponent() == component) {
    for (size_t i = 0; i < live.size(); ++i) live[i].second->Assign(copies[i].get());
    ReportEdited(*component);
  }
  return true;
}

// The dialog is not given a component, so only brush is edited, and only on OK.
bool ShowBrushDialog(TvgBrush& brush, TvgBrushStyles styles, bool showList) {
  TvgBrushDialog dialog(nullptr);
  dialog.GetBrush()->Assign(&brush);
  dialog.SetShowStyles(styles);
  dialog.SetShowBrushList(showList);
  if (!dialog.Execute()) return false;
  brush.Assign(dialog.GetBrush());
  return true;
}

// The edited brush's gradient is copied back into gradient only when the dialog closes with OK.
bool ShowGradientDialog(TvgGradient& gradient) {
  TvgBrushDialog dialog(nullptr);
  dialog.GetBrush()->SetStyle(vgBrushGradient);
  dialog.GetBrush()->SetGradient(&gradient);
  dialog.SetShowStyles({ vgBrushGradient });
  dialog.SetShowBrushList(false);
  if (!dialog.Execute()) return false;
  gradient.Assign(dialog.GetBrush()->GetGradient());
  return true;
}

// The colour is set and read back as text, so the caller never handles a TvgColor.
std::optional<UnicodeString> ShowColorDialog(const UnicodeString& color) {
  TvgBrushDialog dialog(nullptr);
  dialog.GetBrush()->SetStyle(vgBrushSolid);
  dialog.GetBrush()->SetColor(color);
  dialog.SetShowStyles({ vgBrushSolid });
  dialog.SetShowBrushList(false);
  if (!dialog.Execute()) return std::nullopt;
  return dialog.GetBrush()->GetColor();
}

// When standard is true, the dialog comes from DesignDialogs; otherwise it is the solid-tab brush
// dialog.
std::unique_ptr<IvgColorDialog> MakeColorButtonDialog(bool standard) {
  if (standard) return DesignDialogs().standardColor();
  return std::make_unique<TBrushColorDialog>();
}

void DeclareBrushDesignClasses() {
  TClassRegistry& r = Classes();
  using D = TvgBrushDesign;
  // Handlers are registered under the names the layout uses, so ReadDesignLayout can bind the
  // layout's events to the designer's methods.
  r.Class<D, TForm>(u"TvgBrushDesign")
      .Handler<&D::FormCreate>(u"FormCreate")
      .Handler<&D::FormClose>(u"FormClose")
      .Handler<&D::brushListChange>(u"brushListChange")
      .Handler<&D::brushTabControlChange>(u"brushTabControlChange")
      .Handler<&D::solidQuadChange>(u"solidQuadChange")
      .Handler<&D::textSolidRChange>(u"textSolidRChange")
      .Handler<&D::textSolidHexChange>(u"textSolidHexChange")
      .Handler<&D::gradQuadChange>(u"gradQuadChange")
      .Handler<&D::textGradRChange>(u"textGradRChange")
      .Handler<&D::textGradHexChange>(u"textGradHexChange")
      .Handler<&D::gradEditorChange>(u"gradEditorChange")
      .Handler<&D::gradKindChange>(u"gradKindChange")
      .Handler<&D::gradAngleChange>(u"gradAngleChange")
      .Handler<&D::tileModeListChange>(u"tileModeListChange")
      .Handler<&D::btnSelectBitmapClick>(u"btnSelectBitmapClick")
      .Handler<&D::resListChange>(u"resListChange")
      .Handler<&D::btnMakeResClick>(u"btnMakeResClick")
      .Handler<&D::btnOKClick>(u"btnOKClick")
      .Handler<&D::btnCancelClick>(u"btnCancelClick");
  using B = TvgBrushDialog;
  r.Class<B, TComponent>(u"TvgBrushDialog")
      .Prop(u"ShowStyles", &B::GetShowStyles, &B::SetShowStyles)
      .Prop(u"ShowBrushList", &B::GetShowBrushList, &B::SetShowBrushList)
      .Default(true)
      .Prop(u"ShowMakeResource", &B::GetShowMakeResource, &B::SetShowMakeResource)
      .Default(false)
      .Prop(u"TxtTitle", &B::GetTxtTitle, &B::SetTxtTitle)
      .Prop(u"TxtNone", &B::GetTxtNone, &B::SetTxtNone)
      .Prop(u"TxtSolid", &B::GetTxtSolid, &B::SetTxtSolid)
      .Prop(u"TxtGradient", &B::GetTxtGradient, &B::SetTxtGradient)
      .Prop(u"TxtResource", &B::GetTxtResource, &B::SetTxtResource)
      .Prop(u"TxtMakeResource", &B::GetTxtMakeResource, &B::SetTxtMakeResource)
      .Prop(u"TxtOk", &B::GetTxtOk, &B::SetTxtOk)
      .Prop(u"TxtCancel", &B::GetTxtCancel, &B::SetTxtCancel)
      .Prop(u"DialogWidth", &B::GetDialogWidth, &B::SetDialogWidth)
      .Prop(u"DialogHeight", &B::GetDialogHeight, &B::SetDialogHeight)
      .Prop(u"DialogLeft", &B::GetDialogLeft, &B::SetDialogLeft)
      .Default(0)
      .Prop(u"DialogTop", &B::GetDialogTop, &B::SetDialogTop)
      .Default(0);
  RegisterClasses<TvgBrushDesign, TvgBrushDialog>();
  r.RegisterVGObject(u"Design", r.Of<TvgBrushDialog>());
}

}  // namespace scene
