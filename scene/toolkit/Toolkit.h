#pragma once

#include <string>
#include <vector>

namespace scene {

// Registers every class of the toolkit with the class registry, unit by unit
// in start-up order, forms and design tools included, then connects the
// libraries through their hooks. Safe to call more than once; throws
// platform::Exception, naming them, when hooks are missing.
void StartToolkit();
// The toolkit's end: frees what it made for the process since it started, the
// newest first: the default style sheet, then the animation clock. Programs
// call it before they return, while everything those objects touch is alive.
void StopToolkit();

// The hooks through which a library reaches one above it (a brush paints a
// visual object, a scene shows a tooltip, a colour button opens a dialog)
// that are not set; none once the toolkit has started.
std::vector<std::string> MissingToolkitHooks();

// Starts the toolkit and ends it with the scope: a program's main holds one.
class TToolkitScope {
 public:
  TToolkitScope() { StartToolkit(); }
  ~TToolkitScope() { StopToolkit(); }
  TToolkitScope(const TToolkitScope&) = delete;
  TToolkitScope& operator=(const TToolkitScope&) = delete;
};

}  // namespace scene
