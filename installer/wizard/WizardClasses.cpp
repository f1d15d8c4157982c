/*
 * Registers the installer's two form classes with the toolkit's class registry, after starting the
 * toolkit. Each handler is registered under a string spelled like its method, so a name given in a
 * window's layout can be resolved to that member function. The std::call_once guard runs the body
 * once per process: later or concurrent callers wait until the first call has finished, and never
 * start the toolkit or declare the classes a second time.
 */
#include "installer/wizard/WizardClasses.h"

#include <mutex>

#include "installer/wizard/MainDbInstallForm.h"
#include "installer/wizard/MessageForm.h"
#include "scene/core/ClassRegistry.h"
#include "scene/toolkit/Toolkit.h"

namespace installer {

void RegisterInstallerForms() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Started inside the guard and before any declaration, so the registry fetched on the next
    // line is used only after StartToolkit has run.
    scene::StartToolkit();
    scene::TClassRegistry& r = scene::Classes();
    using W = TFormMainDbInstall;
    // Each Handler string must match its method's spelling exactly, including forms such as Mkay
    // and Minimalize, or the name will not resolve to the method.
    r.Class<W, scene::TForm>(u"TFormMainDbInstall")
        .Handler<&W::ButtonMkayClick>(u"ButtonMkayClick")
        .Handler<&W::ButtonExitClick>(u"ButtonExitClick")
        .Handler<&W::ButtonPrevClick>(u"ButtonPrevClick")
        .Handler<&W::FormCloseQuery>(u"FormCloseQuery")
        .Handler<&W::FormActivate>(u"FormActivate")
        .Handler<&W::RadioButtonChoosePathChange>(u"RadioButtonChoosePathChange")
        .Handler<&W::TreeViewPathsClick>(u"TreeViewPathsClick")
        .Handler<&W::TreeViewPathsChangeCheck>(u"TreeViewPathsChangeCheck")
        .Handler<&W::ButtonChoosePathChooseManuallyBrowseClick>(u"ButtonChoosePathChooseManuallyBrowseClick")
        .Handler<&W::TextBoxPathChooseManuallyPathChangeTracking>(u"TextBoxPathChooseManuallyPathChangeTracking")
        .Handler<&W::TimerCheckRunningStuffTimer>(u"TimerCheckRunningStuffTimer")
        .Handler<&W::ImageMainTimerTimer>(u"ImageMainTimerTimer")
        .Handler<&W::TimerDiskSpaceInfoTimer>(u"TimerDiskSpaceInfoTimer")
        .Handler<&W::ImageCloseClick>(u"ImageCloseClick")
        .Handler<&W::ImageMinimalizeClick>(u"ImageMinimalizeClick")
        .Handler<&W::Image1Click>(u"Image1Click")
        .Handler<&W::LogoFinalImageClick>(u"LogoFinalImageClick")
        .Handler<&W::SiteTextClick>(u"SiteTextClick")
        .Handler<&W::Image2Click>(u"Image2Click")
        .Handler<&W::CheckBoxLicenseAcceptChange>(u"CheckBoxLicenseAcceptChange");
    using M = TFormMessage;
    r.Class<M, scene::TForm>(u"TFormMessage")
        .Handler<&M::ButtonYesClick>(u"ButtonYesClick")
        .Handler<&M::ButtonNoClick>(u"ButtonNoClick")
        .Handler<&M::ButtonOkClick>(u"ButtonOkClick");
    // Called only after both classes have been declared with all their handlers.
    scene::RegisterClasses<TFormMainDbInstall, TFormMessage>();
  });
}

}  // namespace installer
