#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/window/WindowTypes.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TComponent.h"
#include "scene/core/TEvent.h"
#include "scene/visual/SceneHosts.h"
#include "scene/visual/VisualTypes.h"

namespace scene {

class TvgScene;

enum TFormPosition : uint8_t { poDesigned, poScreenCenter, poMainFormCenter };
enum TFormBorderStyle : uint8_t { bsNone, bsSingle };
using TCloseQueryEvent = TEvent<TObject*, bool&>;
// What closing does with the form: nothing, hide it, free it once the event
// under way has returned, or minimise it.
enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
using TCloseEvent = TEvent<TObject*, TCloseAction&>;

// Modal results, as dialog buttons hand them over.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// A top-level window whose whole client area is one scene, read with its
// style sheets, timers and event bindings from a layout stream. It shows on
// the task bar as the main form, or as a modal window that blocks every other
// form until it ends. A scene's close button and dialog buttons reach it as
// its host form.
class TForm : public TComponent, public IvgHostForm {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // Reads a binary layout stream into the form, strictly: an unknown class,
  // property, reference or handler is an error. OnCreate follows.
  void ReadLayout(std::span<const uint8_t> binary);
  TvgScene* GetScene() const;

  int GetClientWidth() const { return m_clientWidth; }
  void SetClientWidth(int value) { m_clientWidth = value; }
  int GetClientHeight() const { return m_clientHeight; }
  void SetClientHeight(int value) { m_clientHeight = value; }
  const UnicodeString& GetCaption() const { return m_caption; }
  void SetCaption(const UnicodeString& value);
  // Where a form placed poDesigned opens (screen pixels).
  void SetDesignedPlace(int left, int top) {
    m_designedLeft = left;
    m_designedTop = top;
  }
  TFormPosition GetPosition() const { return m_position; }
  void SetPosition(TFormPosition value) { m_position = value; }
  TFormBorderStyle GetBorderStyle() const { return m_borderStyle; }
  void SetBorderStyle(TFormBorderStyle value) { m_borderStyle = value; }
  // A borderless form keeps the size of its layout unless it is Sizeable (its
  // own size grip resizes it); a form with a frame can always be resized.
  bool GetSizeable() const { return m_sizeable; }
  void SetSizeable(bool value) { m_sizeable = value; }
  const TCloseQueryEvent& GetOnCloseQuery() const { return m_onCloseQuery; }
  void SetOnCloseQuery(const TCloseQueryEvent& value) { m_onCloseQuery = value; }
  const TNotifyEvent& GetOnActivate() const { return m_onActivate; }
  void SetOnActivate(const TNotifyEvent& value) { m_onActivate = value; }
  const TNotifyEvent& GetOnCreate() const { return m_onCreate; }
  void SetOnCreate(const TNotifyEvent& value) { m_onCreate = value; }
  const TCloseEvent& GetOnClose() const { return m_onClose; }
  void SetOnClose(const TCloseEvent& value) { m_onClose = value; }

  void Show();
  void Hide();
  bool GetVisible() const { return m_visible; }
  // Shows the form, wholly on the screen, and handles messages until it
  // closes, gets a modal result or the application stops; every other form
  // takes no input meanwhile, and the form and control that had the keyboard
  // focus get it back afterwards. A form that is modal already answers
  // mrCancel at once.
  int ShowModal();
  bool IsModal() const { return m_modal; }
  int GetModalResult() const { return m_modalResult; }
  // Asks OnCloseQuery; when it agrees, OnClose chooses the action (caHide
  // unless it says otherwise). Hiding ends the form's modal loop, and for the
  // main form the application's loop; caFree releases the form as well.
  void Close();
  // Frees the form once the outermost event under way has returned, and not
  // before its own modal loop has ended: a form may close itself from one of
  // its handlers, or from one that a nested loop runs while handlers of its
  // own wait further down the stack.
  void Release();
  void Minimize();
  // Screen position and client size.
  platform::IntRect Bounds() const;
  void SetInputEnabled(bool enabled);

  // A form carries its scene, style sheets and timers as stream children.
  bool AcceptsStreamChild(const TClassInfo& childClass) const override { return childClass.IsComponent(); }

  // ---- IvgHostForm ----
  void SetModalResult(int result) override;
  void CloseQuery() override { Close(); }
  // Another form of this class from the layout this one was read from;
  // nullptr without the application object or a layout.
  TComponent* CreateFormCopy() override;

  // A handler for the bar that stands in for the missing window frame: a
  // press on it moves the window.
  void MoveByBarMouseDown(TObject* sender, TMouseButton button, TShiftState shift, float x, float y);

 private:
  void EnsureWindow();
  platform::WindowId OwnerWindow() const;
  platform::IntRect PlacedBounds() const;
  void KeepOnScreen();

  // The layout read last, for copies of the form.
  std::vector<uint8_t> m_layout;
  int m_clientWidth { 300 };
  int m_clientHeight { 200 };
  int m_designedLeft { 0 };
  int m_designedTop { 0 };
  UnicodeString m_caption;
  TFormPosition m_position { poScreenCenter };
  TFormBorderStyle m_borderStyle { bsNone };
  bool m_sizeable { false };
  TCloseQueryEvent m_onCloseQuery;
  TNotifyEvent m_onActivate;
  TNotifyEvent m_onCreate;
  TCloseEvent m_onClose;
  bool m_visible { false };
  bool m_releaseAfterModal { false };
  bool m_modal { false };
  bool m_activated { false };
  int m_modalResult { mrNone };
};

// Reads a layout that the program carries (a resource linked into it, in the
// binary form the build compiled) into the form; throws platform::Exception
// naming the layout when the program carries none.
void ReadLinkedLayout(TForm& form, std::u16string_view name);

// Declares TForm with its enumerations for streams. Called once by the
// toolkit's start-up, after the controls.
void RegisterFormClasses();

}  // namespace scene
