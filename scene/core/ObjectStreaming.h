#pragma once

#include <unordered_map>

#include "platform/base/Streams.h"
#include "platform/base/StringList.h"
#include "scene/core/TWeakRef.h"
#include "scene/core/TvgObject.h"

namespace scene {

// Makes copies as TvgObject::Clone does: straight from the source's objects,
// or, for a source only the stream can copy, writing it out once for as long
// as it lives: for a pass that copies the same objects many times over (a
// frame's styles) and changes none of them meanwhile. A source destroyed
// since is looked at anew, should another object take its place.
class TvgObjectCopier {
 public:
  TvgObject* Clone(TvgObject& source, TComponent* owner);

 private:
  struct Written {
    TWeakRef<TvgObject> source;
    std::vector<uint8_t> bytes;  // written once a direct copy is found not to do
    bool direct { true };
  };
  std::unordered_map<const TvgObject*, Written> m_written;
};

// What TvgObject::Clone gives, always made by writing source to a binary
// component stream and reading it back into a new object.
TvgObject* CloneThroughStream(TvgObject& source, TComponent* owner);

// A new object of the class that the binary stream names, owned by owner and
// read from the stream (names below it cleared, unreadable values skipped).
// nullptr on any error; nothing is left behind.
TvgObject* CreateObjectFromBinStream(TComponent* owner, platform::TStream& stream);
// The same from the text form. With an owner, the root is read from its own
// lines and each first-level child is created from its text in turn.
TvgObject* CreateObjectFromStream(TComponent* owner, platform::TStream& stream);
// Reads the text form into object; returns it, or nullptr on any error.
TvgObject* LoadObjectFromStream(TvgObject* object, platform::TStream& stream);
// Splits a text form into the root's own lines and one text per first-level
// child object. Returns what was split before an error.
void SplitObjectsInStream(platform::TStream& stream, platform::TStringList& rootText,
                          std::vector<platform::TStringList>& childTexts);

// Names the designer gives new objects (installed by the design mode).
using TUniqueNameProvider = std::function<UnicodeString(TComponent* owner, TComponent* object)>;
void SetDesignerNameProvider(TUniqueNameProvider provider);

}  // namespace scene
