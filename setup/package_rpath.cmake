# A program of the installation package loads the libraries installed
# beside it: its run path becomes its own folder, in place of the build
# tree's library folders that the build wrote.
#   cmake -DPROGRAM=<file> -P package_rpath.cmake
file(RPATH_SET FILE "${PROGRAM}" NEW_RPATH "$ORIGIN")
