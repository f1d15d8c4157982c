#pragma once

// Internal to the X11 back end (includes Xlib).

#include <optional>
#include <string>
#include <vector>

#include "platform/base/TimerService.h"
#include "platform/window/DropData.h"
#include "platform/window/WindowTypes.h"
#include "platform/window/x11/X11Display.h"

namespace platform {

class X11Window;

// The receiving side of the drag-and-drop protocol for one window: learns
// what another program drags in, fetches the data once per drag through the
// XdndSelection, and answers each position and the drop with what the
// window's listener decided: a link when a target takes the data, else nothing.
class X11DropTarget {
 public:
  explicit X11DropTarget(X11Window& window);
  X11DropTarget(const X11DropTarget&) = delete;
  X11DropTarget& operator=(const X11DropTarget&) = delete;
  ~X11DropTarget();

  // True when the message belonged to the protocol.
  bool HandleClientMessage(const XClientMessageEvent& event);
  void HandleSelectionNotify(const XSelectionEvent& event);
  void HandlePropertyNotify(const XPropertyEvent& event);

 private:
  enum class Fetch { NotStarted, Waiting, Incremental, Done };
  using PropertyValue = X11TextProperty;
  void Enter(const XClientMessageEvent& event);
  void Position(const XClientMessageEvent& event);
  void Leave();
  void Drop(const XClientMessageEvent& event);
  void StartFetch(Time time);
  void FinishFetch(bool succeeded);
  void DeliverPending();
  void SendStatus(::Window source, bool accepted);
  void SendFinished(::Window source, int version, bool accepted);
  void Send(::Window source, Atom type, long l1, long l2, long l3, long l4);
  std::vector<Atom> ReadTypeList(::Window source);
  // Reads and deletes the property the data is delivered in.
  std::optional<PropertyValue> TakeProperty();
  void Reset();

  X11Window& m_window;
  Display* m_display;
  const X11Atoms& m_atoms;
  ::Window m_source { 0 };
  int m_version { 0 };
  Atom m_chosenType { 0 };
  Fetch m_fetch { Fetch::NotStarted };
  std::string m_bytes;
  DropData m_data;
  std::optional<IntPoint> m_pendingPosition;
  IntPoint m_lastPosition;
  bool m_dropPending { false };
  TimerId m_fetchTimeout { 0 };
};

}  // namespace platform
