#include "tools/vgdesign/DesignSession.h"

#include <cstdio>
#include <stdexcept>

#include "platform/base/AtomicFile.h"
#include "platform/base/Streams.h"
#include "platform/base/UnicodeText.h"
#include "scene/controls/TvgMessagePopup.h"
#include "scene/core/ComponentFile.h"
#include "scene/core/ObjectText.h"
#include "scene/core/TReader.h"
#include "scene/core/TWriter.h"
#include "scene/design/TvgBrushDesign.h"
#include "scene/forms/SystemMessageBox.h"
#include "scene/forms/TForm.h"
#include "tools/vgdesign/PropertyText.h"

namespace vgdesign {
namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

scene::TvgObject* FindInTree(scene::TvgObject& object, std::u16string_view name) {
  if (platform::SameText(object.GetName(), name)) return &object;
  for (int i = 0; i < object.GetChildrenCount(); ++i)
    if (scene::TvgObject* found = FindInTree(*object.GetChild(i), name)) return found;
  return nullptr;
}

// A component owned by root, or below one it owns, of that name.
scene::TComponent* FindOwned(const scene::TComponent& root, std::u16string_view name) {
  if (scene::TComponent* found = root.FindComponent(name)) return found;
  for (int i = 0; i < root.GetComponentCount(); ++i)
    if (const scene::TComponent* owned = root.GetComponent(i))
      if (scene::TComponent* found = FindOwned(*owned, name)) return found;
  return nullptr;
}

// The scene sizes its root to the design window. While the file is written
// the root is laid out at the size the file gave it, so that its children
// are written as they lie at that size; then at the window's again.
class TRootLaidOutAsRead {
 public:
  TRootLaidOutAsRead(scene::TvgVisualObject* root, const TRootSize& size) : m_root(root) {
    if (!root) return;
    m_shown = { root->GetWidth(), root->GetHeight() };
    root->SetWidth(size.Width.value_or(m_shown.X));
    root->SetHeight(size.Height.value_or(m_shown.Y));
  }
  ~TRootLaidOutAsRead() {
    if (!m_root) return;
    m_root->SetWidth(m_shown.X);
    m_root->SetHeight(m_shown.Y);
  }
  TRootLaidOutAsRead(const TRootLaidOutAsRead&) = delete;
  TRootLaidOutAsRead& operator=(const TRootLaidOutAsRead&) = delete;

 private:
  scene::TWeakRef<scene::TvgVisualObject> m_root;
  scene::TvgPoint m_shown;
};

}  // namespace

DesignSession::DesignSession(platform::WindowSystem& system) : m_application(system) {
  scene::vgDesignMenu = &m_menu;
  // A refusal from an event handler (a value the inspector cannot take) is told
  // to the user like any other.
  m_application.SetOnException([this](const std::exception& error) { ShowMessage(Utf8ToUtf16(error.what())); });
  m_menu.SetOnMessage([this](const scene::UnicodeString& message) { ShowMessage(message); });
  m_designer.SetOnChange([this] { UpdateCaption(); });
  m_pane = std::make_unique<InspectorPane>();
  m_designer.SetOnSelect([this](scene::TvgObject* object) { m_pane->Inspect(object); });
  m_designer.SetOnModified([this] { m_pane->RefreshSoon(); });
  m_designer.SetOnMessage([this](const scene::UnicodeString& message) { ShowMessage(message); });
  m_pane->SetOnKeyDown(scene::TvgKeyEvent::Bind<&DesignSession::SaveKeyDown>(this));
}

DesignSession::~DesignSession() {
  m_designer.SetOnChange({});
  m_designer.SetOnSelect({});
  m_designer.SetOnModified({});
  m_designer.SetOnMessage({});
  // The brush designer is owned by no one and refers to the edited objects and
  // to the window system: it goes first. The scene leaves the designer and
  // the menu before they go.
  delete scene::BrushDesignWindow();
  m_form.reset();
  scene::vgDesignMenu = nullptr;
}

bool DesignSession::Load(const std::filesystem::path& path, std::string& err) {
  m_path = path;
  m_form = std::make_unique<scene::TForm>(nullptr);
  m_form->SetDesigning(true);
  m_form->SetClientWidth(kWidth);
  m_form->SetClientHeight(kHeight);
  m_form->SetBorderStyle(scene::bsSingle);
  m_form->SetPosition(scene::poDesigned);
  m_form->SetDesignedPlace(kLeft, kTop);
  m_scene = new scene::TvgScene(m_form.get());
  // The reader leaves the name of a root in the design state alone (a
  // designer names it): the session gives it the file's.
  const auto prepare = [this](scene::TReader& reader) {
    reader.SetOnRootName([this](const scene::UnicodeString& name) { m_scene->SetName(name); });
    reader.SetOnPropertyRead(
        [this](scene::TPersistent& instance, const scene::TPropInfo& prop) { NoteRootSize(instance, prop); });
  };
  if (IsNewFile(path)) StartNewScene();
  else if (!scene::ReadComponentFile(path, m_scene, err, prepare)) return false;
  m_root = scene::AsVisual(m_scene->GetRoot());
  m_scene->Design().SetOnDesignKeyDown(scene::TvgKeyEvent::Bind<&DesignSession::DesignKeyDown>(this));
  m_form->SetOnCloseQuery(scene::TCloseQueryEvent::Bind<&DesignSession::FormCloseQuery>(this));
  m_designer.SetModified(false);
  return true;
}

// A name that names no file yet, or an empty file, is a new scene, as in
// an editor: it is written on the first save.
bool DesignSession::IsNewFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return true;
  return std::filesystem::is_regular_file(status) && std::filesystem::file_size(path, error) == 0 && !error;
}

void DesignSession::StartNewScene() {
  m_scene->Design().CreateDesignRoot();
  scene::TvgVisualObject* root = scene::AsVisual(m_scene->GetRoot());
  if (!root) return;
  m_rootSize = { float(kWidth), float(kHeight) };
  root->SetWidth(kWidth);
  root->SetHeight(kHeight);
}

void DesignSession::NoteRootSize(scene::TPersistent& instance, const scene::TPropInfo& prop) {
  scene::TvgObject* root = m_scene->GetRoot();
  if (!root || &instance != root || prop.Kind() != scene::TPropKind::Float) return;
  if (prop.Name() == u"Width") m_rootSize.Width = float(prop.GetFloat(instance));
  if (prop.Name() == u"Height") m_rootSize.Height = float(prop.GetFloat(instance));
}

void DesignSession::Show() {
  m_application.SetMainForm(m_form.get());
  UpdateCaption();
  m_form->Show();
  m_pane->Show(kLeft + kWidth + kGap, kTop, kHeight);
  // The keys go to the design window first.
  if (platform::Window* window = m_scene->GetWindow()) window->SetFocus();
}

void DesignSession::Save(const std::filesystem::path& path) {
  // A value typed into the inspector goes with the rest; one the property
  // refuses stops the save, so that no file lacks what the user typed.
  m_pane->CommitEdit();
  platform::TMemoryStream binary, text;
  {
    scene::TvgVisualObject* root = scene::AsVisual(m_scene->GetRoot());
    if (root != m_root.Get()) root = nullptr;
    const TRootLaidOutAsRead asRead(root, m_rootSize);
    scene::TWriter writer(binary);
    // A size the file did not give the root is one its scene sets.
    writer.SetPropertyFilter([this, root](const scene::TPersistent& instance, const scene::TPropInfo& prop) {
      if (&instance != root) return true;
      if (prop.Name() == u"Width") return m_rootSize.Width.has_value();
      if (prop.Name() == u"Height") return m_rootSize.Height.has_value();
      return true;
    });
    writer.WriteRootComponent(m_scene);
  }
  binary.SetPosition(0);
  scene::ObjectBinaryToText(binary, text);
  platform::WriteOutputFile(path, text.Bytes());
  if (path == m_path) m_designer.SetModified(false);
}

scene::TPersistent* DesignSession::FindObject(std::u16string_view name) const {
  if (platform::SameText(m_scene->GetName(), name)) return m_scene;
  for (int i = 0; i < m_scene->GetCount(); ++i)
    if (scene::TvgObject* found = FindInTree(*m_scene->GetChildrenObject(i), name)) return found;
  const scene::TForm* window = DesignWindow();
  return window ? FindOwned(*window, name) : nullptr;
}

scene::TForm* DesignSession::DesignWindow() const {
  const std::vector<scene::TForm*>& forms = m_application.Forms();
  for (auto at = forms.rbegin(); at != forms.rend(); ++at)
    if (*at != m_form.get() && *at != &m_pane->Form() && (*at)->GetVisible()) return *at;
  return nullptr;
}

void DesignSession::Select(scene::TvgVisualObject& object) {
  m_scene->SetSelected(&object);
  object.DesignSelect();
  m_designer.SelectObject(m_form.get(), &object, {});
}

void DesignSession::Inspect(const std::string& property, const std::string& value) {
  scene::TvgVisualObject* selected = m_scene->GetSelected();
  if (!selected) throw std::invalid_argument("nothing is selected");
  m_pane->Inspect(selected);
  m_pane->SetValue(property, value);
}

void DesignSession::ChooseMenu(const std::string& path) {
  scene::TvgPopupMenu* open = m_menu.GetMenu();
  if (!open || !open->IsOpen()) m_menu.Build(*m_scene);
  scene::TvgMenuItem* item = m_menu.FindItem(Utf8ToUtf16(path));
  if (!item || !item->IsSelectable() || item->GetCount() > 0) throw std::invalid_argument("no menu item " + path);
  m_menu.GetMenu()->Choose(item);
}

void DesignSession::SaveKeyDown(uint16_t& key, char16_t& keyChar, scene::TShiftState shift) {
  const bool save = shift.Contains(platform::ssCtrl) && (key == 'S' || keyChar == u's' || keyChar == u'S');
  if (!save) return;
  key = 0;
  keyChar = 0;
  SaveOrTell();
}

void DesignSession::DesignKeyDown(uint16_t& key, char16_t& keyChar, scene::TShiftState shift) {
  SaveKeyDown(key, keyChar, shift);
  if (key != 0 && m_menu.EditShortcut(*m_scene, key, keyChar, shift)) {
    key = 0;
    keyChar = 0;
    return;
  }
  if (key != platform::vk::Escape || !m_scene->GetSelected()) return;
  // Parts of the file only: a control's content holder is written as the control.
  scene::TvgObject* parent = m_scene->GetSelected()->GetParent();
  while (parent && !parent->GetStored()) parent = parent->GetParent();
  scene::TvgVisualObject* visual = scene::AsVisual(parent);
  if (!visual) return;
  key = 0;
  keyChar = 0;
  Select(*visual);
}

bool DesignSession::SaveOrTell() {
  // A refused inspector value is told as the inspector tells it, not as a
  // failure of the file.
  if (!CommitEditOrTell()) return false;
  try {
    Save(m_path);
    return true;
  } catch (const std::exception& error) {
    ShowMessage(Utf8ToUtf16(m_path.string() + ": " + error.what()));
    return false;
  }
}

bool DesignSession::CommitEditOrTell() {
  try {
    m_pane->CommitEdit();
    return true;
  } catch (const std::exception& error) {
    ShowMessage(Utf8ToUtf16(error.what()));
    return false;
  }
}

void DesignSession::FormCloseQuery(scene::TObject*, bool& canClose) {
  // A value typed into the inspector is a change too; a refused one keeps
  // the window open on the row that shows the value kept.
  if (!CommitEditOrTell()) {
    canClose = false;
    return;
  }
  if (!m_designer.GetModified()) return;
  const scene::UnicodeString question = u"Save the changes to " + Utf8ToUtf16(m_path.filename().string()) + u"?";
  const scene::TModalResult answer = m_askToSave ? m_askToSave(question) : AskToSave(question);
  if (answer == kAnswerYes) canClose = SaveOrTell();
  else canClose = answer == kAnswerNo;
}

scene::TModalResult DesignSession::AskToSave(const scene::UnicodeString& question) {
  const scene::TvgMessageButtons buttons { scene::vgButtonYes, scene::vgButtonNo, scene::vgButtonCancel };
  return scene::MessagePopup(u"vgdesign", question, scene::vgMessageConfirmation, buttons, m_scene);
}

void DesignSession::UpdateCaption() {
  if (!m_form) return;
  const scene::UnicodeString name = Utf8ToUtf16(m_path.filename().string());
  m_form->SetCaption((m_designer.GetModified() ? u"*" : u"") + name + u" - vgdesign");
}

void DesignSession::ShowMessage(const scene::UnicodeString& message) {
  m_lastMessage = message;
  if (m_interactive) {
    scene::ShowSystemMessageBox(u"vgdesign", message);
    return;
  }
  const std::string text = Utf16ToUtf8(message);
  std::fprintf(stderr, "vgdesign: %s\n", text.c_str());
}

}  // namespace vgdesign
