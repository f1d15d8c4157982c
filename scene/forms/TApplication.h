#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/WindowTypes.h"
#include "scene/core/TWeakRef.h"

namespace scene {

class TClassInfo;
class TForm;

// The application object: the one GUI thread's message loop over a window
// system, the main form, the modal windows and the report of exceptions that
// escape event handlers. While it lives, the toolkit's waits run its loop and
// its timers run on the loop's clock.
class TApplication {
 public:
  using TExceptionHandler = std::function<void(const std::exception& error)>;

  explicit TApplication(platform::WindowSystem& system);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  platform::WindowSystem& System() const { return m_system; }
  const platform::UnicodeString& GetTitle() const { return m_title; }
  void SetTitle(const platform::UnicodeString& title) { m_title = title; }
  // The icon of every form's window, the ones made already and those to come.
  const platform::WindowIcon& GetIcon() const { return m_icon; }
  void SetIcon(const platform::WindowIcon& icon);
  // The first form shown on the task bar; closing it ends the loop.
  TForm* GetMainForm() const { return m_mainForm.Get(); }
  void SetMainForm(TForm* form);

  // Handles messages until Terminate. An exception that leaves a handler is
  // reported through ShowException and the loop goes on.
  void Run();
  // One turn: waits for something, handles it. False when nothing can happen any more.
  bool HandleMessage();
  // Handles what is pending without waiting (long steps call it between pieces of work).
  void ProcessMessages();
  void Terminate();
  bool Terminated() const { return m_system.Terminated(); }

  void SetOnException(TExceptionHandler handler) { m_onException = std::move(handler); }
  void ShowException(const std::exception& error);
  // Runs after every ProcessMessages, so that a driver can act while a long step works.
  void SetOnBusy(std::function<void()> onBusy) { m_onBusy = std::move(onBusy); }

  // Modal windows: the innermost one, and the forms it blocks.
  void BeginModal(TForm& form);
  void EndModal(TForm& form);
  TForm* ModalForm() const;
  bool InModal() const { return !m_modalStack.empty(); }
  // Asked before a form runs modally: false refuses the form, whose
  // ShowModal then returns mrCancel at once without showing it (a scripted
  // run has no one to answer a modal window).
  using TModalQuery = std::function<bool(TForm& form)>;
  void SetOnModalQuery(TModalQuery query) { m_onModalQuery = std::move(query); }
  bool MayRunModal(TForm& form) const { return !Stopping() && (!m_onModalQuery || m_onModalQuery(form)); }
  // The run's stop, asked at every turn of a modal loop: once it says the
  // run stops, open modal windows end as cancelled and no new one opens, since
  // no one may be left to answer them (a stop signal, a display gone).
  void SetStopQuery(std::function<bool()> query) { m_stopQuery = std::move(query); }
  bool Stopping() const { return m_stopQuery && m_stopQuery(); }
  // A new form of a registered form class, owned by no one, read from a
  // layout. Throws what the class registry and the reader throw, and
  // platform::EConvertError for a class that is no form.
  TForm* CreateForm(const TClassInfo& formClass, std::span<const uint8_t> layout);
  void AddForm(TForm& form);
  void RemoveForm(TForm& form);
  const std::vector<TForm*>& Forms() const { return m_forms; }

 private:
  void GateInput();
  template <class F>
  void Guarded(F&& step);

  platform::WindowSystem& m_system;
  // Timers and animations of the toolkit run on the loop's clock.
  platform::ScopedWindowSystem m_timers { m_system };
  platform::UnicodeString m_title;
  platform::WindowIcon m_icon;
  TWeakRef<TForm> m_mainForm;
  std::vector<TForm*> m_forms;
  std::vector<TForm*> m_modalStack;
  TExceptionHandler m_onException;
  std::function<void()> m_onBusy;
  TModalQuery m_onModalQuery;
  std::function<bool()> m_stopQuery;
  bool m_inBusy { false };
};

// The one application object, or nullptr before it is made.
TApplication* Application();

}  // namespace scene
