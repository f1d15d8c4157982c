#pragma once

namespace scene {

class TvgControl;
class TvgCustomScene;

// Copies the control's current style, and those of the controls inside it,
// into the scene's style sheet (made when the scene has none) under their
// default style names, and opens the control's style in the designer. Styles
// the sheet holds already are kept. False when the control has no style to
// copy.
bool EditDefaultStyle(TvgCustomScene& scene, TvgControl& control);

// The same under names of the control's own, which its Resource (and that of
// each inner control without a style of the sheet) is set to.
bool EditCustomStyle(TvgCustomScene& scene, TvgControl& control);

}  // namespace scene
