/*
 * Builds and handles the design-time popup menu for a scene. Build frees the previous menu, keeps
 * the scene in a weak reference and records which class each "Add object" item inserts. The
 * handlers read that scene back through Scene() and do nothing once it is gone. Copy writes the
 * selection's text form into DesignCopyBuffer. Paste and Load From File read a text form back
 * through InsertFromText, which parents, names, offsets and selects the new object. Each change
 * ends with DesignModified.
 */
#include "scene/design/TvgDesignMenu.h"

#include <algorithm>
#include <map>

#include "platform/base/Streams.h"
#include "platform/base/UnicodeText.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/design/DesignDialogs.h"
#include "scene/design/DesignStyles.h"
#include "scene/design/TvgTabOrderEditor.h"
#include "scene/styles/TvgControl.h"
#include "scene/visual/TvgDesigner.h"

namespace scene {

// It is shared by every TvgDesignMenu, so an object copied in one scene can be pasted into
// another.
std::string DesignCopyBuffer;

namespace {

// Each grid item carries one of these tags, and doDesignPopupGrid switches on it; any other tag
// makes that handler return without redrawing.
enum TGridTag : int32_t { kGridShow = 1, kGridSnap = 2, kGridLines = 3, kGridOff = 4 };

// Used both for captions and for sorting: "TvgRectangle" becomes "Rectangle", and names without
// the prefix pass through unchanged.
UnicodeString WithoutPrefix(const UnicodeString& className) {
  return className.starts_with(u"Tvg") ? className.substr(3) : className;
}

// How far a pasted object moves from a sibling that stands where it would.
constexpr float kPasteStep = 10;

// A copy pasted into its original's parent would land exactly on the
// original and show nothing new: it moves down and right until no sibling
// starts where it does. Aligned objects are placed by their parent.
void MoveOffSiblings(TvgVisualObject& object) {
  TvgObject* parent = object.GetParent();
  if (!parent || object.GetAlign() != vaNone) return;
  const auto taken = [&](TvgPoint at) {
    for (int i = 0; i < parent->GetChildrenCount(); ++i) {
      TvgVisualObject* sibling = AsVisual(parent->GetChild(i));
      if (sibling && sibling != &object && sibling->GetPosition()->GetPoint() == at) return true;
    }
    return false;
  };
  TvgPoint at = object.GetPosition()->GetPoint();
  // The loop is capped at the child count. The other siblings can block at most that many points
  // on the diagonal, so the cap always leaves room for a free point. Example: a copy at (20,20)
  // with siblings at (20,20) and (30,30) moves to (30,30), then to (40,40).
  for (int i = 0; i < parent->GetChildrenCount() && taken(at); ++i) at = { at.X + kPasteStep, at.Y + kPasteStep };
  object.GetPosition()->SetPoint(at);
}

// The caption without its "&" marks.
UnicodeString PlainCaption(TObject* sender) {
  // Any sender that is not a menu item yields an empty caption, which matches none of the reorder
  // captions.
  auto* item = dynamic_cast<TvgMenuItem*>(sender);
  return item ? item->GetDisplayCaption() : UnicodeString();
}

}  // namespace

TvgDesignMenu::TvgDesignMenu(TComponent* owner) : TComponent(owner) {}

TvgDesignMenu::~TvgDesignMenu() {
  // Clears the global so that it does not point at a destroyed menu.
  if (vgDesignMenu == this) vgDesignMenu = nullptr;
}

void TvgDesignMenu::Report(const UnicodeString& message) {
  // The message is kept even when no handler is set, so GetLastMessage still sees it.
  m_lastMessage = message;
  if (m_onMessage) m_onMessage(message);
}

// ---- building ----

TvgPopupMenu* TvgDesignMenu::Build(TvgCustomScene& scene) {
  // Only one menu lives at a time; m_menu is a weak reference, so a menu already freed elsewhere
  // is simply skipped.
  if (TvgPopupMenu* old = m_menu.Get()) old->Free();
  // The recorded item pointers belonged to the old menu, so they must go before any new item is
  // added.
  m_addClasses.clear();
  m_scene = &scene;
  auto* menu = new TvgPopupMenu(this);
  m_menu = menu;
  TvgVisualObject* selected = scene.GetSelected();
  if (selected && !selected->ItemClass().empty())
    menu->Add(u"Add " + WithoutPrefix(selected->ItemClass()), On<&TvgDesignMenu::doDesignPopupAddItem>());
  AddObjectMenu(*menu->Add(u"Add object"));
  menu->Add(u"Delete object", On<&TvgDesignMenu::doDesignPopupDel>());
  menu->Add(u"Load From File...", On<&TvgDesignMenu::doDesignPopupLoadFromFile>());
  if (selected) {
    // The check mirrors the object's current state; the handler flips that state.
    menu->Add(u"Hide in Design-time", On<&TvgDesignMenu::doDesignPopupDesignHide>())
        ->SetChecked(selected->GetDesignHide());
    if (selected->IsControl()) {
      menu->Add(u"Edit Default Style...", On<&TvgDesignMenu::doDesignPopupEditStyle>());
      menu->Add(u"Edit Custom Style...", On<&TvgDesignMenu::doDesignPopupCreateStyle>());
    }
    if (selected->GetCanFocused()) menu->Add(u"Tab Order...", On<&TvgDesignMenu::doDesignPopupTabOrder>());
  }
  TvgMenuItem* order = menu->Add(u"Order");
  order->Add(u"Bring to front", On<&TvgDesignMenu::doDesignPopupReorder>());
  order->Add(u"Send to back", On<&TvgDesignMenu::doDesignPopupReorder>());
  TvgMenuItem* edit = menu->Add(u"Edit");
  edit->Add(u"Copy to clipboard", On<&TvgDesignMenu::doDesignPopupCopy>());
  edit->Add(u"Paste from clipboard", On<&TvgDesignMenu::doDesignPopupPaste>());
  AddGridMenu(*menu->Add(u"Grid"), scene);
  return menu;
}

void TvgDesignMenu::AddObjectMenu(TvgMenuItem& parent) {
  // Categories in registry order, each holding its classes alphabetically.
  std::vector<UnicodeString> categories;
  std::map<UnicodeString, std::vector<UnicodeString>> classes;
  // The map only groups the classes. The vector keeps categories in the order they are first met,
  // because the map would sort them.
  for (const TPaletteEntry& entry : Classes().ObjectList()) {
    if (!classes.contains(entry.Category)) categories.push_back(entry.Category);
    classes[entry.Category].push_back(entry.Class->Name());
  }
  const TNotifyEvent add = TNotifyEvent::Bind<&TvgDesignMenu::doDesignPopupAdd>(this);
  for (const UnicodeString& category : categories) {
    TvgMenuItem* submenu = parent.Add(category);
    std::vector<UnicodeString>& names = classes[category];
    // Sorting uses the display name, so "TvgArc" sorts as "Arc", next to unprefixed names.
    std::sort(names.begin(), names.end(),
              [](const UnicodeString& a, const UnicodeString& b) { return WithoutPrefix(a) < WithoutPrefix(b); });
    for (const UnicodeString& name : names) {
      TvgMenuItem* item = submenu->Add(WithoutPrefix(name), add);
      item->SetTag(255);
      // doDesignPopupAdd finds the class to insert by matching its sender against these items.
      m_addClasses.emplace_back(item, name);
    }
  }
}

void TvgDesignMenu::AddGridMenu(TvgMenuItem& parent, TvgCustomScene& scene) {
  const TNotifyEvent grid = TNotifyEvent::Bind<&TvgDesignMenu::doDesignPopupGrid>(this);
  const auto add = [&](const char16_t* caption, TGridTag tag, bool checked) {
    TvgMenuItem* item = parent.Add(caption, grid);
    item->SetTag(tag);
    item->SetChecked(checked);
  };
  const SceneDesignEditor& design = scene.Design();
  add(u"Show snap grid", kGridShow, design.GetSnapGridShow());
  add(u"Snap to grid", kGridSnap, design.GetSnapToGrid());
  add(u"Snap to lines", kGridLines, design.GetSnapToLines());
  // This item is checked only when neither snapping mode is on; the three snapping items act as
  // one radio group.
  add(u"Snap disabled", kGridOff, !design.GetSnapToGrid() && !design.GetSnapToLines());
}

// Walks the path one "/"-separated caption at a time, taking the first item at each level whose
// display caption matches. For "Grid/Snap to grid" it finds "Grid", drops "Grid/" and returns the
// match for "Snap to grid". A trailing slash leaves an empty caption that nothing matches, so the
// result is nullptr.
TvgMenuItem* TvgDesignMenu::FindItem(std::u16string_view path) const {
  TvgPopupMenu* menu = m_menu.Get();
  if (!menu) return nullptr;
  TvgMenuItem* level = menu->GetItems();
  TvgMenuItem* found = nullptr;
  while (level) {
    const size_t slash = path.find(u'/');
    const std::u16string_view caption = path.substr(0, slash);
    found = nullptr;
    for (int i = 0; i < level->GetCount() && !found; ++i)
      if (level->GetItem(i)->GetDisplayCaption() == caption) found = level->GetItem(i);
    if (!found || slash == std::u16string_view::npos) return found;
    path.remove_prefix(slash + 1);
    level = found;
  }
  return nullptr;
}

void TvgDesignMenu::OpenDesignPopup(TvgCustomScene& scene) {
  TvgPopupMenu* menu = Build(scene);
  menu->SetPopupComponent(&scene);
  const TvgPoint at = scene.Design().GetDesignPopupPos();
  // The stored popup position is in floats; it is truncated to whole pixels.
  menu->Popup(int(at.X), int(at.Y));
}

// ---- adding and deleting ----

void TvgDesignMenu::doDesignPopupAdd(TObject* sender) {
  TvgCustomScene* scene = Scene();
  if (!scene) return;
  // A sender that is not one of the recorded items does nothing.
  for (const auto& [item, className] : m_addClasses)
    if (item == sender) {
      scene->InsertObject(className);
      return;
    }
}

void TvgDesignMenu::doDesignPopupAddItem(TObject*) {
  TvgCustomScene* scene = Scene();
  if (!scene || !scene->GetSelected()) return;
  scene->InsertObject(scene->GetSelected()->ItemClass());
}

void TvgDesignMenu::doDesignPopupDel(TObject*) {
  if (TvgCustomScene* scene = Scene()) scene->Design().DeleteSelected();
}

void TvgDesignMenu::doDesignPopupDesignHide(TObject*) {
  TvgCustomScene* scene = Scene();
  TvgVisualObject* selected = scene ? scene->GetSelected() : nullptr;
  // An object with no parent is never hidden.
  if (!selected || !selected->GetParent()) return;
  const bool hide = !selected->GetDesignHide();
  // A hidden object hands the selection to its parent first.
  if (TvgVisualObject* parent = selected->GetVisualParent(); hide && parent) {
    scene->SetSelected(parent);
    if (vgDesigner) vgDesigner->SelectObject(scene->GetOwner(), parent, {});
  }
  selected->SetDesignHide(hide);
  // The whole scene is invalidated, because the hidden object may sit anywhere in it.
  scene->AddUpdateRect({ 0, 0, float(scene->GetWidth()), float(scene->GetHeight()) });
  scene->Design().DesignModified();
}

void TvgDesignMenu::doDesignPopupReorder(TObject* sender) {
  TvgCustomScene* scene = Scene();
  TvgVisualObject* selected = scene ? scene->GetSelected() : nullptr;
  if (!selected) return;
  const UnicodeString caption = PlainCaption(sender);
  // The action is chosen by the caption text, so these strings must stay equal to the captions
  // given in Build.
  if (caption == u"Bring to front") selected->BringToFront();
  else if (caption == u"Send to back") selected->SendToBack();
  else return;
  scene->Design().DesignModified();
}

// ---- copy, paste, load ----

void TvgDesignMenu::doDesignPopupCopy(TObject*) {
  TvgCustomScene* scene = Scene();
  TvgVisualObject* selected = scene ? scene->GetSelected() : nullptr;
  if (!selected) return;
  platform::TMemoryStream text;
  selected->SaveToStream(text);
  // The buffer is replaced on every copy; only the last copy can be pasted.
  DesignCopyBuffer.assign(text.Bytes().begin(), text.Bytes().end());
}

void TvgDesignMenu::doDesignPopupPaste(TObject*) {
  TvgCustomScene* scene = Scene();
  if (!scene || DesignCopyBuffer.empty()) return;
  platform::TMemoryStream text(DesignCopyBuffer.data(), DesignCopyBuffer.size());
  InsertFromText(*scene, text, u"The clipboard");
}

bool TvgDesignMenu::EditShortcut(TvgCustomScene& scene, uint16_t key, char16_t keyChar, TShiftState shift) {
  // Alt with Ctrl is refused, so such combinations stay free for other handlers.
  if (!shift.Contains(platform::ssCtrl) || shift.Contains(platform::ssAlt)) return false;
  // A press counts when either the key code or the typed character, uppercased, is the letter; a
  // typed u'c' matches u'C'.
  const auto pressed = [&](char16_t letter) { return key == letter || platform::AsciiUpper(keyChar) == letter; };
  if (!pressed(u'C') && !pressed(u'V')) return false;
  // The scene is set here because a shortcut can arrive before any menu has been built for this
  // scene.
  m_scene = &scene;
  if (pressed(u'C')) doDesignPopupCopy(this);
  else doDesignPopupPaste(this);
  return true;
}

void TvgDesignMenu::doDesignPopupLoadFromFile(TObject*) {
  TvgCustomScene* scene = Scene();
  if (!scene) return;
  TFileDialogOptions options;
  options.title = u"Load From File";
  options.filters = { { u"Scene files", { u"*.txt" } }, { u"All files", { u"*" } } };
  // Cancelling the chooser returns nullopt, and nothing happens.
  const std::optional<std::filesystem::path> chosen = DesignDialogs().openFile()->Execute(options);
  if (!chosen) return;
  const UnicodeString shown = platform::Utf8ToUtf16(chosen->string());
  platform::TMemoryStream text;
  // A read failure is reported with the path and the error text. Exceptions not derived from
  // std::exception are not caught here.
  try {
    text.LoadFromFile(*chosen);
  } catch (const std::exception& error) {
    Report(shown + u": " + platform::Utf8ToUtf16(error.what()));
    return;
  }
  InsertFromText(*scene, text, shown);
}

void TvgDesignMenu::InsertFromText(TvgCustomScene& scene, platform::TStream& text, const UnicodeString& what) {
  TComponent* owner = scene.GetOwner();
  TvgObject* object = CreateObjectFromStream(owner, text);
  // Bad or foreign text is reported rather than inserted.
  if (!object) {
    Report(what + u" holds no scene object.");
    return;
  }
  // The parent first, then the name: the name must be unique where it lives.
  if (TvgVisualObject* selected = scene.GetSelected()) selected->AddObject(object);
  else if (TvgObject* root = scene.GetRoot()) root->AddObject(object);
  else scene.AddObject(object);
  if (vgDesigner) {
    // Names are made unique only when a designer is installed; otherwise the object keeps the name
    // it was read with.
    object->SetName(vgDesigner->UniqueName(owner, object->ClassName()));
    vgDesigner->AddObject(object);
  }
  // The new object is selected, where it can be seen, as an inserted one is.
  if (TvgVisualObject* visual = AsVisual(object)) {
    MoveOffSiblings(*visual);
    // The weak reference is checked after SetSelected and DesignSelect, because either may run
    // code that frees the object.
    const TWeakRef<TvgVisualObject> made(visual);
    scene.SetSelected(visual);
    if (made) made->DesignSelect();
    if (made && vgDesigner) vgDesigner->SelectObject(owner, made.Get(), {});
  }
  scene.Design().DesignModified();
}

// ---- styles, tab order, grid ----

void TvgDesignMenu::doDesignPopupEditStyle(TObject*) {
  TvgCustomScene* scene = Scene();
  auto* control = scene ? dynamic_cast<TvgControl*>(scene->GetSelected()) : nullptr;
  // Without a selected control nothing is reported. With one, a false result from EditDefaultStyle
  // is reported.
  if (control && !EditDefaultStyle(*scene, *control)) Report(u"The control has no style to edit.");
}

void TvgDesignMenu::doDesignPopupCreateStyle(TObject*) {
  TvgCustomScene* scene = Scene();
  auto* control = scene ? dynamic_cast<TvgControl*>(scene->GetSelected()) : nullptr;
  if (control && !EditCustomStyle(*scene, *control)) Report(u"The control has no style to edit.");
}

void TvgDesignMenu::doDesignPopupTabOrder(TObject*) {
  TvgCustomScene* scene = Scene();
  TvgVisualObject* selected = scene ? scene->GetSelected() : nullptr;
  // A selection with no visual parent gets no tab-order editor.
  if (!selected || !selected->GetVisualParent()) return;
  TvgTabOrderEditor editor(*selected);
  editor.ShowModal();
}

void TvgDesignMenu::doDesignPopupGrid(TObject* sender) {
  TvgCustomScene* scene = Scene();
  auto* item = dynamic_cast<TvgMenuItem*>(sender);
  if (!scene || !item) return;
  // The show item toggles its check; the three snapping items are radio items.
  item->SetChecked(item->GetTag() == kGridShow ? !item->GetChecked() : true);
  const bool checked = item->GetChecked();
  SceneDesignEditor& design = scene->Design();
  switch (item->GetTag()) {
    case kGridShow: design.SetSnapGridShow(checked); break;
    case kGridSnap:
      design.SetSnapToGrid(checked);
      design.SetSnapToLines(!checked);
      break;
    case kGridLines:
      design.SetSnapToLines(checked);
      design.SetSnapToGrid(!checked);
      break;
    case kGridOff:
      design.SetSnapToGrid(false);
      design.SetSnapToLines(false);
      break;
    default: return;
  }
  // Snapping and the grid change how the whole scene is drawn, so all of it is invalidated.
  scene->AddUpdateRect({ 0, 0, float(scene->GetWidth()), float(scene->GetHeight()) });
  scene->Design().DesignModified();
}

}  // namespace scene
