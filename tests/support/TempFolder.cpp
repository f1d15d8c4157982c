/*
 * Makes a unique folder under the system temporary folder with mkdtemp, writes files into it, and
 * removes it on destruction. Before removing, it gives back write permission on subfolders so
 * their contents can be deleted.
 */
#include "tests/support/TempFolder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace testing_support {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // mkdtemp overwrites the six X characters in place, so afterwards the string holds the made
  // path.
  std::string pattern = (fs::temp_directory_path() / "dbi-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  m_path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code error;
  // Tests may leave folders without write permission behind: give it back first.
  for (auto it = fs::recursive_directory_iterator(m_path, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (it->is_directory(error) && !it->is_symlink(error)) ::chmod(it->path().c_str(), 0700);
  // Errors are collected into error instead of thrown, since a throw from a destructor would end
  // the program.
  fs::remove_all(m_path, error);
}

fs::path TempFolder::WriteFile(const fs::path& relative, std::string_view content) const {
  const fs::path path = m_path / relative;
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(content.data(), std::streamsize(content.size()));
  // Checked after the write, so a failed open and a failed write both throw.
  if (!file) throw std::runtime_error("cannot write " + path.string());
  return path;
}

}  // namespace testing_support
