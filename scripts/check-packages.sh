#!/usr/bin/env bash
# Checks that scripts/install-packages.sh installs everything a configured
# build uses: every file that configure resolved (the cache entries of each
# CMakeCache.txt under the build folder, the include folders of
# compile_commands.json and the libraries of the link lines) belongs to a
# Debian package that the script names, that one of those pulls in through
# hard dependencies, or that every Debian system has (Essential). A file of
# no package outside the source and build folders fails too: a fresh system
# would not have it. The programs the tests run are found by configure too
# (cmake/test-programs.cmake): one that is not installed fails, and so does a
# program that a test source names by its path or looks up on the PATH
# (OnPath) without being in that list.
#
#   scripts/check-packages.sh BUILD_FOLDER
set -euo pipefail
SOURCE="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:?usage: check-packages.sh BUILD_FOLDER}" && pwd)"

for tool in dpkg-query apt-cache; do
  command -v "$tool" >/dev/null || { echo "check-packages: no $tool: not a Debian system"; exit 1; }
done

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# The packages the script installs and all they pull in.
mapfile -t LISTED < <(bash "$SOURCE/scripts/install-packages.sh" --list)
[ ${#LISTED[@]} -gt 0 ] || { echo "check-packages: install-packages.sh --list names nothing"; exit 1; }
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances "${LISTED[@]}" 2>/dev/null |
  sed -n 's/^\([^ <][^ ]*\)$/\1/p' | sed 's/:.*//' >"$WORK/closure"
dpkg-query -W -f='${Package} ${Essential}\n' | awk '$2 == "yes" { print $1 }' >>"$WORK/closure"
sort -u -o "$WORK/closure" "$WORK/closure"

# Cache entries that name no file the build uses: where to install, and
# what CMake and the find modules look for without using it here (the
# compiler driver links and strips; xmllint, EGL and GLU are never run or
# linked).
UNUSED='^(CMAKE_INSTALL_[A-Z]*|CMAKE_(ADDR2LINE|DLLTOOL|LINKER|NM|OBJCOPY|OBJDUMP|READELF|STRIP)|LIBXML2_XMLLINT_EXECUTABLE|OPENGL_(egl|glu)_LIBRARY):'

# The files configure resolved, one absolute path a line.
{
  find "$BUILD" -name CMakeCache.txt -print0 | while IFS= read -r -d '' cache; do
    grep -vE "$UNUSED" "$cache" | sed -n 's/^[A-Za-z0-9_.+-]*:\(FILEPATH\|PATH\|STRING\)=\(\/.*\)$/\2/p'
    home="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")"
    [ -z "$home" ] || echo "$home" >>"$WORK/sources"
    compiler="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")"
    [ -n "$compiler" ] || compiler=c++
    dir="$(dirname "$cache")"
    if [ -f "$dir/compile_commands.json" ]; then
      grep -oE '(-I|-isystem )/[^ "]+' "$dir/compile_commands.json" | sed -E 's/^(-I|-isystem )//'
    fi
    if [ -f "$dir/build.ninja" ]; then
      links="$(grep -h '^ *LINK_LIBRARIES = ' "$dir/build.ninja" | tr ' ' '\n' | sort -u)"
      grep -E '^/' <<<"$links" || true
      for name in $(sed -n 's/^-l\(.*\)$/\1/p' <<<"$links"); do
        found="$("$compiler" -print-file-name="lib$name.so")"
        [ "$found" = "lib$name.so" ] && found="$("$compiler" -print-file-name="lib$name.a")"
        case "$found" in
          /*) realpath -m "$found" ;;
          *) echo "check-packages: the link line's -l$name resolves to no file" >&2 ;;
        esac
      done
    fi
  done
} | sort -u >"$WORK/found"
# What lies in the source or build folders is the project's own.
echo "$SOURCE" >>"$WORK/sources"
echo "$BUILD" >>"$WORK/sources"
awk 'NR == FNR { own[n++] = $0; next }
     { for (i = 0; i < n; i++) if ($0 == own[i] || index($0, own[i] "/") == 1) next; print }' \
  "$WORK/sources" "$WORK/found" >"$WORK/files"

# The packages that own a file: the path as given, then as the package
# lists it (a link resolved, /usr/lib for /lib and back on a merged /usr).
owners() {
  local path="$1" real
  real="$(realpath -m "$path")"
  for p in "$path" "$real" "${path#/usr}" "${real#/usr}" "/usr$path" "/usr$real"; do
    [ -n "$p" ] || continue
    if out="$(dpkg-query -S "$p" 2>/dev/null)"; then
      # "pkg1:amd64, pkg2: /path"
      sed 's/: \/.*$//' <<<"$out" | tr ',' '\n' | sed -e 's/^ *//' -e 's/:.*//' | sort -u
      return 0
    fi
  done
  return 1
}

checked=0
missing=0
# The programs the tests run that configure did not find, and the programs
# the test sources name that configure was not asked to find.
cache="$BUILD/CMakeCache.txt"
if [ -f "$cache" ] && grep -q '^PRAVIK_TEST_PROGRAMS:INTERNAL=' "$cache"; then
  while IFS= read -r program; do
    echo "check-packages: the tests run $program, which no package that scripts/install-packages.sh installs provides"
    missing=$((missing + 1))
  done < <(sed -n 's/^PRAVIK_PROGRAM_\([^:]*\):FILEPATH=.*-NOTFOUND$/\1/p' "$cache")
  sed -n 's/^PRAVIK_TEST_PROGRAMS:INTERNAL=//p' "$cache" | tr ';' '\n' | sort -u >"$WORK/test-programs"
  find "$SOURCE" -path "$BUILD" -prune -o -path "$SOURCE/build" -prune -o -path "$SOURCE/.git" -prune -o \
      \( -path '*/tests/*' -o -path '*/testing/*' \) \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0r grep -oHE '"/(usr/)?(local/)?s?bin/[A-Za-z0-9_.+-]+"|OnPath\("[A-Za-z0-9_.+-]+"\)' |
    sed -E 's#^([^:]*):.*[/"]([A-Za-z0-9_.+-]+)"\)?$#\2 \1#' | sort -u >"$WORK/named"
  while read -r program file; do
    grep -qxF "$program" "$WORK/test-programs" && continue
    echo "check-packages: ${file#"$SOURCE"/} runs $program, which cmake/test-programs.cmake does not name"
    missing=$((missing + 1))
  done <"$WORK/named"
fi
while IFS= read -r file; do
  [ -e "$file" ] || continue
  checked=$((checked + 1))
  if ! pkgs="$(owners "$file")"; then
    echo "check-packages: $file belongs to no Debian package"
    missing=$((missing + 1))
    continue
  fi
  if ! grep -qxFf <(printf '%s\n' $pkgs) "$WORK/closure"; then
    echo "check-packages: $file comes from $(echo $pkgs | sed 's/ /, /g'), which scripts/install-packages.sh does not install"
    missing=$((missing + 1))
  fi
done <"$WORK/files"

echo "check-packages: $checked files that configure resolved, $missing not installed by scripts/install-packages.sh"
[ "$checked" -gt 0 ] || { echo "check-packages: no configured build in $BUILD"; exit 1; }
[ "$missing" -eq 0 ]
