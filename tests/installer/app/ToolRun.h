#pragma once

// Runs a command-line tool of the project on a test prefix and collects what it prints.

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/TestPrefix.h"

namespace installer::testing {

struct ToolRun {
  std::string output;
  int exitCode { -1 };
};

// `arguments` are already quoted for the shell; `shellPrefix` runs before the tool
// in the same shell (limits, say). Standard error is kept apart unless merged.
inline ToolRun RunTool(const std::string& tool, const testing_support::TestPrefix& prefix, const std::string& arguments,
                       const std::string& shellPrefix = "", bool mergeErrors = false) {
  const std::string command = shellPrefix + " WINEPREFIX='" + prefix.Root().string() +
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

}  // namespace installer::testing
