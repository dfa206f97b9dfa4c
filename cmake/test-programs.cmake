# The programs the tests run, looked up when the build is configured: each
# is a cache entry PRAVIK_PROGRAM_<name>, so that scripts/check-packages.sh
# checks that a package scripts/install-packages.sh installs provides it (and
# fails where none does). A test that runs one of them by name takes the path
# found here (pravik_paths with PRAVIK_PROGRAM_<name>); a program that a test
# names by its path or finds on the PATH (OnPath) is named here too, which
# the check verifies in the test sources.
set(PRAVIK_TEST_PROGRAMS
  cobc      # the generated COBOL servers compiled (gnucobol3)
  cc        # the generated C servers compiled
  Xvfb      # the windows' display
  openbox   # the window manager on it
  xdotool   # a person's keys and clicks, and the windows found by title
  xwininfo  # where a window's client area lies (x11-utils)
  xprop     # what a window asks of the window manager (x11-utils)
  ip        # the router's test nodes in network namespaces
  sh bash true cp touch)
set(PRAVIK_TEST_PROGRAMS "${PRAVIK_TEST_PROGRAMS}" CACHE INTERNAL "the programs the tests run")
foreach(program IN LISTS PRAVIK_TEST_PROGRAMS)
  find_program(PRAVIK_PROGRAM_${program} ${program} PATHS /usr/sbin /sbin)
  if(NOT PRAVIK_PROGRAM_${program})
    message(STATUS "The tests run ${program}, which is not installed: scripts/install-packages.sh installs it")
  endif()
endforeach()
