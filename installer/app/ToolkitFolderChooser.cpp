/*
 * A modal folder chooser drawn with the scene toolkit. Each Choose builds a fresh Form from the
 * embedded text layout, shows the start folder and runs the window modally. g_open points at the
 * chooser only while its window is shown, and a Choose made in that time returns nullopt. Form's
 * button and row handlers call back into the chooser, whose ShowFolder stores the current folder,
 * updates the label and buttons and rebuilds the rows from Subfolders. The empty folder stands for
 * the list of drives; a result is set only through Answer, which OK calls.
 */
#include "installer/app/ToolkitFolderChooser.h"

#include <algorithm>
#include <filesystem>

#include "installer/services/MyFileOp.h"
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "platform/Streams.h"
#include "scene/controls/TvgButton.h"
#include "scene/core/ObjectText.h"
#include "scene/shapes/TvgText.h"
#include "scene/visual/TvgLayout.h"
#include "scene/visual/TvgScene.h"

namespace installer {

namespace {

using platform::UnicodeString;

// Set by Choose around ShowModal and returned by Open.
ToolkitFolderChooser* g_open = nullptr;
// Only the first nine subfolders get a row: the list area is 240 high, and nine 26-unit rows take
// 234.
constexpr int kRows = 9;
constexpr float kRowHeight = 26;

// Object text converted to the binary layout each time a Form is built; the handlers and labels
// are looked up by these component names.
constexpr const char kLayout[] = R"(object FolderChooser: TForm
  ClientWidth = 480
  ClientHeight = 400
  Position = poMainFormCenter
  object Scene: TvgScene
    object Root: TvgRectangle
      Align = vaClient
      Fill.Color = '#FFF4F5F7'
      Stroke.Color = '#FF8A8F99'
      object Bar: TvgRectangle
        Align = vaTop
        Height = 28
        Fill.Color = '#FF2E3A48'
        Stroke.Style = vgBrushNone
        OnMouseDown = MoveByBarMouseDown
      end
      object CaptionText: TvgText
        Position.Point = '(14,34)'
        Width = 452
        Height = 38
        HitTest = False
        WordWrap = True
        HorzTextAlign = vgTextAlignNear
        Fill.Color = '#FF1E2530'
      end
      object FolderText: TvgText
        Position.Point = '(14,74)'
        Width = 452
        Height = 20
        HitTest = False
        HorzTextAlign = vgTextAlignNear
        Font.Style = vgFontBold
        Fill.Color = '#FF1E2530'
      end
      object FolderList: TvgLayout
        Position.Point = '(14,98)'
        Width = 452
        Height = 240
        ClipChildren = True
      end
      object ButtonUp: TvgButton
        Position.Point = '(14,356)'
        Width = 60
        Height = 28
        Text = '..'
      end
      object ButtonNewFolder: TvgButton
        Position.Point = '(82,356)'
        Width = 130
        Height = 28
      end
      object ButtonOk: TvgButton
        Position.Point = '(260,356)'
        Width = 100
        Height = 28
        Default = True
      end
      object ButtonCancel: TvgButton
        Position.Point = '(366,356)'
        Width = 100
        Height = 28
        Cancel = True
      end
    end
  end
end
)";

// Empty when no general module exists.
UnicodeString Text(int number) { return GeneralMod ? GeneralMod->TextById(number) : UnicodeString(); }

}  // namespace

// The chooser's window (a plain form read from its layout) and the handlers
// its buttons call back into the chooser through.
class ToolkitFolderChooser::Form final : public scene::TObject {
 public:
  explicit Form(ToolkitFolderChooser& chooser) : m_chooser(chooser), m_window(std::make_unique<scene::TForm>(nullptr)) {
    // The layout is read from text into binary and then into the window, so the named components
    // below exist once this step is done.
    platform::TMemoryStream source(kLayout, sizeof kLayout - 1), binary;
    scene::ObjectTextToBinary(source, binary);
    m_window->ReadLayout(binary.Bytes());
    Bind(u"ButtonUp", scene::TNotifyEvent::Bind<&Form::UpClick>(this));
    Bind(u"ButtonNewFolder", scene::TNotifyEvent::Bind<&Form::NewFolderClick>(this));
    Bind(u"ButtonOk", scene::TNotifyEvent::Bind<&Form::OkClick>(this));
    Bind(u"ButtonCancel", scene::TNotifyEvent::Bind<&Form::CancelClick>(this));
    // Texts 293, 155 and 22 come from the general module; with no module the buttons get empty
    // text.
    Button(u"ButtonNewFolder")->SetText(Text(293));
    Button(u"ButtonOk")->SetText(Text(155));
    Button(u"ButtonCancel")->SetText(Text(22));
  }

  scene::TForm& Window() { return *m_window; }
  scene::TvgButton* Button(std::u16string_view name) {
    return dynamic_cast<scene::TvgButton*>(m_window->FindComponent(name));
  }
  scene::TvgText* Label(std::u16string_view name) { return dynamic_cast<scene::TvgText*>(m_window->FindComponent(name)); }

  // Old rows are freed before new ones are made, so repeated calls do not pile up buttons;
  // m_rowFolders keeps every folder, even those past the ninth, which get no button.
  void SetRows(const std::vector<UnicodeString>& folders) {
    auto* list = dynamic_cast<scene::TvgLayout*>(m_window->FindComponent(u"FolderList"));
    for (scene::TvgButton* row : m_rows) row->Free();
    m_rows.clear();
    m_rowFolders = folders;
    for (size_t i = 0; i < folders.size() && i < size_t(kRows); ++i) {
      auto* row = new scene::TvgButton(m_window.get());
      row->SetParent(list);
      row->GetPosition()->SetPoint({ 0, float(i) * kRowHeight });
      row->SetWidth(list->GetWidth());
      row->SetHeight(kRowHeight - 2);
      row->SetTextAlign(scene::vgTextAlignNear);
      // Entries of three units or fewer, such as "C:\", show whole; deeper folders show only the
      // name ExtractFileName takes from the path without its trailing delimiter.
      row->SetText(folders[i].size() <= 3 ? folders[i] : ExtractFileName(ExcludeTrailingPathDelimiter(folders[i])));
      row->SetName(u"Folder" + IntToStr(int64_t(i + 1)));
      // The tag is the row's index into m_rowFolders, read back by RowClick.
      row->SetTag(int(i));
      row->SetOnClick(scene::TNotifyEvent::Bind<&Form::RowClick>(this));
      m_rows.push_back(row);
    }
  }

 private:
  void Bind(std::u16string_view name, const scene::TNotifyEvent& handler) { Button(name)->SetOnClick(handler); }
  void UpClick(scene::TObject*) { m_chooser.Up(); }
  void NewFolderClick(scene::TObject*) { m_chooser.NewFolder(); }
  // OK answers with the folder on show; the button is disabled while the drive list is shown.
  void OkClick(scene::TObject*) { m_chooser.Answer(m_chooser.m_folder); }
  // Cancel only closes the window, so m_answer stays empty.
  void CancelClick(scene::TObject*) { m_window->Close(); }
  void RowClick(scene::TObject* sender) {
    const auto* row = dynamic_cast<scene::TvgButton*>(sender);
    // The tag is checked against m_rowFolders before it is used as an index.
    if (row && size_t(row->GetTag()) < m_rowFolders.size()) m_chooser.Enter(m_rowFolders[size_t(row->GetTag())]);
  }

  ToolkitFolderChooser& m_chooser;
  std::unique_ptr<scene::TForm> m_window;
  std::vector<scene::TvgButton*> m_rows;
  std::vector<UnicodeString> m_rowFolders;
};

ToolkitFolderChooser::ToolkitFolderChooser(MyFileOp& fileOp) : m_fileOp(fileOp) {}

ToolkitFolderChooser::~ToolkitFolderChooser() = default;

ToolkitFolderChooser* ToolkitFolderChooser::Open() { return g_open; }

std::optional<UnicodeString> ToolkitFolderChooser::Choose(const UnicodeString& caption, const UnicodeString& startFolder) {
  // One chooser at a time: a second request while one is open is a cancel.
  if (g_open) return std::nullopt;
  // A new Form for each call, so rows and handlers never carry over from an earlier choice.
  m_form = std::make_unique<Form>(*this);
  m_form->Label(u"CaptionText")->SetText(caption);
  m_form->Window().SetCaption(caption);
  // Cleared so that an answer from an earlier call is not returned.
  m_answer.reset();
  ShowFolder(startFolder);
  g_open = this;
  m_form->Window().ShowModal();
  // Cleared once the modal loop returns and before the form is destroyed.
  g_open = nullptr;
  m_form.reset();
  return m_answer;
}

void ToolkitFolderChooser::Answer(const UnicodeString& folder) {
  // Ignored when no form is open.
  if (!m_form) return;
  // An empty folder leaves m_answer empty but still ends the modal loop with mrOk, so Choose then
  // returns nullopt.
  if (!folder.empty()) m_answer = IncludeTrailingPathDelimiter(folder);
  m_form->Window().SetModalResult(scene::mrOk);
}

std::vector<UnicodeString> ToolkitFolderChooser::Subfolders(const UnicodeString& folder) const {
  std::vector<UnicodeString> found;
  // The empty folder lists the logical drives as "X:\", in the order found and without sorting.
  if (folder.empty()) {
    for (const TLogicalDriveFound& drive : m_fileOp.FindLogicalDrives())
      found.push_back(drive.driveLetter + u":\\");
    return found;
  }
  // The Windows-form folder is mapped to a host path; a folder without one has no subfolders.
  const auto host = m_fileOp.HostPath(folder);
  std::error_code error;
  if (!host) return found;
  // An error ends the listing quietly, and the folders read so far are still shown.
  for (std::filesystem::directory_iterator it(*host, error), end; !error && it != end; it.increment(error)) {
    // is_directory follows links, so symbolic links to folders are excluded by a separate
    // is_symlink test.
    if (!it->is_directory(error) || it->is_symlink(error)) continue;
    found.push_back(IncludeTrailingPathDelimiter(folder) + platform::Utf8ToUtf16Lenient(it->path().filename().string()) + u"\\");
  }
  std::sort(found.begin(), found.end(), [](const UnicodeString& a, const UnicodeString& b) { return platform::CompareText(a, b) < 0; });
  return found;
}

void ToolkitFolderChooser::ShowFolder(const UnicodeString& folder) {
  m_folder = folder;
  m_form->Label(u"FolderText")->SetText(folder);
  // With no folder (the drive list), OK, New folder and Up are disabled.
  m_form->Button(u"ButtonOk")->SetEnabled(!folder.empty());
  m_form->Button(u"ButtonNewFolder")->SetEnabled(!folder.empty());
  m_form->Button(u"ButtonUp")->SetEnabled(!folder.empty());
  m_form->SetRows(Subfolders(folder));
}

void ToolkitFolderChooser::Enter(const UnicodeString& folder) { ShowFolder(folder); }

void ToolkitFolderChooser::Up() {
  // Without its trailing delimiter a drive root such as "C:\" is two units long, so Up from a root
  // returns to the drive list; deeper folders go to ExtractFilePath of the bare path.
  const UnicodeString bare = ExcludeTrailingPathDelimiter(m_folder);
  ShowFolder(bare.size() <= 2 ? UnicodeString() : ExtractFilePath(bare));
}

void ToolkitFolderChooser::NewFolder() {
  const auto host = m_fileOp.HostPath(m_folder);
  if (!host) return;
  // Text 293, the button's caption, is also the new folder's name, or "New folder" when that text
  // is empty.
  const UnicodeString base = Text(293).empty() ? UnicodeString(u"New folder") : Text(293);
  // Tries base, then "base (2)" up to "base (99)"; create_directory returning false without an
  // error means the name exists, so the next number is tried, while a real error stops.
  for (int number = 1; number < 100; ++number) {
    const UnicodeString name = number == 1 ? base : base + u" (" + IntToStr(number) + u")";
    std::error_code error;
    if (std::filesystem::create_directory(*host / platform::Utf16ToUtf8(name), error)) {
      // The new folder is entered at once.
      Enter(IncludeTrailingPathDelimiter(m_folder) + name + u"\\");
      return;
    }
    if (error) return;
  }
}

}  // namespace installer
