/*
 * Helpers for the archive tests that build 7z archives by running the 7z command-line program and
 * then inspect what an extraction wrote. MakeArchive first writes the file set with WriteFiles
 * into a "<name>.src" folder under the work folder. It then runs "7z a" through RunTool from
 * inside that folder, so the stored names are relative; RenameEntry runs "7z rn" the same way.
 * ReadTree turns a folder back into the same name-to-content map used as input, and
 * HasTemporaryFiles searches the names in that map. NoiseBytes gives repeatable data that does not
 * pack, and VolumesOf lists the numbered pieces of a split archive.
 */
#include "ArchiveFixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace archive_fixtures {

// The child starts with all three standard streams on /dev/null and runs inside folder. argv only
// borrows the c_str buffers of arguments, which stay alive for the whole call. arguments must hold
// at least the program name, which posix_spawnp looks up on PATH.
int RunTool(const std::vector<std::string>& arguments, const std::filesystem::path& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot run " + arguments[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal has no exit code, so it is reported as 128, which callers treat as
  // a failure like any other nonzero code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

void WriteFiles(const std::filesystem::path& folder, const TFileSet& files) {
  for (const auto& [name, content] : files) {
    const std::filesystem::path path = folder / name;
    // A trailing "/" marks an empty folder: only the folder is made and no file is written.
    if (name.ends_with('/')) {
      std::filesystem::create_directories(path);
      continue;
    }
    std::filesystem::create_directories(path.parent_path());
    // The parent folders are made first so that nested names such as "dir/b.txt" can be opened.
    // The temporary stream is closed at the end of the statement, and it replaces any earlier file
    // of that name.
    std::ofstream(path, std::ios::binary) << content;
  }
}

std::filesystem::path MakeArchive(const std::filesystem::path& work, const std::string& name, const TFileSet& files,
                                  const std::string& password, const std::vector<std::string>& flags) {
  const std::filesystem::path source = work / (name + ".src");
  std::filesystem::create_directories(source);
  WriteFiles(source, files);
  const std::filesystem::path archive = work / name;
  // The argument order is type, password, the caller's flags, then quiet and yes-to-all switches,
  // the archive path, and last the member names.
  std::vector<std::string> command { "7z", "a", "-t7z", "-p" + password };
  command.insert(command.end(), flags.begin(), flags.end());
  command.insert(command.end(), { "-bd", "-y", archive.string() });
  for (const auto& entry : files) {
    std::string member = entry.first;
    // 7z is given a folder without its trailing "/", and it still stores it as a folder entry.
    if (member.ends_with('/')) member.pop_back();
    command.push_back(member);
  }
  if (RunTool(command, source) != 0) throw std::runtime_error("7z a failed for " + name);
  return archive;
}

void RenameEntry(const std::filesystem::path& archive, const std::string& password, const std::string& from,
                 const std::string& to) {
  // The tool runs in the archive's own folder, and any nonzero exit code throws.
  if (RunTool({ "7z", "rn", "-p" + password, "-bd", "-y", archive.string(), from, to }, archive.parent_path()) != 0)
    throw std::runtime_error("7z rn failed");
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::stringstream content;
  content << stream.rdbuf();
  return content.str();
}

std::string NoiseBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  // For seed 0 the state starts at 1 rather than 0, which matters because a xorshift state of 0
  // would stay 0 and give only zero bytes.
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  for (char& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Each byte is taken from bits 24 to 31 of the state after three xorshift steps.
    byte = char(state >> 24);
  }
  return bytes;
}

std::vector<std::filesystem::path> VolumesOf(const std::filesystem::path& archive) {
  std::vector<std::filesystem::path> volumes;
  for (int number = 1;; ++number) {
    char suffix[8];
    // 1 gives ".001" and 1000 gives ".1000", which still fits in 8 chars with the terminator.
    std::snprintf(suffix, sizeof suffix, ".%03d", number);
    std::filesystem::path volume = archive;
    volume += suffix;
    // The list ends at the first missing number: an archive with no ".001" gives an empty list,
    // and a gap hides every later volume.
    if (!std::filesystem::exists(volume)) return volumes;
    volumes.push_back(volume);
  }
}

TFileSet ReadTree(const std::filesystem::path& folder) {
  TFileSet tree;
  // A missing folder reads as an empty tree, so a destination that was never made compares equal
  // to an empty TFileSet.
  if (!std::filesystem::exists(folder)) return tree;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = item.path().lexically_relative(folder).string();
    // The symlink check comes first so a link to a folder is recorded as a link and not as a
    // folder. Every folder, empty or not, gets its own "name/" key.
    if (item.is_symlink()) tree[name] = "-> " + std::filesystem::read_symlink(item.path()).string();
    else if (item.is_directory()) tree[name + "/"] = "";
    else tree[name] = ReadFile(item.path());
  }
  return tree;
}

bool HasTemporaryFiles(const std::filesystem::path& folder) {
  for (const auto& [name, content] : ReadTree(folder))
    if (name.find(".dbi-") != std::string::npos) return true;
  return false;
}

}  // namespace archive_fixtures
