#pragma once

#include <string_view>

#include "scene/core/TvgObject.h"

namespace scene {

// The built-in style sheet, linked into the program as the resource
// "DEFAULTVGSTYLE" (a binary component stream). Controls fall back on it when
// their scene's own sheet has no style for them.

// The whole sheet's root; nullptr until loaded, or when the program carries
// none or one that cannot be read.
TvgObject* DefaultStyles();
// The object DefaultStyles()->FindResource(name) finds, or nullptr (also
// before LoadDefaultStyles). Until something asks for the whole sheet, only
// the top-level style holding it is read, into a copy of the sheet's root of
// its own.
TvgObject* FindDefaultStyle(std::u16string_view name);
// Reads the sheet from the program's resources; only the first call after
// the start or the last FreeDefaultStyles reads.
void LoadDefaultStyles();
// Frees the sheet (the toolkit's end); a later need reads it again.
void FreeDefaultStyles();

}  // namespace scene
