/*
 * Registers the basic control classes once per process. RegisterBasicControlClasses registers the
 * control types first, then the class declarations into the registry from Classes(), then the
 * grouped class registration. DeclareClasses hands that same registry to each control family's
 * declare function. RegisterPalette passes classes as template arguments: RegisterVGObjects takes
 * a group text and RegisterClasses takes none. Both functions follow the same family order, marked
 * by matching comments.
 */
#include "scene/controls/ControlClasses.h"

#include <mutex>

#include "scene/controls/ControlTypes.h"
#include "scene/controls/GlyphButtonClasses.h"
#include "scene/controls/TvgAngleButton.h"
#include "scene/controls/TvgAniIndicator.h"
#include "scene/controls/TvgAnimatedButton.h"
#include "scene/controls/TvgBitmapButton.h"
#include "scene/controls/TvgBitmapStateButton.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgCheckBox.h"
#include "scene/controls/TvgCloseButton.h"
#include "scene/controls/TvgColorBox.h"
#include "scene/controls/TvgColorButton.h"
#include "scene/controls/TvgColorPicker.h"
#include "scene/controls/TvgColorQuad.h"
#include "scene/controls/TvgComboBox.h"
#include "scene/controls/TvgCustomTrack.h"
#include "scene/controls/TvgExpander.h"
#include "scene/controls/TvgGradientEdit.h"
#include "scene/controls/TvgGridLayout.h"
#include "scene/controls/TvgHintWindow.h"
#include "scene/controls/TvgImageControl.h"
#include "scene/controls/TvgLabel.h"
#include "scene/controls/TvgListBox.h"
#include "scene/controls/TvgMemo.h"
#include "scene/controls/TvgMessagePopup.h"
#include "scene/controls/TvgNonVGLayout.h"
#include "scene/controls/TvgNumberBox.h"
#include "scene/controls/TvgPanel.h"
#include "scene/controls/TvgPathButton.h"
#include "scene/controls/TvgPopup.h"
#include "scene/controls/TvgPopupBox.h"
#include "scene/controls/TvgPopupMenu.h"
#include "scene/controls/TvgProgressBar.h"
#include "scene/controls/TvgRadioButton.h"
#include "scene/controls/TvgScaledLayout.h"
#include "scene/controls/TvgScrollBar.h"
#include "scene/controls/TvgScrollBox.h"
#include "scene/controls/TvgSpinBox.h"
#include "scene/controls/TvgSplitLayout.h"
#include "scene/controls/TvgSplitter.h"
#include "scene/controls/TvgTabControl.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/controls/TvgThumb.h"
#include "scene/controls/TvgTreeView.h"
#include "scene/controls/TvgWindow.h"
#include "scene/core/ClassRegistry.h"

namespace scene {

namespace {

// The calls run in this fixed order, and each family function receives the registry by reference.
void DeclareClasses(TClassRegistry& registry) {
  DeclareTextControlClass(registry);
  DeclareLabelClasses(registry);
  DeclarePanelClasses(registry);
  DeclareCustomButtonClass(registry);
  DeclareButtonClasses(registry);
  DeclareCloseButtonClasses(registry);
  DeclareCheckBoxClasses(registry);
  DeclareRadioButtonClasses(registry);
  DeclareProgressBarClass(registry);
  DeclareThumbClass(registry);
  DeclareTrackClasses(registry);
  DeclareScrollBarClasses(registry);
  // Containers: tab control, scroll boxes and layouts, tree view.
  DeclareTabControlClasses(registry);
  DeclareScrollBoxClasses(registry);
  DeclareGridLayoutClasses(registry);
  DeclareScaledLayoutClass(registry);
  DeclareNonVGLayoutClass(registry);
  DeclareTreeViewItemClass(registry);
  DeclareTreeViewClass(registry);
  // Popups, their menus and windows.
  DeclarePopupClasses(registry);
  DeclareMessagePopupClasses(registry);
  DeclarePopupMenuClasses(registry);
  DeclareImageControlClass(registry);
  DeclareBitmapStateButtonClass(registry);
  DeclareWindowClasses(registry);
  // Text entry: text, number and spin boxes.
  DeclareTextBoxClasses(registry);
  DeclareNumberBoxClasses(registry);
  DeclareSpinBoxClasses(registry);
  // Periphery: colour controls, busy indicator and angle dials, glyph and colour buttons.
  DeclareColorControlClasses(registry);
  DeclareIndicatorClasses(registry);
  DeclareGlyphButtonClasses(registry);
  DeclareSplitterClass(registry);
  DeclareExpanderClasses(registry);
  DeclarePopupBoxClasses(registry);
  // Lists.
  DeclareListBoxClasses(registry);
  // Combo boxes.
  DeclareComboBoxClasses(registry);
  // The memo.
  DeclareMemoClasses(registry);
}

// Group texts repeat across calls. "Controls", "HUD", "Buttons", "Boxes" and others are each
// passed several times, because the calls are grouped here by control family and not by group
// text.
void RegisterPalette() {
  // The selection item and thumb go through RegisterClasses, with no group text.
  RegisterClasses<TvgSelectionItem, TvgThumb>();
  RegisterVGObjects<TvgSizeGrip, TvgCloseButton>(u"Windows");
  RegisterVGObjects<TvgCheckBox, TvgPathCheckBox, TvgRadioButton, TvgGroupBox>(u"Boxes");
  RegisterVGObjects<TvgPanel, TvgLabel, TvgValueLabel, TvgProgressBar, TvgTrack, TvgScrollBar, TvgSmallScrollBar,
                    TvgTrackBar>(u"Controls");
  RegisterVGObjects<TvgStatusBar, TvgToolBar>(u"Tool and Status");
  RegisterVGObjects<TvgButton, TvgRoundButton, TvgCircleButton, TvgSpeedButton, TvgCornerButton, TvgPopupButton>(
      u"Buttons");
  // The HUD variants share the "HUD" group text with later calls for the HUD tab, text, list,
  // combo and memo controls.
  RegisterVGObjects<TvgHudPanel, TvgHudButton, TvgHudSpeedButton, TvgHudTrack, TvgHudTrackBar, TvgHudScrollBar,
                    TvgHudLabel, TvgHudCheckBox, TvgHudRadioButton, TvgHudGroupBox, TvgHudCloseButton, TvgHudStatusBar,
                    TvgHudSizeGrip, TvgHudRoundButton, TvgHudCornerButton, TvgHudCircleButton>(u"HUD");
  // Containers: tab control, scroll boxes and layouts, tree view.
  RegisterClasses<TvgScrollContent, TControl>();
  RegisterVGObjects<TvgTabControl, TvgScrollBox, TvgVertScrollBox, TvgFramedScrollBox, TvgFramedVertScrollBox>(
      u"Controls");
  RegisterVGObjects<TvgHudTabControl>(u"HUD");
  RegisterVGObjects<TvgScaledLayout, TvgGridLayout, TvgSplitLayout, TvgNonVGLayout>(u"Layout");
  RegisterVGObjects<TvgTreeView>(u"Trees");
  RegisterVGObjects<TvgTabItem, TvgHudTabItem, TvgTreeViewItem>(u"Items");
  RegisterVGObjects<TvgPopup, TvgMessagePopup>(u"Popup");
  RegisterClasses<TvgPopupMenu, TvgMenuItem>();
  RegisterVGObjects<TvgImageControl>(u"Controls");
  RegisterVGObjects<TvgBitmapStateButton>(u"Buttons");
  RegisterVGObjects<TvgHudWindow>(u"HUD");
  // Text entry: text, number and spin boxes.
  RegisterVGObjects<TvgTextBox, TvgRoundTextBox, TvgNumberBox, TvgSpinBox>(u"Text Edits");
  RegisterVGObjects<TvgHudTextBox, TvgHudNumberBox, TvgHudRoundTextBox, TvgHudSpinBox>(u"HUD");
  // Periphery: colour controls, busy indicator and angle dials, glyph and colour buttons.
  RegisterClasses<TvgExpanderButton>();
  RegisterVGObjects<TvgAniIndicator, TvgExpander, TvgSplitter>(u"Controls");
  RegisterVGObjects<TvgToolButton, TvgToolPathButton>(u"Tool and Status");
  RegisterVGObjects<TvgAnimatedButton, TvgBitmapButton, TvgPathButton, TvgColorButton, TvgAngleButton>(u"Buttons");
  RegisterVGObjects<TvgPopupBox>(u"Boxes");
  RegisterVGObjects<TvgHudAngleButton, TvgHudPopupBox>(u"HUD");
  RegisterVGObjects<TvgColorQuad, TvgColorPicker, TvgGradientEdit, TvgColorBox>(u"Colors");
  // Lists.
  RegisterVGObjects<TvgListBox, TvgStringListBox, TvgHorzListBox>(u"Lists");
  RegisterVGObjects<TvgListBoxItem>(u"Items");
  RegisterVGObjects<TvgHudListBox, TvgHudHorzListBox, TvgHudStringListBox>(u"HUD");
  // Combo boxes.
  RegisterClasses<TvgComboListBox>();
  RegisterVGObjects<TvgComboBox, TvgStringComboBox>(u"Lists");
  RegisterVGObjects<TvgHudComboBox, TvgHudStringComboBox>(u"HUD");
  // The memo.
  RegisterVGObjects<TvgMemo>(u"Text Edits");
  RegisterVGObjects<TvgHudMemo>(u"HUD");
}

}  // namespace

void RegisterBasicControlClasses() {
  // A function-local once_flag makes concurrent first calls wait until one of them has run the
  // lambda, and later calls return at once. If the lambda throws, the flag stays unset and the
  // next call runs it again.
  static std::once_flag registered;
  std::call_once(registered, [] {
    // Control types are registered before any class declaration or grouped registration.
    RegisterControlTypes();
    // DeclareClasses works on the registry that Classes() returns.
    DeclareClasses(Classes());
    RegisterPalette();
  });
}

}  // namespace scene
