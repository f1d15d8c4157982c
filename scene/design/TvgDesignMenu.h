#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/controls/TvgPopupMenu.h"
#include "scene/visual/IvgDesignMenu.h"
#include "scene/visual/TvgCustomScene.h"

namespace scene {

// The text form of the last object copied with the design menu, as bytes.
// It is the design menu's own clipboard, not the system's.
extern std::string DesignCopyBuffer;

// The design popup menu: built anew for the scene's selection at each
// opening, it adds, deletes, loads, hides, orders, copies and pastes objects,
// edits their styles and tab order, and switches snapping. A design
// environment makes one and installs it in vgDesignMenu.
class TvgDesignMenu : public TComponent, public IvgDesignMenu {
 public:
  using TMessageHandler = std::function<void(const UnicodeString& message)>;

  explicit TvgDesignMenu(TComponent* owner = nullptr);
  ~TvgDesignMenu() override;

  // The menu for the scene's current selection; it lives until the next build.
  TvgPopupMenu* Build(TvgCustomScene& scene);
  TvgPopupMenu* GetMenu() const { return m_menu.Get(); }
  // The item at a path of display captions ("Add object/Shapes/Rectangle");
  // nullptr when there is none.
  TvgMenuItem* FindItem(std::u16string_view path) const;

  // Where refusals go ("The clipboard holds no scene object."); the last one
  // is kept as well.
  void SetOnMessage(TMessageHandler handler) { m_onMessage = std::move(handler); }
  const UnicodeString& GetLastMessage() const { return m_lastMessage; }

  // ---- IvgDesignMenu ----
  void OpenDesignPopup(TvgCustomScene& scene) override;

  // ---- the items' handlers ----
  void doDesignPopupAdd(TObject* sender);
  void doDesignPopupAddItem(TObject* sender);
  void doDesignPopupDel(TObject* sender);
  void doDesignPopupLoadFromFile(TObject* sender);
  void doDesignPopupDesignHide(TObject* sender);
  void doDesignPopupEditStyle(TObject* sender);
  void doDesignPopupCreateStyle(TObject* sender);
  void doDesignPopupTabOrder(TObject* sender);
  void doDesignPopupReorder(TObject* sender);
  void doDesignPopupCopy(TObject* sender);
  void doDesignPopupPaste(TObject* sender);
  void doDesignPopupGrid(TObject* sender);
  void CopyElement(TObject* sender) { doDesignPopupCopy(sender); }
  void PasteElement(TObject* sender) { doDesignPopupPaste(sender); }
  // Ctrl+C and Ctrl+V pressed in a design window do what "Copy to clipboard"
  // and "Paste from clipboard" do there; true when the key was one of them.
  bool EditShortcut(TvgCustomScene& scene, uint16_t key, char16_t keyChar, TShiftState shift);

 private:
  template <void (TvgDesignMenu::*Handler)(TObject*)>
  TNotifyEvent On() {
    return TNotifyEvent::Bind<Handler>(this);
  }
  void AddObjectMenu(TvgMenuItem& parent);
  void AddGridMenu(TvgMenuItem& parent, TvgCustomScene& scene);
  // Reads a text form into the selection (or as root), names it and reports it.
  void InsertFromText(TvgCustomScene& scene, platform::TStream& text, const UnicodeString& what);
  void Report(const UnicodeString& message);
  TvgCustomScene* Scene() const { return m_scene.Get(); }

  TWeakRef<TvgPopupMenu> m_menu;
  TWeakRef<TvgCustomScene> m_scene;
  // The class each item of "Add object" inserts.
  std::vector<std::pair<TvgMenuItem*, UnicodeString>> m_addClasses;
  TMessageHandler m_onMessage;
  UnicodeString m_lastMessage;
};

}  // namespace scene
