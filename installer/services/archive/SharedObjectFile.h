#pragma once

#include <filesystem>
#include <span>

namespace installer::archive {

// Whether a file is a whole shared object that this program could load: its
// ELF headers are of this machine's kind and every part the loader maps lies
// within the file. Only the headers are read; nothing is mapped.
bool IsWholeSharedObject(const std::filesystem::path& file);

// Whether a whole shared object defines every one of `names` in its dynamic
// symbol table, for the loader to find. Only its tables are read: nothing is
// mapped and none of its code runs.
bool DefinesEverySymbol(const std::filesystem::path& file, std::span<const char* const> names);

}  // namespace installer::archive
