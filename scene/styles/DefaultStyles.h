#pragma once

#include "scene/core/TvgObject.h"

namespace scene {

// The built-in style sheet, linked into the program as the resource
// "DEFAULTVGSTYLE" (a binary component stream). Controls fall back on it when
// their scene's own sheet has no style for them.

// The sheet's root; nullptr until loaded, or when the program carries none.
TvgObject* DefaultStyles();
// Reads the sheet from the program's resources; only the first call reads.
void LoadDefaultStyles();
// Frees the sheet (toolkit shutdown); it is not read again.
void FreeDefaultStyles();

}  // namespace scene
