#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/base/Streams.h"
#include "scene/core/TComponent.h"

namespace scene {

class TReader;

// Reads the component stream file at path, in its text or binary form, into
// root, or into a new component of the stream's root class when root is
// null; prepare sees the reader first, to set its hooks. Bytes after the root
// record are refused, as words after the end of a text are. Returns the root,
// or nullptr with err naming the file and, for the text form, the line of
// the error.
TComponent* ReadComponentFile(const std::filesystem::path& path, TComponent* root, std::string& err,
                              const std::function<void(TReader& reader)>& prepare = {});

}  // namespace scene
