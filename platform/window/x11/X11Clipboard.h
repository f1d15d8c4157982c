#pragma once

// Part of the X11 back end: included by its sources only (Xlib macros).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/Clipboard.h"
#include "platform/window/x11/X11Display.h"

namespace platform {

// The CLIPBOARD selection of one X display. While it owns the selection it
// offers its text as TARGETS, UTF8_STRING and STRING, in pieces (INCR) when
// the text is larger than one request may carry. Reading asks the owner for
// UTF8_STRING, else STRING, and waits for the answer on the connection while
// still answering requests for its own text, so a paste of text this process
// copied goes through the server like any other. Whether it offers text is
// asked by TARGETS, with a short wait. Other targets (a picture
// as "image/png") are read the same way; it offers only text itself. Text
// leaves with its lines ended by LF alone, as programs on X expect; text
// that comes in keeps its breaks, LF or CR LF, for the reader to take.
class X11Clipboard final : public Clipboard {
 public:
  explicit X11Clipboard(X11Shared& shared);
  ~X11Clipboard() override;

  UnicodeString GetText() override;
  bool SetText(std::u16string_view text) override;
  // Asks the owner for the target named by the media type.
  std::optional<std::string> GetData(std::string_view mediaType) override;
  bool OffersText() override;

  // Handles an event of the selection traffic; false for any other event.
  bool Handle(const XEvent& event);

 private:
  enum class ReadResult : uint8_t { Received, Refused, TimedOut };
  struct Incoming {
    bool waiting { false };
    bool incremental { false };
    // Asked for TARGETS: the answer is a list of atoms.
    bool atoms { false };
    std::vector<Atom> targets;
    bool succeeded { false };
    std::string bytes;
  };
  // A large answer still being handed to a requestor piece by piece.
  struct Outgoing {
    ::Window requestor { 0 };
    Atom property { 0 };
    Atom type { 0 };
    std::string bytes;
    size_t sent { 0 };
    int64_t lastStepMs { 0 };
  };

  ReadResult Read(Atom target, std::string& bytes);
  ReadResult ReadTargets(std::vector<Atom>& targets);
  // Asks the owner for a target and waits for the whole answer.
  ReadResult Await(Atom target, bool atoms, int64_t timeoutMs);
  void Ask(Atom target, bool atoms);
  bool IsOurs(const XEvent& event) const;
  void WaitForAnswer(int64_t timeoutMs);
  bool TakeAtoms(std::vector<Atom>& atoms);
  void Receive(const XSelectionEvent& event);
  void ReceivePiece();
  std::optional<std::string> TakeProperty();
  void Answer(const XSelectionRequestEvent& request);
  bool Offer(::Window requestor, Atom property, Atom target);
  void Put(::Window requestor, Atom property, Atom type, std::string bytes);
  void SendNextPiece(const XPropertyEvent& event);
  void Release(const XSelectionClearEvent& event);
  Time ServerTime();

  Display* m_display;
  ::Window m_window { 0 };
  Atom m_clipboard;
  Atom m_targets;
  Atom m_utf8;
  Atom m_text;
  Atom m_incr;
  Atom m_property;
  Atom m_stamp;
  // Pieces larger than this go out incrementally.
  size_t m_chunkSize { 0 };
  bool m_owning { false };
  Time m_ownedSince { 0 };
  std::string m_ownedUtf8;
  Incoming m_incoming;
  std::vector<Outgoing> m_outgoing;
};

}  // namespace platform
