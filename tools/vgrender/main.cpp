// vgrender: the picture of a scene (see VgRenderCommand.h).
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/ProgramOutput.h"
#include "scene/toolkit/Toolkit.h"
#include "tools/vgrender/VgRenderCommand.h"

namespace {

// The toolkit scope lasts through the whole run. The arguments after the program name go to Run,
// and err is written to stderr before Run's code is returned.
int Main(int argc, char** argv) {
  const scene::TToolkitScope toolkit;
  std::string err;
  const int code = vgrender::Run(std::vector<std::string>(argv + 1, argv + argc), err);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunToolMain("vgrender", 1, [&] { return Main(argc, argv); });
}
