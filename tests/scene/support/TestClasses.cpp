/*
 * Gives the test shape two custom-streamed properties and a load hook, and registers every test
 * enum and class with the class registry once per process. DefineProperties adds a byte blob and
 * an integer pair beside the published properties. Loaded counts loads per object and stamps a
 * process-wide order, then runs an optional callback.
 */
#include "tests/scene/support/TestClasses.h"

#include <mutex>

#include "scene/toolkit/Toolkit.h"

namespace scene::testing {

// Shared by all shapes and never reset here. Each Loaded takes the next value, so two shapes
// loaded after it was set to 0 get orders 1 and 2.
int TTestShape::s_loadedCounter = 0;
std::function<void(TTestShape&)> TTestShape::s_onLoaded;

void TTestShape::DefineProperties(TFiler& filer) {
  TvgObject::DefineProperties(filer);
  // Data is written only when the byte vector is non-empty. Its reader replaces m_data with all
  // the bytes the stream gives back.
  filer.DefineBinaryProperty(
      u"Data", [this](platform::TStream& stream) { m_data = stream.ReadBytes(); },
      [this](platform::TStream& stream) { stream.WriteBytes(m_data); }, !m_data.empty());
  // Pair is a two-integer list, stored when either half is non-zero. SetPair(3, 0) writes (3 0),
  // while (0, 0) writes nothing, so a read shape keeps its zero initial values.
  filer.DefineProperty(
      u"Pair",
      [this](TReader& reader) {
        // The reader must take the list in the writer's order, a then b, and it sets both at once
        // through SetPair.
        reader.ReadListBegin();
        const int32_t a = reader.ReadInteger();
        const int32_t b = reader.ReadInteger();
        reader.ReadListEnd();
        SetPair(a, b);
      },
      [this](TWriter& writer) {
        writer.WriteListBegin();
        writer.WriteInteger(m_pairA);
        writer.WriteInteger(m_pairB);
        writer.WriteListEnd();
      },
      m_pairA != 0 || m_pairB != 0);
}

void TTestShape::Loaded() {
  // The base Loaded runs first, then the counts, then the callback, so a callback sees this
  // shape's own m_loadedOrder.
  TvgObject::Loaded();
  ++m_loadedCount;
  m_loadedOrder = ++s_loadedCounter;
  if (s_onLoaded) s_onLoaded(*this);
}

void RegisterTestClasses() {
  static std::once_flag registered;
  // call_once makes every call after the first one do nothing, including concurrent calls.
  std::call_once(registered, [] {
    // The toolkit's own classes are registered before the test ones, which derive from toolkit
    // bases.
    StartToolkit();
    TClassRegistry& r = Classes();
    // The enums are registered first because TTestBrush and TTestShape publish properties of these
    // types. Their names are listed in the enumerators' declaration order.
    r.Enum<TTestAlign>(u"TTestAlign", { u"taNone", u"taTop", u"taClient" });
    r.Enum<TTestCorner>(u"TTestCorner", { u"tcTopLeft", u"tcTopRight", u"tcBottomLeft", u"tcBottomRight" });
    r.Class<TTestBrush, TPersistent>(u"TTestBrush")
        .Prop(u"Color", &TTestBrush::GetColor, &TTestBrush::SetColor)
        .Prop(u"Kind", &TTestBrush::GetKind, &TTestBrush::SetKind)
        .Default(TTestAlign::taNone);
    r.Class<TTestPoint, TCollectionItem>(u"TTestPoint")
        .Prop(u"Offset", &TTestPoint::GetOffset, &TTestPoint::SetOffset)
        .Prop(u"Color", &TTestPoint::GetColor, &TTestPoint::SetColor);
    // Each Default matches the field's initializer in the header (0, u'*', true, taNone, all four
    // corners, 1.0). Opacity's storing is further gated by IsOpacityStored, which returns
    // m_storeOpacity. Area and Points have getters only. Text can also be set by moving a value
    // through TakeText, which TextsTaken counts.
    r.Class<TTestShape, TvgObject>(u"TTestShape")
        .Prop(u"Width", &TTestShape::GetWidth, &TTestShape::SetWidth)
        .Default(0)
        .Prop(u"Area", &TTestShape::GetArea)
        .Prop(u"Big", &TTestShape::GetBig, &TTestShape::SetBig)
        .Prop(u"Mark", &TTestShape::GetMark, &TTestShape::SetMark)
        .Default(u'*')
        .Prop(u"Visible", &TTestShape::GetVisible, &TTestShape::SetVisible)
        .Default(true)
        .Prop(u"Align", &TTestShape::GetAlign, &TTestShape::SetAlign)
        .Default(TTestAlign::taNone)
        .Prop(u"Corners", &TTestShape::GetCorners, &TTestShape::SetCorners)
        .Default(TTestCorners { TTestCorner::tcTopLeft, TTestCorner::tcTopRight, TTestCorner::tcBottomLeft,
                                TTestCorner::tcBottomRight })
        .Prop(u"Opacity", &TTestShape::GetOpacity, &TTestShape::SetOpacity)
        .Default(1.0)
        .Stored(&TTestShape::IsOpacityStored)
        .Prop(u"Rotation", &TTestShape::GetRotation, &TTestShape::SetRotation)
        .Prop(u"Text", &TTestShape::GetText, &TTestShape::SetText)
        .Taking(&TTestShape::TakeText)
        .Prop(u"Fill", &TTestShape::GetFill, &TTestShape::SetFill)
        .Prop(u"Buddy", &TTestShape::GetBuddy, &TTestShape::SetBuddy)
        .Prop(u"Points", &TTestShape::GetPoints)
        .Prop(u"OnClick", &TTestShape::GetOnClick, &TTestShape::SetOnClick);
    r.Class<TTestComponent, TComponent>(u"TTestComponent");
    r.Class<TTestContent, TvgObject>(u"TTestContent");
    r.Class<TTestHost, TvgObject>(u"TTestHost");
    // The form's three methods are registered by name as handlers, and Resized has a different
    // signature from the two click handlers.
    r.Class<TTestForm, TvgObject>(u"TTestForm")
        .Handler<&TTestForm::ButtonClick>(u"ButtonClick")
        .Handler<&TTestForm::OtherClick>(u"OtherClick")
        .Handler<&TTestForm::Resized>(u"Resized");
    RegisterClasses<TTestBrush, TTestShape, TTestComponent, TTestForm, TTestContent, TTestHost>();
  });
}

}  // namespace scene::testing
