#!/usr/bin/env bash
# Runs one libFuzzer target of the fuzz build for a fixed number of inputs.
#   run_fuzz.sh <executable> <runs> <work folder> <seed corpus folder> [<seconds per input>]
# New inputs go to the work folder; the seed corpus is only read. Exit 77
# (skipped) when the fuzz build was not made (no clang). libFuzzer's own
# exit code for a crash is also 77, so a crash, leak or time-out is turned
# into exit 1 here: it must fail the test, never look skipped. An input
# that runs longer than the seconds per input (default 10) is such a time-out.
set -euo pipefail
exe=$1 runs=$2 work=$3 corpus=$4 input_seconds=${5:-10}
if [ ! -x "$exe" ]; then
  echo "fuzz target not built (clang missing): $exe"
  exit 77
fi
mkdir -p "$work"
# The target's temporary files go to a folder of this run's own, removed
# afterwards whatever the target left there.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pravik-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
rc=0
TMPDIR="$scratch" "$exe" -runs="$runs" -seed=1 -timeout="$input_seconds" -rss_limit_mb=2048 -error_exitcode=1 -timeout_exitcode=1 -artifact_prefix="$work/" "$work" "$corpus" || rc=$?
exit "$rc"
