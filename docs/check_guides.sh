#!/usr/bin/env bash
# Runs every command the guides show on the folder that `make demo` leaves,
# so that they stay true:
#
# - each line of the README's programs table ("starts with"), with
#   D=build/demo and B=build/release as its heading says;
# - each ```sh block and each indented command block of docs/*.md (an
#   indented block is a command when its first line sets a variable or
#   starts with build/, scripts/ or sudo; the others show a usage or a file);
# - each ```sh block of the per-folder README.md files.
#
# The main job of `make demo` (scripts/demo.sh) first makes a demo folder of
# this run with the build under test; `build/release` stands for that build
# and `build/demo` for that folder. Then every command runs with bash from
# the source folder, in the order of the files, and then all of them a
# second time on the folder the first round left. A block with lines that
# start with `sudo` runs as written as root and is skipped otherwise. A
# command that opens windows (`ornave --gui`) runs headless instead, with a
# script that takes the start-up the windows would show and closes the
# builder; saphen, dresko and voltane in windows are skipped (their windowed
# tests walk them).
#
#   docs/check_guides.sh BUILD_FOLDER [FILE.md...]
#   docs/check_guides.sh --list [FILE.md...]     prints the commands it would run
set -euo pipefail
SOURCE="$(cd "$(dirname "$0")/.." && pwd)"
LIST=0
if [ "${1:-}" = "--list" ]; then
  LIST=1
  BUILD=build/release
else
  BUILD="$(cd "${1:?usage: check_guides.sh BUILD_FOLDER|--list [FILE.md...]}" && pwd)"
fi
shift
cd "$SOURCE"
FILES=("$@")
if [ ${#FILES[@]} -eq 0 ]; then
  FILES=(README.md docs/*.md)
  while IFS= read -r f; do FILES+=("$f"); done < <(find . -path ./build -prune -o -name README.md -print |
    sed 's#^\./##' | grep -v '^README.md$' | sort)
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# A sanitizer build's programs report at their end what the ODBC driver
# manager and the drivers keep: the suppressions of the test programs
# (cmake/sanitizer_defaults.cpp), with the unwinding that sees those frames.
sed -n 's/^[^"]*"\(leak:[^\\"]*\)\\n".*/\1/p' cmake/sanitizer_defaults.cpp >"$WORK/lsan.supp"
export LSAN_OPTIONS="suppressions=$WORK/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-fast_unwind_on_malloc=0}"
# The programs' one-at-a-time locks live in a runtime folder of this check's
# own: a generator that another check (or the user) runs meanwhile must not
# turn a guide's command away.
mkdir -m 700 "$WORK/run"
export PRAVIK_RUNTIME_DIR="$WORK/run"
DEMO="$WORK/demo"
BLOCKS="$WORK/blocks"
mkdir -p "$BLOCKS"

if [ "$LIST" = 0 ]; then
echo "check_guides: the main job of make demo in $DEMO"
bash scripts/demo.sh --in "$DEMO" "$BUILD" >"$WORK/demo.log" 2>&1 || {
  tail -n 60 "$WORK/demo.log"
  echo "check_guides: scripts/demo.sh failed"
  exit 1
}
fi

# What the builder's windows would show first, headless: the start-up on
# the demo dataset, then the builder closed.
cat >"$WORK/start.script" <<'EOF'
wait 8000
click start_mini comOK
click sel_project com_cancel
click enter_builder comOK
menu exit_item
answer yes Do you really want to exit PRAVIK, Builder?
EOF

# The commands of one file, one block file each: BLOCKS/<n>.<file>.<what>.
n=0
add_blocks() {
  local file="$1" flat
  flat="$(tr '/' '_' <<<"$file")"
  awk -v dir="$BLOCKS" -v flat="$flat" -v start="$n" -v top="$([ "$file" = README.md ] && echo 1 || echo 0)" \
      -v docs="$(case "$file" in docs/*) echo 1 ;; *) echo 0 ;; esac)" '
    function open_block(kind) { n++; file = sprintf("%s/%04d.%s.%s%d", dir, start + n, flat, kind, n); inside = 1 }
    function close_block() { if (inside) close(file); inside = 0 }
    # The programs table of the README: "| program | starts with | guide |".
    top && /^\| program \| starts with \|/ { table = 1; next }
    table && /^\|/ {
      row = $0
      gsub(/\\\|/, "\001", row)
      split(row, cell, "|")
      cmd = cell[3]
      if (cmd ~ /^ *`/) {
        sub(/^ *`/, "", cmd); sub(/` *$/, "", cmd); gsub(/\001/, "|", cmd)
        open_block("table"); print "D=build/demo B=build/release" > file; print cmd > file; close_block()
      }
      next
    }
    table { table = 0 }
    /^[ \t]*```sh[ \t]*$/ && !fence { fence = 1; if (!top) open_block("sh"); prev = ""; next }
    /^[ \t]*```/ { if (fence) { fence = 0; close_block() } else fence = 2; prev = ""; next }
    fence == 1 && inside { sub(/^   /, ""); print > file; next }
    fence { next }
    # An indented command block of a guide.
    docs && /^    / && (indented || prev ~ /^[ \t]*$/) {
      line = substr($0, 5)
      if (!indented && line ~ /^([A-Za-z_][A-Za-z_0-9]*=|build\/|scripts\/|sudo )/) { open_block("indented"); indented = 1 }
      else if (!indented) { indented = -1 }
      if (indented == 1) print line > file
      prev = $0; next
    }
    { if (indented == 1) close_block(); indented = 0; prev = $0 }
    END { close_block(); print start + n > (dir "/count") }
  ' "$file"
  n="$(cat "$BLOCKS/count")"
}
for f in "${FILES[@]}"; do add_blocks "$f"; done
rm -f "$BLOCKS/count"
if [ "$LIST" = 1 ]; then
  for block in "$BLOCKS"/*; do
    [ -e "$block" ] || continue
    echo "== $(basename "$block" | sed -E 's/^[0-9]+\.//')"
    cat "$block"
  done
  exit 0
fi

passed=0
failed=0
skipped=0
for round in 1 2; do
  echo "check_guides: round $round on $DEMO"
  for block in "$BLOCKS"/*; do
    [ -e "$block" ] || continue
    name="$(basename "$block" | sed -E 's/^[0-9]+\.//')"
    text="$(sed -e "s#build/release#$BUILD#g" -e "s#build/demo#$DEMO#g" \
                -e "s#ornave --gui#ornave --script $WORK/start.script#g" "$block")"
    # saphen, dresko and voltane in windows wait for a person; their windowed
    # tests walk them (the *_windows_tests programs).
    if grep -qE '(saphen|dresko|voltane) --gui' <<<"$text"; then
      echo "SKIPPED $name (opens windows for a person; walked by the windowed tests)"
      skipped=$((skipped + 1))
      continue
    fi
    # As root the commands run as written, through the real sudo (the
    # package script installs it); it keeps this run's environment (its own
    # runtime folder, the sanitizers' options). Another user would be asked
    # for a password.
    if grep -qE '(^|&& |; )sudo ' <<<"$text"; then
      if [ "$(id -u)" -ne 0 ]; then
        echo "SKIPPED $name (needs root)"
        skipped=$((skipped + 1))
        continue
      fi
      text="sudo() { command sudo --preserve-env \"\$@\"; }
$text"
    fi
    if (timeout 900 bash -euo pipefail -c "$text") </dev/null >"$WORK/last.out" 2>&1; then
      echo "PASSED $name"
      passed=$((passed + 1))
    else
      echo "FAILED $name (round $round):"
      echo "$text" | sed 's/^/    $ /'
      sed 's/^/    /' "$WORK/last.out" | tail -n 40
      failed=$((failed + 1))
    fi
  done
done
echo "check_guides: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
