#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Watches a folder (not the folders below it) through inotify and tells every
// name that appeared in it while watched: made, linked or moved in, also one
// gone again since. A file that ever had a name a SIGKILL could have left
// shows here.
class NamesSeenInFolder {
 public:
  explicit NamesSeenInFolder(const std::filesystem::path& folder);
  ~NamesSeenInFolder();
  NamesSeenInFolder(const NamesSeenInFolder&) = delete;
  NamesSeenInFolder& operator=(const NamesSeenInFolder&) = delete;

  // The names that appeared since the watch began, in order; repeated names once each.
  std::vector<std::string> Names();

 private:
  int m_fd { -1 };
  std::vector<std::string> m_names;
};

}  // namespace testing_support
