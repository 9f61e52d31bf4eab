# Fails when a file of the program reaches past the emulated PC: a platform header other than the
# PC's two public ones (the graphics library's graphics.h and pc.h), or anything of the host's own
# (SDL, the browser, threads, sleeping, the clock, files, the console, the environment). The program
# runs on the emulated PC alone, so a scripted run gives the same picture at any speed on any host.
# Run as: cmake -DROOT_DIR=<repository> -DPROGRAM_FILES=<list file> -P program_includes.cmake
# where the list file names the program target's sources, one a line (written by the build, so a
# new program folder is checked as soon as the build has it).
cmake_minimum_required(VERSION 3.25)

set(allowed "platform/graphics/graphics.h" "platform/machine/pc.h")

# Host headers, each regular expression followed by what it would reach. <cstdio> and <cstdlib> are
# let in for formatting and conversions (snprintf, atoi, abs); their host calls are refused below.
set(refused_headers
  "^(thread|future|mutex|shared_mutex|condition_variable|atomic|semaphore|latch|barrier|stop_token|pthread\\.h|threads\\.h)$"
  "host threads (and sleeping: the program waits only on the PC's keyboard and clock)"
  "^(chrono|ctime|time\\.h|sys/time\\.h|sys/times\\.h)$"
  "the host clock (the PC's clock is platform::time and elapsed_clock)"
  "^(fstream|filesystem|iostream|print|syncstream)$"
  "host files or the host console (the backends write every file)"
  "^(unistd\\.h|fcntl\\.h|dirent\\.h|spawn\\.h|dlfcn\\.h|poll\\.h|sys/.*|windows\\.h|io\\.h|csignal|signal\\.h)$"
  "the host system (files, sleeping, processes, signals)"
  "^(clocale|locale|locale\\.h)$"
  "the host's locale (it would change how numbers are written)"
  "^(random)$"
  "random numbers of its own (the PC's rand and srand replay with a script's seed)"
  "^(SDL.*|SDL2/.*)$"
  "SDL (only the desktop backend sees it)"
  "^(emscripten\\.h|emscripten/.*)$"
  "the browser (only the browser backend sees it)"
  "^(X11/.*)$"
  "the display (only the desktop backend sees it)")

# The host calls of <cstdio> and <cstdlib>, found as calls (or streams) in code outside comments.
set(host_call_names "fopen|freopen|fdopen|tmpfile|tmpnam|printf|fprintf|vprintf|vfprintf|puts|fputs|putchar|fputc|getchar|fgetc|fgets|gets|scanf|fscanf|perror|getenv|setenv|putenv|system|popen")
set(host_calls "(^|[^A-Za-z0-9_])(${host_call_names})[ \t]*\\(")
set(host_streams "(^|[^A-Za-z0-9_])(stdin|stdout|stderr)([^A-Za-z0-9_]|$)")
set(host_random "std::(s?rand)[ \t]*\\(")

function(refusal_of header out)
  set(reason "")
  if(header MATCHES "(^|/)platform/")
    string(REGEX REPLACE "^.*(platform/.*)$" "\\1" from_platform "${header}")
    if(NOT from_platform IN_LIST allowed)
      set(reason "a platform header but graphics.h and pc.h")
    endif()
  else()
    list(LENGTH refused_headers n)
    math(EXPR last "${n} - 1")
    foreach(i RANGE 0 ${last} 2)
      math(EXPR j "${i} + 1")
      list(GET refused_headers ${i} pattern)
      if(header MATCHES "${pattern}")
        list(GET refused_headers ${j} reason)
        break()
      endif()
    endforeach()
  endif()
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${PROGRAM_FILES}")
  message(FATAL_ERROR "no list of the program's files at \"${PROGRAM_FILES}\" (the build writes it)")
endif()
file(STRINGS "${PROGRAM_FILES}" files)

set(violations "")
set(checked 0)
foreach(path ${files})
  math(EXPR checked "${checked} + 1")
  file(RELATIVE_PATH shown ${ROOT_DIR} ${path})
  file(STRINGS ${path} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(header ${CMAKE_MATCH_2})
    refusal_of("${header}" reason)
    if(reason)
      if(CMAKE_MATCH_1 STREQUAL "<")
        string(APPEND violations "  ${shown}: <${header}>: ${reason}\n")
      else()
        string(APPEND violations "  ${shown}: \"${header}\": ${reason}\n")
      endif()
    endif()
  endforeach()

  file(READ ${path} code)
  string(REGEX REPLACE "//[^\n]*" "" code "${code}")
  string(REGEX REPLACE "\"([^\"\\\\\n]|\\\\.)*\"" "\"\"" code "${code}")
  # Host calls and streams of <cstdio> and <cstdlib>, then the host's random numbers.
  set(names "")
  foreach(pattern "${host_calls}" "${host_streams}")
    string(REGEX MATCHALL "${pattern}" found "${code}")
    foreach(hit ${found})
      string(REGEX REPLACE "${pattern}" "\\2" name "${hit}")
      list(APPEND names "${name}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES names)
  foreach(name ${names})
    string(APPEND violations "  ${shown}: ${name}: the host's files, console, environment or processes\n")
  endforeach()
  string(REGEX MATCHALL "${host_random}" found "${code}")
  set(names "")
  foreach(hit ${found})
    string(REGEX REPLACE "${host_random}" "std::\\1" name "${hit}")
    list(APPEND names "${name}")
  endforeach()
  list(REMOVE_DUPLICATES names)
  foreach(name ${names})
    string(APPEND violations "  ${shown}: ${name}: random numbers of the host's (the PC's rand and srand replay with "
                             "a script's seed)\n")
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no program files in \"${PROGRAM_FILES}\"")
endif()
if(violations)
  # Unformatted, one line a refusal (an error message of CMake's own would be rewrapped).
  message(NOTICE "The program reaches the PC only through platform/graphics/graphics.h and "
                 "platform/machine/pc.h, and nothing of the host; these files reach past it:\n"
                 "${violations}")
  message(FATAL_ERROR "program files reach past the emulated PC (listed above)")
endif()
message(STATUS "${checked} program files reach nothing but graphics.h and pc.h")
