#pragma once

#include <filesystem>

namespace testing_support {

// Counts through inotify how often a file is opened while watched, by any
// process: a read of it shows as an open first.
class OpensOfFile {
 public:
  explicit OpensOfFile(const std::filesystem::path& file);
  ~OpensOfFile();
  OpensOfFile(const OpensOfFile&) = delete;
  OpensOfFile& operator=(const OpensOfFile&) = delete;

  // The opens seen since the watch began.
  int Count();

 private:
  int m_fd { -1 };
  int m_count { 0 };
};

}  // namespace testing_support
