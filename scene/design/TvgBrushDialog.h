#pragma once

#include <memory>
#include <optional>

#include "scene/core/TComponent.h"
#include "scene/core/TSet.h"
#include "scene/core/TWeakRef.h"
#include "scene/drawing/TvgBrush.h"

namespace scene {

class IvgColorDialog;
class TvgBrushDesign;
class TvgGradient;

using TvgBrushStyles = TSet<TvgBrushStyle>;

// The brush designer as a modal dialog on a copy of Brush: OK writes the
// edits back, Cancel leaves Brush (and a Component's brushes) as they were.
class TvgBrushDialog : public TComponent {
 public:
  explicit TvgBrushDialog(TComponent* owner);
  ~TvgBrushDialog() override;

  TvgBrush* GetBrush() const { return m_brush.get(); }
  void SetBrush(TvgBrush* value) { m_brush->Assign(value); }
  // A component whose brush properties the dialog lists; nullptr for none.
  TPersistent* GetComponent() const;
  void SetComponent(TPersistent* value);

  TvgBrushStyles GetShowStyles() const { return m_showStyles; }
  void SetShowStyles(TvgBrushStyles value) { m_showStyles = value; }
  bool GetShowBrushList() const { return m_showBrushList; }
  void SetShowBrushList(bool value) { m_showBrushList = value; }
  bool GetShowMakeResource() const { return m_showMakeResource; }
  void SetShowMakeResource(bool value) { m_showMakeResource = value; }
  const UnicodeString& GetTxtTitle() const { return m_txtTitle; }
  void SetTxtTitle(const UnicodeString& value) { m_txtTitle = value; }
  const UnicodeString& GetTxtNone() const { return m_txtNone; }
  void SetTxtNone(const UnicodeString& value) { m_txtNone = value; }
  const UnicodeString& GetTxtSolid() const { return m_txtSolid; }
  void SetTxtSolid(const UnicodeString& value) { m_txtSolid = value; }
  const UnicodeString& GetTxtGradient() const { return m_txtGradient; }
  void SetTxtGradient(const UnicodeString& value) { m_txtGradient = value; }
  const UnicodeString& GetTxtResource() const { return m_txtResource; }
  void SetTxtResource(const UnicodeString& value) { m_txtResource = value; }
  const UnicodeString& GetTxtMakeResource() const { return m_txtMakeResource; }
  void SetTxtMakeResource(const UnicodeString& value) { m_txtMakeResource = value; }
  const UnicodeString& GetTxtOk() const { return m_txtOk; }
  void SetTxtOk(const UnicodeString& value) { m_txtOk = value; }
  const UnicodeString& GetTxtCancel() const { return m_txtCancel; }
  void SetTxtCancel(const UnicodeString& value) { m_txtCancel = value; }
  int GetDialogWidth() const { return m_dialogWidth; }
  void SetDialogWidth(int value) { m_dialogWidth = value; }
  int GetDialogHeight() const { return m_dialogHeight; }
  void SetDialogHeight(int value) { m_dialogHeight = value; }
  int GetDialogLeft() const { return m_dialogLeft; }
  void SetDialogLeft(int value) { m_dialogLeft = value; }
  int GetDialogTop() const { return m_dialogTop; }
  void SetDialogTop(int value) { m_dialogTop = value; }

  // Runs the designer modally; true when closed with OK.
  bool Execute();
  // The window of the Execute under way, or nullptr (for tests and handlers).
  TvgBrushDesign* GetWindow() const { return m_window.Get(); }

 private:
  std::unique_ptr<TvgBrush> m_brush { std::make_unique<TvgBrush>(vgBrushSolid, TvgColor(0xFF808080)) };
  TPersistent* m_component { nullptr };
  TWeakRef<TComponent> m_componentRef;
  TvgBrushStyles m_showStyles { vgBrushNone, vgBrushSolid, vgBrushGradient, vgBrushBitmap, vgBrushResource };
  bool m_showBrushList { true };
  bool m_showMakeResource { false };
  UnicodeString m_txtTitle { u"Brush Designer" };
  UnicodeString m_txtNone { u"None" };
  UnicodeString m_txtSolid { u"Solid" };
  UnicodeString m_txtGradient { u"Gradient" };
  UnicodeString m_txtResource { u"Resource" };
  UnicodeString m_txtMakeResource { u"Make a resource" };
  UnicodeString m_txtOk { u"OK" };
  UnicodeString m_txtCancel { u"Cancel" };
  int m_dialogWidth { 330 };
  int m_dialogHeight { 360 };
  int m_dialogLeft { 0 };
  int m_dialogTop { 0 };
  TWeakRef<TvgBrushDesign> m_window;
};

// A dialog on a copy of brush showing the given tabs; on OK brush takes the result.
bool ShowBrushDialog(TvgBrush& brush, TvgBrushStyles styles, bool showList);
// The gradient tab alone on a copy of gradient; on OK gradient takes the result.
bool ShowGradientDialog(TvgGradient& gradient);
// The solid tab alone starting from the colour text; the chosen colour's text
// on OK, nothing after Cancel.
std::optional<UnicodeString> ShowColorDialog(const UnicodeString& color);

// The dialog a colour button opens: the toolkit's standard colour dialog, or
// the brush dialog on the solid tab; the toolkit's start-up hands it to
// colour buttons (SetColorDialogFactory).
std::unique_ptr<IvgColorDialog> MakeColorButtonDialog(bool standard);

void DeclareBrushDesignClasses();

}  // namespace scene
