// vgdesign-forms: the stream tool (text, binary, check) with the design
// windows' classes and handlers declared, so that the build checks their
// layouts strictly.
#include <cstdio>
#include <string>
#include <vector>

#include "scene/design/DesignClasses.h"
#include "scene/forms/TForm.h"
#include "scene/toolkit/Toolkit.h"
#include "tools/vgstream/VgStreamCommand.h"

int main(int argc, char** argv) {
  const scene::TToolkitScope toolkit;
  scene::RegisterFormClasses();
  scene::RegisterDesignClasses();
  std::string out, err;
  const int code = vgstream::Run(std::vector<std::string>(argv + 1, argv + argc), out, err);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return code;
}
