#pragma once

#include "scene/core/TvgObject.h"

namespace scene {

// The built-in style sheet, linked into the program as the resource
// "DEFAULTVGSTYLE" (a binary component stream). Controls fall back on it when
// their scene's own sheet has no style for them.

// The sheet's root; nullptr until loaded, or when the program carries none.
TvgObject* DefaultStyles();
// Reads the sheet from the program's resources; only the first call after
// the start or the last FreeDefaultStyles reads.
void LoadDefaultStyles();
// Frees the sheet (the toolkit's end); a later need reads it again.
void FreeDefaultStyles();

}  // namespace scene
