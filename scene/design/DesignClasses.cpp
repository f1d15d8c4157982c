/*
 * Registers the design tools' classes once, behind a std::call_once guard, so repeated calls do
 * nothing. The toolkit's dialog forms are declared with their named handlers; then the bitmap
 * editor, the path data designer, the brush classes and the inspector add their own. The inspector
 * is also offered under the "Design" category.
 */
#include "scene/design/DesignClasses.h"

#include <mutex>

#include "scene/core/ClassRegistry.h"
#include "scene/design/DesignDialogs.h"
#include "scene/design/TvgBitmapEditor.h"
#include "scene/design/TvgBrushDialog.h"
#include "scene/design/TvgColorDialogForm.h"
#include "scene/design/TvgFileDialogForm.h"
#include "scene/design/TvgFontDialogForm.h"
#include "scene/design/TvgInspector.h"
#include "scene/design/TvgPathDataDesigner.h"
#include "scene/design/TvgTextInputForm.h"

namespace scene {

namespace {

// The toolkit's own dialogs, whose layouts the build compiles.
void RegisterDialogForms(TClassRegistry& r) {
  using F = TvgFileDialogForm;
  // Class registers F as a TForm descendant under this text, and each Handler ties a member
  // function to a name. The texts must match the names the form's layout uses to bind its events.
  r.Class<F, TForm>(u"TvgFileDialogForm")
      .Handler<&F::btnOKClick>(u"btnOKClick")
      .Handler<&F::btnUpClick>(u"btnUpClick")
      .Handler<&F::fileListChange>(u"fileListChange")
      .Handler<&F::filterBoxChange>(u"filterBoxChange");
  using N = TvgFontDialogForm;
  r.Class<N, TForm>(u"TvgFontDialogForm")
      .Handler<&N::familyListChange>(u"familyListChange")
      .Handler<&N::sizeBoxChange>(u"sizeBoxChange")
      .Handler<&N::sizeBoxKeyDown>(u"sizeBoxKeyDown")
      .Handler<&N::styleBoxChange>(u"styleBoxChange");
  using C = TvgColorDialogForm;
  r.Class<C, TForm>(u"TvgColorDialogForm")
      .Handler<&C::colorQuadChange>(u"colorQuadChange")
      .Handler<&C::hexBoxChange>(u"hexBoxChange");
  // The text input form is registered without handlers.
  r.Class<TvgTextInputForm, TForm>(u"TvgTextInputForm");
  RegisterClasses<TvgFileDialogForm, TvgFontDialogForm, TvgColorDialogForm, TvgTextInputForm>();
}

}  // namespace

void RegisterDesignClasses() {
  // call_once runs the body only once, even under concurrent calls; if the body throws, the flag
  // stays unset and a later call runs it again.
  static std::once_flag once;
  std::call_once(once, [] {
    // Each design unit adds its registration here.
    DeclareBitmapEditor();
    DeclarePathDataDesigner();
    RegisterDialogForms(Classes());
    DeclareBrushDesignClasses();
    // The property inspector.
    DeclareInspectorClass(Classes());
    RegisterVGObjects<TvgInspector>(u"Design");
  });
}

}  // namespace scene
