/*
 * Each callback builds a line with the event name, the point as x,y and the held modifiers and
 * buttons in brackets, then passes it to Record, which runs the optional onEvent hook after
 * storing it. Paint rectangles, committed input method text and the last drop are kept alongside.
 * acceptDrops decides what drag over and drop return. Take returns the lines heard so far and
 * empties the list, so a test compares only what happened since its previous Take.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/window/WindowListener.h"

// Writes each event it hears as one short line, so a test compares what a
// window told its owner with the lines it expects.
class RecordingListener : public platform::WindowListener {
 public:
  std::vector<std::string> events;
  std::vector<std::vector<platform::IntRect>> paints;
  std::u16string committed;  // the text the input method finished, all of it
  bool acceptDrops { false };
  platform::DropData lastDrop;
  // Runs inside the handler, after the event was written down.
  std::function<void(const std::string& event)> onEvent;

  std::vector<std::string> Take() { return std::exchange(events, {}); }

  void WindowPaint(std::span<const platform::IntRect> rects) override {
    paints.emplace_back(rects.begin(), rects.end());
    Record("paint " + std::to_string(rects.size()));
  }
  void WindowMouseDown(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override {
    Record("down " + Button(button) + " " + Point(x, y) + Shift(shift));
  }
  void WindowMouseMove(platform::TShiftState shift, int x, int y) override {
    Record("move " + Point(x, y) + Shift(shift));
  }
  void WindowMouseUp(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override {
    Record("up " + Button(button) + " " + Point(x, y) + Shift(shift));
  }
  void WindowMouseWheel(platform::TShiftState shift, int delta, platform::IntPoint screen) override {
    // The wheel line shows the screen point it is given, not a client point.
    Record("wheel " + std::to_string(delta) + " " + Point(screen.x, screen.y) + Shift(shift));
  }
  void WindowMouseLeave() override { Record("leave"); }
  void WindowCaptureLost() override { Record("capture lost"); }
  void WindowOutsidePress() override { Record("outside press"); }
  void WindowKeyDown(uint16_t key, platform::TShiftState shift) override {
    Record("key down " + std::to_string(key) + Shift(shift));
  }
  void WindowKeyUp(uint16_t key, platform::TShiftState shift) override {
    Record("key up " + std::to_string(key) + Shift(shift));
  }
  void WindowChar(char16_t character, platform::TShiftState shift) override {
    Record("char " + std::to_string(int(character)) + Shift(shift));
  }
  void WindowImeCommit(std::u16string_view text) override {
    Record("ime " + std::to_string(text.size()));
    committed += text;
  }
  void WindowFocusChanged(bool focused) override { Record(focused ? "focus in" : "focus out"); }
  void WindowShowChanged(bool shown) override { Record(shown ? "shown" : "hidden"); }
  void WindowResized(int width, int height) override { Record("resized " + Point(width, height)); }
  void WindowMoved(int left, int top) override { Record("moved " + Point(left, top)); }
  void WindowCloseQuery() override { Record("close query"); }
  void WindowPosted(uint32_t message, intptr_t param) override {
    Record("posted " + std::to_string(message) + " " + std::to_string(param));
  }
  bool WindowDragOver(const platform::DropData& data, int x, int y) override {
    Record("drag over " + Point(x, y) + " files " + std::to_string(data.files.size()));
    return acceptDrops;
  }
  void WindowDragLeave() override { Record("drag leave"); }
  bool WindowDrop(const platform::DropData& data, int x, int y) override {
    lastDrop = data;
    Record("drop " + Point(x, y) + " files " + std::to_string(data.files.size()));
    // A drop is recorded and stored even when acceptDrops refuses it.
    return acceptDrops;
  }

 private:
  // The line is stored before the hook runs, so a hook that runs a nested loop or deletes the
  // window finds its own event already in events.
  void Record(std::string event) {
    events.push_back(event);
    if (onEvent) onEvent(event);
  }
  static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  static std::string Button(platform::TMouseButton button) {
    // Any button other than left or right prints as M.
    return button == platform::mbLeft ? "L" : button == platform::mbRight ? "R" : "M";
  }
  // names is indexed by the item value, so its order must match the items from ssShift to
  // ssDouble. For example, Ctrl with Left held gives " [Ctrl Left]", and nothing held gives an
  // empty string.
  static std::string Shift(platform::TShiftState shift) {
    std::string text;
    const char* names[] = { "Shift", "Alt", "Ctrl", "Left", "Right", "Middle", "Double" };
    for (int item = platform::ssShift; item <= platform::ssDouble; ++item) {
      if (shift.Contains(platform::TShiftStateItem(item))) text += std::string(text.empty() ? " [" : " ") + names[item];
    }
    return text.empty() ? text : text + "]";
  }
};
