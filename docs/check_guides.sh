#!/usr/bin/env bash
# Runs every command the guides show, so that they stay true: each ```sh
# block of docs/*.md (the README's first block, `make demo` and `make test`,
# is what CI runs) is run with bash from the source folder, in the order the
# guide gives, with `build/release` standing for the build under test and
# `build/demo` for a demo folder that `scripts/demo.sh --layout` laid out for
# this run. A
# block with lines that start with `sudo` runs without it as root and is
# skipped otherwise.
#
#   docs/check_guides.sh BUILD_FOLDER [GUIDE.md...]
set -euo pipefail
SOURCE="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "$1" && pwd)"
shift
GUIDES=("$@")
[ ${#GUIDES[@]} -gt 0 ] || GUIDES=("$SOURCE"/docs/*.md)

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
DEMO="$WORK/demo"

echo "check_guides: making a demo folder in $DEMO"
bash "$SOURCE/scripts/demo.sh" --layout "$DEMO" "$BUILD" >"$WORK/demo.log" 2>&1 || {
  cat "$WORK/demo.log"
  echo "check_guides: scripts/demo.sh failed"
  exit 1
}

passed=0
failed=0
skipped=0
for guide in "${GUIDES[@]}"; do
  name="$(basename "$guide")"
  # The blocks of the guide, one file each.
  rm -f "$WORK"/block.*
  awk -v dir="$WORK" '
    /^[ \t]*```sh[ \t]*$/ { n++; file = sprintf("%s/block.%03d", dir, n); inside = 1; next }
    /^[ \t]*```/ && inside { inside = 0; close(file); next }
    inside { sub(/^   /, ""); print > file }
  ' "$guide"
  for block in "$WORK"/block.*; do
    [ -e "$block" ] || continue
    text="$(sed -e "s#build/release#$BUILD#g" -e "s#build/demo#$DEMO#g" "$block")"
    if grep -q '^sudo ' <<<"$text"; then
      if [ "$(id -u)" -ne 0 ]; then
        echo "SKIPPED $name $(basename "$block") (needs root)"
        skipped=$((skipped + 1))
        continue
      fi
      text="$(sed 's/^sudo //' <<<"$text")"
    fi
    if (cd "$SOURCE" && timeout 600 bash -euo pipefail -c "$text") >"$block.out" 2>&1; then
      echo "PASSED $name $(basename "$block")"
      passed=$((passed + 1))
    else
      echo "FAILED $name $(basename "$block"):"
      echo "$text" | sed 's/^/    $ /'
      sed 's/^/    /' "$block.out" | tail -n 40
      failed=$((failed + 1))
    fi
  done
done
echo "check_guides: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
