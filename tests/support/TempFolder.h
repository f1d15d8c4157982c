#pragma once

#include <filesystem>
#include <string_view>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with all it holds
// when the object goes away.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  // Writes a file (creating its folders) and returns its path.
  std::filesystem::path WriteFile(const std::filesystem::path& relative, std::string_view content) const;

 private:
  std::filesystem::path m_path;
};

}  // namespace testing_support
