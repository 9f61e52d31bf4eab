# Fails when a source file of a folder below src/ is not named in its folder's README.md, or the
# folder has none: each folder says in a paragraph per file what it holds. A file in a folder
# without a README of its own (platform/graphics/private/) is named by its path from the nearest
# folder above that has one. A name counts as `stem.` or `stem` in backquotes, so `keys.h/.cpp`
# and `png.*` both name their pair.
# Run as: cmake -DSOURCE_DIR=<repository>/src -P folder_readmes.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE sources ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(missing "")
set(checked 0)
foreach(path ${sources})
  get_filename_component(dir ${path} DIRECTORY)
  if(dir STREQUAL SOURCE_DIR)
    continue()  # the launchers beside the folders are described in the top README
  endif()
  get_filename_component(stem ${path} NAME_WE)
  # The nearest folder with a README, and the file's path from it.
  set(home ${dir})
  while(NOT EXISTS ${home}/README.md AND NOT home STREQUAL SOURCE_DIR)
    get_filename_component(home ${home} DIRECTORY)
  endwhile()
  file(RELATIVE_PATH shown ${SOURCE_DIR} ${path})
  if(home STREQUAL SOURCE_DIR)
    string(APPEND missing "  src/${shown}: its folder has no README.md\n")
    continue()
  endif()
  file(RELATIVE_PATH from_home ${home} ${dir})
  if(from_home)
    set(name "${from_home}/${stem}")
  else()
    set(name "${stem}")
  endif()
  math(EXPR checked "${checked} + 1")
  file(READ ${home}/README.md text)
  string(FIND "${text}" "`${name}." at_dot)
  string(FIND "${text}" "`${name}`" at_whole)
  if(at_dot EQUAL -1 AND at_whole EQUAL -1)
    file(RELATIVE_PATH readme ${SOURCE_DIR} ${home}/README.md)
    string(APPEND missing "  src/${shown}: not named in src/${readme}\n")
  endif()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no source files found in the folders below ${SOURCE_DIR}")
endif()
if(missing)
  message(FATAL_ERROR "Every source file has a paragraph in its folder's README.md; these have "
                      "none:\n${missing}")
endif()
message(STATUS "${checked} source files are each named in their folder's README.md")
