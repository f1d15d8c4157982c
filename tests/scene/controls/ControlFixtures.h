#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/controls/TvgPopupMenu.h"
#include "scene/core/TWeakRef.h"
#include "scene/styles/DefaultStyles.h"
#include "scene/styles/TvgResources.h"
#include "scene/visual/SceneHosts.h"
#include "scene/visual/TvgLayout.h"
#include "scene/visual/TvgScene.h"

namespace scene::testing {

// One character of two UTF-16 units.
inline const platform::UnicodeString kGrin = u"\U0001F600";

inline std::string Utf8(const platform::UnicodeString& text) { return platform::Utf16ToUtf8(text); }

// The captions of a context menu's items that can be chosen, joined by ", ".
std::string EnabledItems(TvgPopupMenu& menu);

// The form a scene window sits on: it records what its buttons hand it.
class TTestForm : public TComponent, public IvgHostForm {
 public:
  TTestForm() : TComponent(nullptr) {}
  void SetModalResult(int result) override { ModalResults.push_back(result); }
  void CloseQuery() override;

  std::vector<int> ModalResults;
  int CloseQueries { 0 };
  // Freed at once when the form is asked to close, as a window that tears
  // its controls down would.
  TComponent* FreeOnClose { nullptr };
};

// Names every event it hears, in order: "A.Click", "B.Change", ...
class TEventLog : public TObject {
 public:
  void Click(TObject* sender) { Add(sender, "Click"); }
  void Change(TObject* sender) { Add(sender, "Change"); }
  void Tracking(TObject* sender) { Add(sender, "Tracking"); }
  void Check(TObject* sender) { Add(sender, "Check"); }
  void Expand(TObject* sender) { Add(sender, "Expand"); }
  void FreeSender(TObject* sender);
  // Key events name no sender: the log frees the component it was given.
  void FreeOnKey(uint16_t& key, char16_t& keyChar, TShiftState shift);
  void FreeSenderOnMouse(TObject* sender, TMouseButton button, TShiftState shift, float x, float y);

  TNotifyEvent OnClick() { return TNotifyEvent::Bind<&TEventLog::Click>(this); }
  TNotifyEvent OnChange() { return TNotifyEvent::Bind<&TEventLog::Change>(this); }
  TNotifyEvent OnTracking() { return TNotifyEvent::Bind<&TEventLog::Tracking>(this); }
  TNotifyEvent OnCheck() { return TNotifyEvent::Bind<&TEventLog::Check>(this); }
  TNotifyEvent OnExpand() { return TNotifyEvent::Bind<&TEventLog::Expand>(this); }
  TNotifyEvent OnFreeSender() { return TNotifyEvent::Bind<&TEventLog::FreeSender>(this); }
  TvgKeyEvent OnKeyFree(TComponent* victim) {
    m_keyVictim = victim;
    return TvgKeyEvent::Bind<&TEventLog::FreeOnKey>(this);
  }
  TvgMouseEvent OnMouseFreeSender() { return TvgMouseEvent::Bind<&TEventLog::FreeSenderOnMouse>(this); }

  // Everything heard since the last Take, joined by spaces.
  std::string Take();

 private:
  void Add(TObject* sender, const char* what);
  std::vector<std::string> m_lines;
  TWeakRef<TComponent> m_keyVictim;
};

// A 400 x 300 headless scene window on a test form, styled by a small sheet
// that holds a style for each control under test, and moreStyles (objects in
// the sheet's text form). Controls are placed on a root layout at client
// coordinates.
class ControlScene {
 public:
  explicit ControlScene(std::u16string_view moreStyles = {});
  ~ControlScene();

  template <class T>
  T* Add(float x, float y, float width, float height, const char* name = "") {
    auto* control = new T(nullptr);
    Place(control, x, y, width, height, name);
    return control;
  }
  // Lets the loop turn: queued events, timers and paints.
  void Pump() { System.ProcessMessages(); }
  void Press(float x, float y) { System.PressMouse(platform::mbLeft, Point(x, y)); }
  void Move(float x, float y) { System.MoveMouse(Point(x, y)); }
  void Hover(float x, float y) { System.MoveMouse(Point(x, y)); }
  void Release(float x, float y) { System.ReleaseMouse(platform::mbLeft, Point(x, y)); }
  void Click(float x, float y);
  void Key(uint16_t key);

  platform::HeadlessWindowSystem System;
  platform::ScopedWindowSystem Timers { System };
  TTestForm* Form { nullptr };
  TvgResources* Sheet { nullptr };
  TvgScene* Scene { nullptr };
  TvgLayout* Root { nullptr };
  TEventLog Log;

 private:
  static platform::IntPoint Point(float x, float y) { return { int(x), int(y) }; }
  void Place(TvgVisualObject* control, float x, float y, float width, float height, const char* name);
};

// The program's own style sheet for the length of a test, so that controls
// wear their real styles with the parts their code looks up.
struct TDefaultStyles {
  TDefaultStyles();
  ~TDefaultStyles() { FreeDefaultStyles(); }
};

// A control scene that falls back on the program's style sheet.
struct StyledScene : TDefaultStyles, ControlScene {
  explicit StyledScene(std::u16string_view moreStyles = {}) : ControlScene(moreStyles) {}
};

// A list or tree row that counts how often it is asked whether it holds a point.
template <class Row>
class TCountingHits : public Row {
 public:
  using Row::Row;
  bool PointInObject(float x, float y) override {
    ++Asked;
    return Row::PointInObject(x, y);
  }
  int Asked { 0 };
};

// How often the rows were asked since the last call.
template <class Row>
int TakeAsked(const std::vector<TCountingHits<Row>*>& rows) {
  int asked = 0;
  for (TCountingHits<Row>* row : rows) asked += std::exchange(row->Asked, 0);
  return asked;
}

// Registers the toolkit and pins the fonts once.
void StartControlTests();

}  // namespace scene::testing
