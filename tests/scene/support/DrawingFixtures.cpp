/*
 * Registers the toolkit, the drawing classes and the two test holder classes exactly once. It also
 * writes a root component to a binary stream and then either converts that stream to text or reads
 * it back as a new object with no owner. Both helpers rewind the binary stream before reading it.
 */
#include "tests/scene/support/DrawingFixtures.h"

#include <mutex>

#include "scene/core/ClassRegistry.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/core/ObjectText.h"
#include "scene/core/TWriter.h"
#include "scene/drawing/DrawingClasses.h"
#include "scene/toolkit/Toolkit.h"

namespace testing_support {

using namespace scene;

void RegisterDrawingFixtures() {
  // call_once lets every test call this freely; the registration block runs a single time, even if
  // calls come from several threads.
  static std::once_flag registered;
  std::call_once(registered, [] {
    StartToolkit();
    RegisterDrawingClasses();
    // Fill, Font and Picture are registered as properties so the writer streams them; their
    // setters copy into the holder's own objects through Assign.
    Classes()
        .Class<TDrawingHolder, TvgObject>(u"TDrawingHolder")
        .Prop(u"Fill", &TDrawingHolder::GetFill, &TDrawingHolder::SetFill)
        .Prop(u"Font", &TDrawingHolder::GetFont, &TDrawingHolder::SetFont)
        .Prop(u"Picture", &TDrawingHolder::GetPicture, &TDrawingHolder::SetPicture);
    Classes().Class<TBrushResourceHolder, TvgObject>(u"TBrushResourceHolder");
    RegisterClasses<TDrawingHolder, TBrushResourceHolder>();
  });
}

std::string StreamText(TComponent* root) {
  platform::TMemoryStream binary;
  {
    TWriter writer(binary);
    writer.WriteRootComponent(root);
  }
  // The writer leaves the position at the end, so the stream is rewound before it is converted.
  binary.SetPosition(0);
  platform::TMemoryStream text;
  ObjectBinaryToText(binary, text);
  return std::string(text.Bytes().begin(), text.Bytes().end());
}

std::unique_ptr<TvgObject> StreamCopy(TComponent* root) {
  platform::TMemoryStream binary;
  {
    TWriter writer(binary);
    writer.WriteRootComponent(root);
  }
  binary.SetPosition(0);
  // The copy is created without an owner, so the returned unique_ptr is its only owner.
  return std::unique_ptr<TvgObject>(CreateObjectFromBinStream(nullptr, binary));
}

}  // namespace testing_support
