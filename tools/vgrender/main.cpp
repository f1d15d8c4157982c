// vgrender: the picture of a scene (see VgRenderCommand.h).
#include <cstdio>
#include <string>
#include <vector>

#include "scene/toolkit/Toolkit.h"
#include "tools/vgrender/VgRenderCommand.h"

int main(int argc, char** argv) {
  const scene::TToolkitScope toolkit;
  std::string err;
  const int code = vgrender::Run(std::vector<std::string>(argv + 1, argv + argc), err);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return code;
}
