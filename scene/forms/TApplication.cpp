/*
 * Keeps one global application object that routes the toolkit's message pumping into its own
 * ProcessMessages, runs the loop over the window system, and tracks the live forms and a stack of
 * modal ones. Every loop step runs inside Guarded, so an exception from a handler goes to
 * ShowException instead of ending the loop. Forms add and remove themselves. BeginModal, EndModal
 * and RemoveForm change the modal stack and then call GateInput, so input reaches only the
 * innermost modal form.
 */
#include "scene/forms/TApplication.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/base/Exceptions.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/FlagGuard.h"
#include "scene/core/MessagePump.h"
#include "scene/forms/TForm.h"
#include "scene/visual/TvgScene.h"

namespace scene {

namespace {

TApplication* g_application = nullptr;

}  // namespace

TApplication* Application() { return g_application; }

TApplication::TApplication(platform::WindowSystem& system) : m_system(system) {
  g_application = this;
  // From here on, toolkit code that pumps messages lands in ProcessMessages; the destructor clears
  // the hook before the object goes away.
  SetProcessMessages([this] { ProcessMessages(); });
}

TApplication::~TApplication() {
  SetProcessMessages({});
  g_application = nullptr;
}

void TApplication::SetMainForm(TForm* form) { m_mainForm = form; }

void TApplication::SetIcon(const platform::WindowIcon& icon) {
  m_icon = icon;
  for (TForm* form : m_forms)
    if (TvgScene* scene = form->GetScene(); scene && scene->GetWindow()) scene->GetWindow()->SetIcon(m_icon);
}

template <class F>
void TApplication::Guarded(F&& step) {
  try {
    step();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TApplication::Run() {
  while (!Terminated())
    if (!HandleMessage()) break;
}

bool TApplication::HandleMessage() {
  bool more = true;
  Guarded([&] { more = m_system.HandleMessage(); });
  return more;
}

void TApplication::ProcessMessages() {
  Guarded([&] { m_system.ProcessMessages(); });
  // The flag, held by the guard while the handler runs, keeps a busy handler that calls
  // ProcessMessages again from starting itself a second time.
  if (!m_onBusy || m_inBusy) return;
  const FlagGuard inBusy(m_inBusy);
  Guarded([&] { m_onBusy(); });
}

void TApplication::Terminate() { m_system.Terminate(); }

void TApplication::ShowException(const std::exception& error) {
  if (m_onException) {
    // A report that fails itself must not take the loop down.
    try {
      m_onException(error);
      return;
    } catch (const std::exception&) {
    }
  }
  std::fprintf(stderr, "%s\n", error.what());
}

TForm* TApplication::CreateForm(const TClassInfo& formClass, std::span<const uint8_t> layout) {
  std::unique_ptr<TComponent> made(formClass.Create(nullptr));
  auto* form = dynamic_cast<TForm*>(made.get());
  if (!form) throw platform::EConvertError(platform::Utf16ToUtf8(formClass.Name()) + " is no form class");
  form->ReadLayout(layout);
  // Ownership passes to the caller only once ReadLayout has returned; if the read throws, the
  // unique_ptr frees the half-read form.
  made.release();
  return form;
}

void TApplication::AddForm(TForm& form) { m_forms.push_back(&form); }

void TApplication::RemoveForm(TForm& form) {
  std::erase(m_forms, &form);
  // A form destroyed while modal also leaves the stack, so ModalForm does not hand it out after it
  // is gone.
  std::erase(m_modalStack, &form);
  GateInput();
}

void TApplication::BeginModal(TForm& form) {
  m_modalStack.push_back(&form);
  GateInput();
}

void TApplication::EndModal(TForm& form) {
  std::erase(m_modalStack, &form);
  GateInput();
}

TForm* TApplication::ModalForm() const { return m_modalStack.empty() ? nullptr : m_modalStack.back(); }

// Only the innermost modal window takes input; without one, every form does.
void TApplication::GateInput() {
  TForm* modal = ModalForm();
  for (TForm* form : m_forms) form->SetInputEnabled(!modal || form == modal);
}

}  // namespace scene
