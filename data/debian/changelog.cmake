# Run at install time (cmake --install, cpack): the Debian changelog with the packager as the
# maintainer, compressed as Debian wants it. Set by the caller: QUORLITH_CHANGELOG_IN,
# QUORLITH_DEBIAN_DIR, PROJECT_VERSION, QUORLITH_RELEASE_DATE_RFC2822.
include(${QUORLITH_DEBIAN_DIR}/maintainer.cmake)
quorlith_maintainer(QUORLITH_MAINTAINER)
# Written straight into the destination, which each installation has to itself: a shared
# scratch file would be overwritten by installations running side by side (the tests run three).
set(doc "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/doc/quorlith")
file(MAKE_DIRECTORY "${doc}")
configure_file(${QUORLITH_CHANGELOG_IN} "${doc}/changelog" @ONLY)
execute_process(COMMAND gzip -9 -n -f "${doc}/changelog" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress the changelog")
endif()
message(STATUS "Installing: ${doc}/changelog.gz")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${doc}/changelog.gz")
