/*
 * Keeps a style sheet in three linked forms: the text lines of Resource, the object tree in
 * m_root, and the binary ResourcesBin property of the component stream. Changed lines are parsed
 * into a new root, while a binary read or SetRoot replaces the root directly. Every path ends in
 * TakeRoot, which re-styles the registered scenes. A FileName is read into the lines, which then
 * rebuild the sheet.
 */
#include "scene/styles/TvgResources.h"

#include <algorithm>

#include "platform/base/Streams.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/core/TFiler.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

TvgResources::TvgResources(TComponent* owner) : TComponent(owner) {
  m_resource->SetOnChange(TNotifyEvent::Bind<&TvgResources::DoResourceChanged>(this));
}

TvgResources::~TvgResources() {
  // The sheet's objects go first, while the scenes may still ask for them.
  m_resource->SetOnChange({});
  m_root.reset();
}

void TvgResources::SetResource(TvgWideStrings* lines) { m_resource->Assign(lines); }

void TvgResources::SetFileName(const UnicodeString& name) {
  if (name == m_fileName) return;
  m_fileName = name;
  // During streaming the read waits for Loaded, when every property has been read.
  if (!IsLoading()) ReadFile();
}

void TvgResources::RemoveSceneUpdater(IvgScene* scene) {
  const auto found = std::find(m_sceneUpdaters.begin(), m_sceneUpdaters.end(), scene);
  // Only the first match goes, so a scene added twice stays listed until it is removed twice.
  if (found != m_sceneUpdaters.end()) m_sceneUpdaters.erase(found);
}

void TvgResources::UpdateScenes() {
  // A scene may leave the list (or a new one join it) while it re-styles.
  const std::vector<IvgScene*> scenes = m_sceneUpdaters;
  for (IvgScene* scene : scenes)
    if (std::find(m_sceneUpdaters.begin(), m_sceneUpdaters.end(), scene) != m_sceneUpdaters.end())
      scene->UpdateResource();
}

void TvgResources::FillStrings() {
  if (!m_root) return;
  platform::TMemoryStream text;
  m_root->SaveToStream(text);
  text.SetPosition(0);
  // This load fires DoResourceChanged, which parses the text back and replaces the current root.
  m_resource->LoadFromStream(text);
}

void TvgResources::SaveToBinFile(const std::filesystem::path& hostPath) const {
  platform::TMemoryStream bytes;
  WriteResources(bytes);
  bytes.SaveToFile(hostPath);
}

void TvgResources::DefineProperties(TFiler& filer) {
  TComponent::DefineProperties(filer);
  filer.DefineBinaryProperty(
      u"ResourcesBin", [this](platform::TStream& stream) { ReadResources(stream); },
      [this](platform::TStream& stream) { WriteResources(stream); }, m_root != nullptr);
}

void TvgResources::Loaded() {
  TComponent::Loaded();
  // A file found here is loaded into the lines and replaces the sheet read from ResourcesBin;
  // without one, that sheet stays.
  ReadFile();
}

void TvgResources::DoResourceChanged(TObject*) {
  m_root.reset();
  const std::string text = platform::Utf16ToUtf8(m_resource->GetTextStr());
  // Empty lines leave no root, yet TakeRoot still re-styles the scenes with nullptr.
  if (!text.empty()) {
    const std::string bytes = "\xEF\xBB\xBF" + text;
    platform::TMemoryStream stream(bytes.data(), bytes.size());
    m_root.reset(CreateObjectFromStream(nullptr, stream));
  }
  // Released first, or TakeRoot's reset would free the very object it is handed.
  TakeRoot(m_root.release());
}

void TvgResources::ReadResources(platform::TStream& stream) {
  m_root.reset();
  TakeRoot(CreateObjectFromBinStream(nullptr, stream));
}

void TvgResources::WriteResources(platform::TStream& stream) const {
  if (m_root) m_root->SaveToBinStream(stream);
}

void TvgResources::TakeRoot(TvgObject* root) {
  m_root.reset(root);
  // Parts hidden while a sheet was designed show in the controls' copies.
  if (TvgVisualObject* visual = AsVisual(root)) visual->UpdateDesignHide(false);
  UpdateScenes();
}

void TvgResources::ReadFile() {
  if (m_fileName.empty()) return;
  const std::filesystem::path given(platform::Utf16ToUtf8(m_fileName));
  std::error_code error;
  // An absolute name makes both tries the same path, and an unknown program folder makes the first
  // try the name alone. If no file is found, the lines stay as they are.
  for (const std::filesystem::path& path : { ProgramFolder() / given, given }) {
    if (!std::filesystem::is_regular_file(path, error)) continue;
    m_resource->LoadFromFile(path);
    return;
  }
}

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

void RegisterResourcesClasses() {
  Classes()
      .Class<TvgResources, TComponent>(u"TvgResources")
      .Owned(u"Resource", &TvgResources::GetResource, &TvgResources::SetResource)
      .Stored(false)
      .Prop(u"FileName", &TvgResources::GetFileName, &TvgResources::SetFileName);
  RegisterClasses<TvgResources>();
}

}  // namespace scene
