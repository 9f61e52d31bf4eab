# Run at install time (cmake --install, cpack): the Debian changelog with the packager as the
# maintainer, compressed as Debian wants it. Set by the caller: QUORLITH_CHANGELOG_IN,
# QUORLITH_DEBIAN_DIR, PROJECT_VERSION, QUORLITH_RELEASE_DATE_RFC2822, QUORLITH_CHANGELOG_OUT.
include(${QUORLITH_DEBIAN_DIR}/maintainer.cmake)
quorlith_maintainer(QUORLITH_MAINTAINER)
configure_file(${QUORLITH_CHANGELOG_IN} ${QUORLITH_CHANGELOG_OUT} @ONLY)
execute_process(COMMAND gzip -9 -n -c ${QUORLITH_CHANGELOG_OUT} OUTPUT_FILE ${QUORLITH_CHANGELOG_OUT}.gz
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress the changelog")
endif()
file(INSTALL ${QUORLITH_CHANGELOG_OUT}.gz DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc/quorlith"
     RENAME changelog.gz)
