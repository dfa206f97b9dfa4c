#!/usr/bin/env bash
# After a failed run of the suite: for each case that failed, the lines of
# its output that say why (GoogleTest's failures, the values compared, a
# guide's failed block), a few per case and each cut short, so that the end
# of a long log tells what went wrong.
#
#   scripts/test-failures.sh BUILD_DIR
set -u
dir="${1:-build/test}/Testing/Temporary"
failed="$dir/LastTestsFailed.log"
log="$dir/LastTest.log"
[ -f "$failed" ] && [ -f "$log" ] || exit 0
echo "== why the failed cases failed (from $log) =="
while IFS= read -r line; do
  name="${line#*:}"
  [ -n "$name" ] || continue
  echo "-- $name"
  awk -v name="$name" '
    # A case run more than once (a repeat) has a section for each run: the
    # lines of the runs that failed are told.
    /^[0-9]+\/[0-9]+ Test: / { inside = (substr($0, index($0, "Test: ") + 6) == name); n = 0; next }
    inside && /^Test Failed/ { for (i = 0; i < n && i < 14; i++) print "   " buf[i]; inside = 0; next }
    inside && /^Test Passed/ { inside = 0; next }
    inside {
      keep = 0
      if ($0 ~ /Failure$|^FAILED |timed out|did not|Which is|^  Actual|^Expected|^Value of|^ *[Tt]he routers showed/) { keep = 1; after = 2 }
      # The report of a sanitizer, or a fatal end of a program the case ran.
      else if ($0 ~ /ERROR: [A-Za-z]+Sanitizer|^SUMMARY: |runtime error: |^terminate called|QBX exception|[Ss]egmentation fault/) { keep = 1; after = 4 }
      else if (after > 0) { keep = 1; after-- }
      if (keep) buf[n++] = substr($0, 1, 240)
    }
  ' "$log"
done < "$failed"
