// dbinstall-forms: the stream tool (text, binary, check) with the installer's
// window classes and handlers declared, so that the build checks the
// installer's layouts strictly.
#include <cstdio>
#include <string>
#include <vector>

#include "installer/wizard/WizardClasses.h"
#include "platform/base/ProgramOutput.h"
#include "scene/toolkit/Toolkit.h"
#include "tools/vgstream/VgStreamCommand.h"

namespace {

int Main(int argc, char** argv) {
  const scene::TToolkitScope toolkit;
  installer::RegisterInstallerForms();
  std::string out, err;
  const int code = vgstream::Run(std::vector<std::string>(argv + 1, argv + argc), out, err, "dbinstall-forms");
  std::fwrite(err.data(), 1, err.size(), stderr);
  return platform::WriteAndFinishStandardOutput("dbinstall-forms", out, code);
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunToolMain("dbinstall-forms", 1, [&] { return Main(argc, argv); });
}
