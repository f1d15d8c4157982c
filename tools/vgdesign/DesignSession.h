#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/window/WindowSystem.h"
#include "scene/controls/ControlTypes.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TWeakRef.h"
#include "scene/design/TvgDesignMenu.h"
#include "scene/forms/TApplication.h"
#include "scene/forms/TForm.h"
#include "scene/visual/TvgScene.h"
#include "tools/vgdesign/DesignEnvironment.h"
#include "tools/vgdesign/InspectorPane.h"

namespace vgdesign {

// The size a scene file gives its root object, each side when given.
struct TRootSize {
  std::optional<float> Width;
  std::optional<float> Height;
};

// One scene file edited in design mode: a form in the design state holds the
// scene read from the file, with the designer and the design menu installed,
// and the property inspector beside it shows the selected object. Ctrl+S, in
// either window, writes the scene back in the text form, atomically; closing
// the window with changes asks whether to save them.
class DesignSession : public scene::TObject {
 public:
  // Where the design window opens, and its size; the inspector stands beside it.
  static constexpr int kLeft = 16;
  static constexpr int kTop = 40;
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  static constexpr int kGap = 16;

  explicit DesignSession(platform::WindowSystem& system);
  ~DesignSession() override;
  DesignSession(const DesignSession&) = delete;
  DesignSession& operator=(const DesignSession&) = delete;

  // Reads the scene file; false with err naming the file (and line) on error.
  // A file that does not exist, or is empty, starts a new scene: an empty
  // root of the design window's size.
  bool Load(const std::filesystem::path& path, std::string& err);
  // Shows the form as the application's main window.
  void Show();
  // Refusals show in a message box rather than on standard error.
  void SetInteractive(bool value) { m_interactive = value; }
  // Answers to "save the changes?" when the window closes with changes: the
  // message popup's results for Yes, No and Cancel (kAnswerYes...).
  using TAskToSave = std::function<scene::TModalResult(const scene::UnicodeString& question)>;
  static constexpr scene::TModalResult kAnswerYes = 6;
  static constexpr scene::TModalResult kAnswerNo = 7;
  // Tests answer the question themselves; by default a message popup asks.
  void SetAskToSave(TAskToSave ask) { m_askToSave = std::move(ask); }
  // The last refusal or failure told to the user.
  const scene::UnicodeString& GetLastMessage() const { return m_lastMessage; }
  // Writes the scene's text form over path, atomically, with a value typed
  // into the inspector and not yet written; throws on failure, and when the
  // property refuses that value.
  // The root keeps the size its file gave it (none when it gave none), not
  // the design window's.
  void Save(const std::filesystem::path& path);
  const std::filesystem::path& GetPath() const { return m_path; }

  scene::TApplication& Application() { return m_application; }
  scene::TForm& Form() const { return *m_form; }
  scene::TvgScene& Scene() const { return *m_scene; }
  TDesignEnvironment& Designer() { return m_designer; }
  scene::TvgDesignMenu& Menu() { return m_menu; }

  // The scene (by its name) or an object of its tree, else a component of the
  // open design window; nullptr if none.
  scene::TPersistent* FindObject(std::u16string_view name) const;
  // The last shown of the open design windows (the brush designer, a modal
  // dialog), which the pointer and the keys of a script reach; nullptr if none.
  scene::TForm* DesignWindow() const;
  // Selects an object as a click would, and tells the designer.
  void Select(scene::TvgVisualObject& object);
  InspectorPane& Pane() { return *m_pane; }
  // Sets a property of the selected object from a text in the inspector;
  // throws on failure.
  void Inspect(const std::string& property, const std::string& value);
  // Chooses the design menu's item at a path of captions, from the open menu
  // or one built for the selection; throws when there is none.
  void ChooseMenu(const std::string& path);

 private:
  // Keeps the size that the file gives the scene's root, as the reader sets it.
  static bool IsNewFile(const std::filesystem::path& path);
  void StartNewScene();
  void NoteRootSize(scene::TPersistent& instance, const scene::TPropInfo& prop);
  // Ctrl+S in the design window or the inspector's.
  void SaveKeyDown(uint16_t& key, char16_t& keyChar, scene::TShiftState shift);
  // The design window's keys: Ctrl+S, and Escape, which selects the parent of
  // the selection (the one way to a parent that a child covers whole).
  void DesignKeyDown(uint16_t& key, char16_t& keyChar, scene::TShiftState shift);
  // Saves over the file; false after telling the user why it failed.
  bool SaveOrTell();
  // Writes a value typed into the inspector; false after telling the user
  // that the property refused it.
  bool CommitEditOrTell();
  // Closing with changes asks whether to save them first; Cancel or a failed
  // save keeps the window open.
  void FormCloseQuery(scene::TObject* sender, bool& canClose);
  scene::TModalResult AskToSave(const scene::UnicodeString& question);
  void UpdateCaption();
  void ShowMessage(const scene::UnicodeString& message);

  scene::TApplication m_application;
  TDesignEnvironment m_designer;
  scene::TvgDesignMenu m_menu;
  std::unique_ptr<InspectorPane> m_pane;
  std::unique_ptr<scene::TForm> m_form;
  scene::TvgScene* m_scene { nullptr };
  std::filesystem::path m_path;
  // The scene's root as read, and the size its file gave it: the design
  // window sizes it anew, the file keeps this.
  scene::TWeakRef<scene::TvgVisualObject> m_root;
  TRootSize m_rootSize;
  bool m_interactive { false };
  scene::UnicodeString m_lastMessage;
  TAskToSave m_askToSave;
};

}  // namespace vgdesign
