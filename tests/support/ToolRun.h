#pragma once

// Runs a command-line tool of the project on a test prefix and collects what it prints.

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/TestPrefix.h"

namespace testing_support {

struct ToolRun {
  std::string output;
  int exitCode { -1 };
};

// `arguments` are already quoted for the shell; `shellPrefix` comes before the
// tool's command in the same shell: variables, or a command that runs the rest.
// Standard error is dropped unless merged.
inline ToolRun RunTool(const std::string& tool, const TestPrefix& prefix, const std::string& arguments,
                       const std::string& shellPrefix = "", bool mergeErrors = false) {
  const std::string command = shellPrefix + " env WINEPREFIX='" + prefix.Root().string() +
                              "' LANG=en_GB.UTF-8 LC_ALL= LC_MESSAGES= '" + tool + "' " + arguments +
                              (mergeErrors ? " 2>&1" : " 2>/dev/null");
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, count);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace testing_support
