#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "scene/core/TWeakRef.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/forms/TForm.h"

namespace scene {

// The brush design's tabs, in the order of the brush styles they stand for.
inline constexpr const char16_t* kBrushStyleTabs[] = { u"tabNone", u"tabSolid", u"tabGradient", u"tabBitmap",
                                                       u"tabRes" };

class IvgScene;
class TvgBrushObject;
class TvgLabel;
class TvgListBoxItem;

// Edits a picture for a bitmap brush; true when the user confirmed. Tests
// set their own; without one "Select..." opens the bitmap editor.
using TvgBitmapEditorHook = std::function<bool(TvgBitmap& bitmap)>;
void SetBrushBitmapEditor(TvgBitmapEditorHook editor);

// The brush designer (layout TVGBRUSHDESIGN): a brush's kind and its solid
// colour, gradient, bitmap or link to a named brush resource, one page each,
// and a list of a component's brush properties to choose from. It keeps
// references only: the edited brush and component must outlive it, or the
// component must be freed (the window then forgets both).
class TvgBrushDesign : public TForm {
 public:
  explicit TvgBrushDesign(TComponent* owner);
  ~TvgBrushDesign() override;

  TvgBrush* GetBrush() const { return m_brush; }
  void SetBrush(TvgBrush* brush);
  TPersistent* GetComp() const;
  using TNamedBrushes = std::vector<std::pair<UnicodeString, TvgBrush*>>;
  // Lists the component's brush properties and edits the first.
  void SetComp(TPersistent* comp);
  // The same with brushes the caller gives under the property names (copies
  // that a dialog applies on OK).
  void SetComp(TPersistent* comp, const TNamedBrushes& brushes);
  UnicodeString UniqueName(const UnicodeString& base);
  void rebuilResList();

  // ---- handlers named in the layout ----
  void FormCreate(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void brushListChange(TObject* sender);
  void brushTabControlChange(TObject* sender);
  void solidQuadChange(TObject* sender);
  void textSolidRChange(TObject* sender);
  void textSolidHexChange(TObject* sender);
  void gradQuadChange(TObject* sender);
  void textGradRChange(TObject* sender);
  void textGradHexChange(TObject* sender);
  void gradEditorChange(TObject* sender);
  void gradKindChange(TObject* sender);
  void gradAngleChange(TObject* sender);
  void tileModeListChange(TObject* sender);
  void btnSelectBitmapClick(TObject* sender);
  void resListChange(TObject* sender);
  void btnMakeResClick(TObject* sender);
  void btnOKClick(TObject* sender);
  void btnCancelClick(TObject* sender);

  // Whether edits are reported to the designer as changes of the edited form
  // (a dialog editing copies reports once, on OK).
  void SetReportsEdits(bool value) { m_reportsEdits = value; }
  // Selects the tab of a brush style without raising the tab control's change.
  void SelectTabQuietly(int tabIndex);
  void Notification(TComponent* component, TOperation operation) override;

 private:
  struct TListedBrush {
    TWeakRef<TvgListBoxItem> item;
    TvgBrush* brush { nullptr };
  };
  struct TListedResource {
    TWeakRef<TvgListBoxItem> item;
    TWeakRef<TvgBrushObject> holder;
  };

  template <class T>
  T& Part(std::u16string_view name) const;
  void ClearBrushList();
  void AddBrushItem(const UnicodeString& name, TvgBrush* brush);
  // The name of a row of the brush or resource list.
  TvgLabel* MakeListLabel(const UnicodeString& text);
  void ShowSolidColor(TvgColor color);
  void ShowGradientAngle();
  // After an edit: the component shows it and the designer of its form hears of it.
  void Edited();
  void ShowGradientStop();
  // The gradient editor's current stop; nullptr when the gradient has none.
  TvgGradientPoint* CurrentStop() const;
  IvgScene* Scene() const;
  // Whether the holder's brush is, or leads through resource links to, the edited brush.
  bool LinksBack(TvgBrushObject& holder) const;

  TvgBrush* m_brush { nullptr };
  TPersistent* m_comp { nullptr };
  // The component as a component, told of its destruction through Notification.
  TComponent* m_compAsComponent { nullptr };
  std::vector<TListedBrush> m_brushes;
  std::vector<TListedResource> m_resources;
  // Set while the window itself moves its controls, so their changes edit nothing.
  bool m_quiet { false };
  bool m_reportsEdits { true };
  // How much the window has grown to make room for the brush list.
  int m_listGrowth { 0 };
};

// The published brush properties of comp's class, in the class's order.
TvgBrushDesign::TNamedBrushes BrushPropertiesOf(TPersistent* comp);

// The single non-modal brush designer: a brush of Owner (Obj a TvgBrush), the
// brushes of a scene object (Obj a TvgObject), or nothing (Obj nullptr).
void SelectInDesign(TPersistent* obj, TPersistent* owner);
// The designer SelectInDesign shows, or nullptr when none is open.
TvgBrushDesign* BrushDesignWindow();

}  // namespace scene
