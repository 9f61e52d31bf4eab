# make uninstall: removes what `make install` puts under PREFIX (DESTDIR honoured, as for the
# installation). The list is this build's own installation, staged afresh into a scratch
# directory, so it never depends on a manifest that a later installation (a test's scratch one)
# may have replaced. Of the directories, only the program's own ("quorlith" in their path) are
# removed, and only when empty; the desktop's shared ones (share/applications ...) stay.
#   cmake -DQUORLITH_BUILD=BUILD_DIR -DPREFIX=PREFIX -P uninstall.cmake
if(NOT QUORLITH_BUILD OR NOT PREFIX)
  message(FATAL_ERROR "usage: cmake -DQUORLITH_BUILD=BUILD_DIR -DPREFIX=PREFIX -P uninstall.cmake")
endif()
if(NOT EXISTS "${QUORLITH_BUILD}/cmake_install.cmake")
  message(FATAL_ERROR "no build in ${QUORLITH_BUILD}: build first (make build), then make uninstall")
endif()
get_filename_component(prefix "${PREFIX}" ABSOLUTE)
set(target "$ENV{DESTDIR}${prefix}")

string(RANDOM LENGTH 8 tag)
set(stage "${QUORLITH_BUILD}/uninstall-stage-${tag}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage}
                        ${CMAKE_COMMAND} --install ${QUORLITH_BUILD} --prefix ${prefix}
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE "${stage}")
  message(FATAL_ERROR "could not list what the installation holds (cmake --install failed)")
endif()

file(GLOB_RECURSE staged RELATIVE "${stage}${prefix}" LIST_DIRECTORIES false "${stage}${prefix}/*")
set(removed 0)
set(dirs)
foreach(file ${staged})
  if(EXISTS "${target}/${file}" OR IS_SYMLINK "${target}/${file}")
    file(REMOVE "${target}/${file}")
    message(STATUS "Removed: ${target}/${file}")
    math(EXPR removed "${removed} + 1")
  endif()
  get_filename_component(dir "${file}" DIRECTORY)
  while(dir MATCHES "quorlith")
    list(APPEND dirs "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()
file(REMOVE_RECURSE "${stage}")

# Deepest first, so that a folder's emptied subfolders go before it.
list(REMOVE_DUPLICATES dirs)
list(SORT dirs ORDER DESCENDING)
foreach(dir ${dirs})
  file(GLOB left "${target}/${dir}/*")
  if(IS_DIRECTORY "${target}/${dir}" AND NOT left)
    execute_process(COMMAND rmdir "${target}/${dir}")
  endif()
endforeach()
message(STATUS "${removed} files removed from ${target}")
