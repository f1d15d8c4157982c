#pragma once

#include <functional>
#include <memory>

#include "scene/controls/TvgCustomButton.h"
#include "scene/core/Colors.h"
#include "scene/core/TEvent.h"
#include "scene/core/TWeakRef.h"

namespace scene {

class TvgShape;

// A dialog in which the user picks a colour: the platform's standard colour
// dialog, or the toolkit's brush dialog restricted to solid colours.
class IvgColorDialog {
 public:
  virtual ~IvgColorDialog() = default;
  // The dialog as a component for OnDialogShowing handlers; may be nullptr.
  virtual TComponent* GetDialogComponent() = 0;
  // Runs modally, starting from color and placed at screen (for the brush
  // dialog); true with the chosen colour in color when the user confirmed.
  virtual bool Execute(TvgColor& color, TvgPoint screen) = 0;
};

// Makes the standard dialog (standard true) or the brush dialog; nullptr when
// this program offers none.
using TvgColorDialogFactory = std::function<std::unique_ptr<IvgColorDialog>(bool standard)>;
// The dialogs colour buttons open: the toolkit's start-up sets the design
// library's (TvgBrushDialog and the standard colour dialog); tests put fakes.
void SetColorDialogFactory(TvgColorDialogFactory factory);
const TvgColorDialogFactory& GetColorDialogFactory();

using TvgBrushDialogEvent = TEvent<TObject*, TComponent*>;

// Shows Color in its "fill" part; a click lets the user pick another colour
// in a dialog.
class TvgColorButton : public TvgCustomButton {
 public:
  explicit TvgColorButton(TComponent* owner);

  const UnicodeString& GetColor() const { return m_color; }
  // Raises OnChange even for the current colour (outside loading).
  void SetColor(const UnicodeString& value);
  bool GetUseStandardDialog() const { return m_useStandardDialog; }
  void SetUseStandardDialog(bool value) { m_useStandardDialog = value; }
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }
  const TvgBrushDialogEvent& GetOnDialogShowing() const { return m_onDialogShowing; }
  void SetOnDialogShowing(const TvgBrushDialogEvent& value) { m_onDialogShowing = value; }
  const TNotifyEvent& GetOnDialogClosing() const { return m_onDialogClosing; }
  void SetOnDialogClosing(const TNotifyEvent& value) { m_onDialogClosing = value; }

  void Click() override;

 protected:
  void ApplyStyle() override;
  void FreeStyle() override;

 private:
  // Where the brush dialog opens: below the button's left edge on screen, or
  // at the pointer when the button is in no scene.
  TvgPoint DialogPosition();
  void ShowColor();

  UnicodeString m_color { u"#FF000000" };
  bool m_useStandardDialog { false };
  TNotifyEvent m_onChange;
  TvgBrushDialogEvent m_onDialogShowing;
  TNotifyEvent m_onDialogClosing;
  TWeakRef<TvgShape> m_fill;
};

}  // namespace scene
