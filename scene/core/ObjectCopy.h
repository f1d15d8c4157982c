#pragma once

#include "scene/core/TvgObject.h"

namespace scene {

// A copy of source's tree made straight from the built objects: what writing
// source to a component stream and reading it into a new object would give
// (same classes, stored property values, owned objects, collections, custom
// properties and children; names cleared), without the stream. nullptr,
// with nothing left behind, when the tree holds what only the stream can
// carry (bound handlers, references by name, values a stream refuses); the
// caller then takes the stream.
TvgObject* CopyObjectTree(const TvgObject& source, TComponent* owner);

}  // namespace scene
