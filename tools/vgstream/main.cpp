// vgstream: converts and checks component streams (see VgStreamCommand.h).
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/ProgramOutput.h"
#include "scene/toolkit/Toolkit.h"
#include "tools/vgstream/VgStreamCommand.h"

namespace {

// Messages reach stderr first, and the standard output of out is then written and finished. The
// exit code is the code that WriteAndFinishStandardOutput returns.
int Main(int argc, char** argv) {
  const scene::TToolkitScope toolkit;
  std::string out, err;
  const int code = vgstream::Run(std::vector<std::string>(argv + 1, argv + argc), out, err);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return platform::WriteAndFinishStandardOutput("vgstream", out, code);
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunToolMain("vgstream", 1, [&] { return Main(argc, argv); });
}
