/*
 * Splits filter pattern lists, matches file names against a filter with fnmatch, and lists a
 * folder as its sub-folders followed by its matching files. The two groups are each sorted by file
 * name.
 */
#include "scene/design/FileListing.h"

#include <fnmatch.h>

#include <algorithm>

namespace scene {

std::vector<platform::UnicodeString> SplitFilterPatterns(const platform::UnicodeString& patterns) {
  std::vector<platform::UnicodeString> list;
  size_t start = 0;
  // Using "<=" takes the piece after the last ';', and empty pieces are skipped, so
  // "*.bmp;;*.png;" gives {"*.bmp", "*.png"}.
  while (start <= patterns.size()) {
    size_t end = patterns.find(u';', start);
    if (end == platform::UnicodeString::npos) end = patterns.size();
    if (end > start) list.push_back(patterns.substr(start, end - start));
    start = end + 1;
  }
  return list;
}

bool MatchesFilter(const std::filesystem::path& fileName, const TFileFilter* filter) {
  if (!filter || filter->patterns.empty()) return true;
  const std::string name = fileName.filename().string();
  return std::any_of(filter->patterns.begin(), filter->patterns.end(), [&](const platform::UnicodeString& pattern) {
    // FNM_CASEFOLD ignores case. FNM_PERIOD makes a leading dot match only a written dot, so "*"
    // does not match ".profile".
    return fnmatch(platform::Utf16ToUtf8(pattern).c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0;
  });
}

std::vector<TFileEntry> ListFolder(const std::filesystem::path& folder, const TFileFilter* filter,
                                   std::error_code& error) {
  namespace fs = std::filesystem;
  std::vector<TFileEntry> folders, files;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  if (error) return {};
  // A failed step sets error and ends the loop, and the whole list is then discarded.
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    // A separate code keeps an entry whose type cannot be read from ending the listing; both
    // checks give false and the entry is left out.
    std::error_code entryError;
    // Folders are listed whatever the filter.
    if (it->is_directory(entryError)) folders.push_back({ it->path(), true });
    else if (it->is_regular_file(entryError) && MatchesFilter(it->path(), filter))
      files.push_back({ it->path(), false });
  }
  if (error) return {};
  // Only the final name is compared, with std::filesystem::path ordering.
  const auto byName = [](const TFileEntry& a, const TFileEntry& b) { return a.path.filename() < b.path.filename(); };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  folders.insert(folders.end(), files.begin(), files.end());
  return folders;
}

}  // namespace scene
