#pragma once

namespace scene {

// Registers every class of the toolkit with the class registry, unit by unit
// in start-up order. Safe to call more than once.
void StartToolkit();
// The toolkit's end: frees what it made for the process since it started, the
// newest first: the default style sheet, then the animation clock. Programs
// call it before they return, while everything those objects touch is alive.
void StopToolkit();

// Starts the toolkit and ends it with the scope: a program's main holds one.
class TToolkitScope {
 public:
  TToolkitScope() { StartToolkit(); }
  ~TToolkitScope() { StopToolkit(); }
  TToolkitScope(const TToolkitScope&) = delete;
  TToolkitScope& operator=(const TToolkitScope&) = delete;
};

}  // namespace scene
