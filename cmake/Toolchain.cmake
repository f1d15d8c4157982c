# Compiler flags shared by every target of the project.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Threads for every file, not only for those whose libraries ask for them:
# the libraries and programs then compile with one set of flags and share one
# precompiled header, which the compiler refuses across -pthread.
add_compile_options(-pthread)
if(DBI_WERROR)
  add_compile_options(-Werror)
endif()

if(DBI_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(DBI_THREAD_SANITIZE)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# A sanitizer's report needs files and lines, not the full debug information,
# which costs a fifth of the compile time of these builds.
if(DBI_SANITIZE OR DBI_THREAD_SANITIZE)
  add_compile_options(-gline-tables-only)
endif()

if(DBI_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "DBI_FUZZ needs clang (libFuzzer)")
endif()

# The linker clang runs (-fuse-ld), else its default. The test command's trees
# take lld, which links their sanitized programs in two fifths of the time of
# the system's default linker.
set(DBI_LINKER "" CACHE STRING "Linker for clang's -fuse-ld (lld, gold), empty for the default")
if(DBI_LINKER)
  add_link_options(-fuse-ld=${DBI_LINKER})
endif()

# Relative relocations packed (DT_RELR): the loader applies them faster at
# every start, and the programs shrink. Linkers and C libraries without it
# keep the usual form (a linker that does not know the option may only warn).
include(CheckLinkerFlag)
set(packFlags -Wl,-z,pack-relative-relocs,--fatal-warnings)
if(DBI_LINKER)
  list(PREPEND packFlags -fuse-ld=${DBI_LINKER})
endif()
check_linker_flag(CXX "${packFlags}" DBI_LINKER_PACKS_RELOCATIONS)
if(DBI_LINKER_PACKS_RELOCATIONS)
  add_link_options(-Wl,-z,pack-relative-relocs)
endif()

# The 7-Zip library exports Win32-like symbols of its own: never export ours to it.
set(CMAKE_ENABLE_EXPORTS OFF)
