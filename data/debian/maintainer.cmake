# The package's maintainer, named as Debian's own tools name it: DEBFULLNAME and DEBEMAIL, read
# when the package is made (cpack reads this file then; the install step writes the changelog).
# Without DEBEMAIL the package names its developers at a placeholder address, and says so.
function(quorlith_maintainer out)
  set(name "$ENV{DEBFULLNAME}")
  if(name STREQUAL "")
    set(name "The Quorlith developers")
  endif()
  set(email "$ENV{DEBEMAIL}")
  if(email MATCHES "^(.*[^ ]) *<(.+)>$")
    # DEBEMAIL may hold "Name <address>", as dch accepts.
    if("$ENV{DEBFULLNAME}" STREQUAL "")
      set(name "${CMAKE_MATCH_1}")
    endif()
    set(email "${CMAKE_MATCH_2}")
  endif()
  if(email STREQUAL "")
    set(email "quorlith@invalid")
  endif()
  set(${out} "${name} <${email}>" PARENT_SCOPE)
endfunction()

function(quorlith_warn_without_maintainer)
  if("$ENV{DEBEMAIL}" STREQUAL "")
    message(NOTICE "cpack: DEBEMAIL is not set, so the package's maintainer is the placeholder "
                   "quorlith@invalid, which lintian rejects: set DEBEMAIL (your e-mail address) and "
                   "DEBFULLNAME (your name), as for Debian's tools.")
  endif()
endfunction()
