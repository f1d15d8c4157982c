#pragma once

#include <string>
#include <vector>

namespace vgrender {

// vgrender SCENE OUT.png --size WxH [--at MS]
//
// Loads a scene tree from a text or binary component stream (any root class:
// a scene window, a scene object, or a component that holds a scene window),
// shows it in a headless scene window of the given size, lets the virtual
// clock run to MS milliseconds (default 0) so that animations and timers have
// run, paints, and writes the window's pixels to OUT.png. Returns the exit
// code: 0, 1 with a message in err for bad input, or 2 with the reason and
// the usage in err for a bad command line.
int Run(const std::vector<std::string>& args, std::string& err);

}  // namespace vgrender
