# Read by cpack when it makes the package: the maintainer is the packager (DEBFULLNAME, DEBEMAIL).
include(${CMAKE_CURRENT_LIST_DIR}/maintainer.cmake)
quorlith_maintainer(CPACK_DEBIAN_PACKAGE_MAINTAINER)
quorlith_warn_without_maintainer()
