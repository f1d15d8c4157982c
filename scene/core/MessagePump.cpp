/*
 * Keeps one process-wide pump in a function-local static; ProcessMessages calls it only when one
 * is installed.
 */
#include "scene/core/MessagePump.h"

namespace scene {
namespace {

TProcessMessages& Pump() {
  static TProcessMessages pump;
  return pump;
}

}  // namespace

void SetProcessMessages(TProcessMessages pump) { Pump() = std::move(pump); }

bool ProcessMessages() {
  if (!Pump()) return false;
  Pump()();
  return true;
}

}  // namespace scene
