#!/bin/sh
# Builds the fuzz targets in the fuzz build's own folder:
#   fuzz-build.sh <cmake> <binary folder>
# This runs as one step of the test build, beside the test build's own
# compilations, so its own ninja gets half of the processors this process
# may use (PRAVIK_FUZZ_JOBS overrides), not all of them again.
cmake=$1 dir=$2
jobs=${PRAVIK_FUZZ_JOBS:-}
if [ -z "$jobs" ]; then
  n=$(nproc 2>/dev/null || echo 2)
  jobs=$(( (n + 1) / 2 ))
fi
exec "$cmake" --build "$dir" --target pravik_fuzz_all -j "$jobs"
