#pragma once

#include "platform/window/InputTypes.h"
#include "platform/window/headless/HeadlessWindowSystem.h"

namespace bench {

// What the pointer does over a control; each piece of work is undone by the
// next one of the same kind, so that it can be repeated.
enum class PointerWork { Move, Enter, Leave, Wheel, Click, Drag };

// Where one piece of work happens: over a row, over another row, and outside
// any row; `other` says the pointer is at the other place of its round trip.
struct PointerRound {
  platform::IntPoint row, otherRow, outside;
  bool other { false };

  // Sends the work's events; the caller lets the scene take them.
  void Do(platform::HeadlessWindowSystem& system, PointerWork work) {
    switch (work) {
      case PointerWork::Move:
        system.MoveMouse(otherRow);
        system.MoveMouse(row);
        break;
      case PointerWork::Enter:
      case PointerWork::Leave:
        // Enter is timed from outside, Leave from inside: the other half is untimed.
        system.MoveMouse(other ? row : outside);
        other = !other;
        break;
      case PointerWork::Wheel:
        system.TurnWheel(-120, row);
        system.TurnWheel(120, row);
        break;
      case PointerWork::Click:
        // Each click selects another row than the last.
        system.PressMouse(platform::mbLeft, other ? row : otherRow);
        system.ReleaseMouse(platform::mbLeft, other ? row : otherRow);
        other = !other;
        break;
      case PointerWork::Drag:
        // Pressed on one row, dragged over the other and back.
        system.PressMouse(platform::mbLeft, row);
        system.MoveMouse(otherRow, { platform::ssLeft });
        system.MoveMouse(row, { platform::ssLeft });
        system.ReleaseMouse(platform::mbLeft, row);
        break;
    }
  }
};

}  // namespace bench
