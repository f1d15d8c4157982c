#pragma once

#include <filesystem>

namespace installer::archive {

// Whether a file is a whole shared object that this program could load: its
// ELF headers are of this machine's kind and every part the loader maps lies
// within the file. Only the headers are read; nothing is mapped.
bool IsWholeSharedObject(const std::filesystem::path& file);

}  // namespace installer::archive
