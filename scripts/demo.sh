#!/usr/bin/env bash
# The main job on the embedded default: runs after `make build`.
# Creates a demo design database (an SQLite file) in build/demo from
# design/templates/DSETINFO/NEW_DSET.IMP with the system's own loader, lists
# its catalog back into a TableStructure File, lays out the demo dataset
# KIVROD with the programs as an installation holds them, runs the builder,
# the utility and the generator on it and prints what they did.
#
#   scripts/demo.sh                      the main job in build/demo, with the release build
#   scripts/demo.sh --in DIR BUILD       the main job in the folder DIR, with the build tree BUILD
#   scripts/demo.sh --layout DIR BUILD   only lays out a demo folder DIR (its ODBC files, the
#                                        demo dataset, the programs of the build tree BUILD)
set -euo pipefail
cd "$(dirname "$0")/.."

LAYOUT_ONLY=0
if [ "${1:-}" = "--layout" ] || [ "${1:-}" = "--in" ]; then
  if [ $# -ne 3 ]; then
    echo "usage: scripts/demo.sh [--layout DIR BUILD | --in DIR BUILD]" >&2
    exit 2
  fi
  [ "$1" = "--layout" ] && LAYOUT_ONLY=1
  mkdir -p "$2"
  DEMO="$(cd "$2" && pwd)"
  BUILD="$(cd "$3" && pwd)"
elif [ $# -ne 0 ]; then
  echo "usage: scripts/demo.sh [--layout DIR BUILD | --in DIR BUILD]" >&2
  exit 2
else
  DEMO="$PWD/build/demo"
  BUILD="$PWD/build/release"
fi
BIN="$BUILD/design/dbaccess/design_dbaccess_demo"
mkdir -p "$DEMO/odbc"

# Writes standard input to FILE through a new temporary file beside it
# (mktemp creates it exclusively) renamed into place: a link planted at the
# name is replaced, never written through.
write_file() {
  local tmp
  tmp="$(mktemp "$1.XXXXXX")"
  cat >"$tmp"
  mv -f "$tmp" "$1"
}

# The demo registers the SQLite ODBC driver in an ODBC folder of its own, so
# that nothing of the machine's ODBC configuration is read or changed.
DRIVER=""
for f in /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so /usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so \
         /usr/lib/odbc/libsqlite3odbc.so; do
  [ -f "$f" ] && DRIVER="$f" && break
done
if [ -z "$DRIVER" ]; then
  echo "demo: the SQLite ODBC driver (libsqliteodbc) is not installed" >&2
  exit 1
fi
printf '[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%s\nUsageCount=1\n' "$DRIVER" | write_file "$DEMO/odbc/odbcinst.ini"
# The demo database is disposable: its data source does without the disk
# flush of every commit (the loader commits each row by itself).
printf '[PRAVIK_DEMO]\nDriver=SQLite3\nDatabase=%s\nSyncPragma=OFF\n' "$DEMO/DEMO.DB" | write_file "$DEMO/odbc/odbc.ini"
export ODBCSYSINI="$DEMO/odbc" ODBCINI="$DEMO/odbc/odbc.ini"

if [ "$LAYOUT_ONLY" = 0 ]; then
  "$BIN" "$DEMO" "$PWD/design/templates/DSETINFO/NEW_DSET" PRAVIK_DEMO
fi

# The demo dataset KIVROD: its directory tree, the settings file with its
# dataset block in the demo's own Windows directory, and its design database
# loaded from DSETINFO/KIVROD.IMP by the same loader. A second run resets it.
export WINDIR="$DEMO/WINDOWS"
"$BUILD/design/utility/shell/design_utility_shell_demo" "$PWD/design/templates" "$DEMO"

# The programs, as an installation lays them out: the generator in the
# demo's program directory (WOLKexeDirectory=, where the builder starts
# BIN\TELMIR.EXE); the Visual Basic stand-in as VB.EXE, VB32.EXE and VB5.EXE
# in its Visual Basic directory (VBexeDirectory=), which the settings name
# for every Visual Basic version; the dataset's dictionary object KIVRODY.DLL
# (libkivrody.so) in its EXE directory, registered.
SETTINGS="$WINDIR/PRAVIK_31F.INI"
ROOT_W="$(sed -n 's/^DefaultDatasetInfo=//p' "$SETTINGS" | tr -d '\r')"
install -m 0755 "$BUILD/design/generator/app/telmir" "$DEMO/BIN/telmir"
# The builder's help files, which its sign-in looks for there (without them
# every start warns and asks whether to go on).
for help in WOLKHELP.HLP FENOLT.HLP; do
  install -m 0644 "$BUILD/design/builder/app/$help" "$DEMO/BIN/$help"
done
# Its windows (telmir --gui), where the build has them.
if [ -x "$BUILD/design/generator/app/telmir-windows" ]; then
  install -m 0755 "$BUILD/design/generator/app/telmir-windows" "$DEMO/BIN/telmir-windows"
fi
for vb in VB.EXE VB32.EXE VB5.EXE; do
  install -m 0755 "$BUILD/platform/shell/pravik-vb-standin" "$DEMO/VB/$vb"
done
NEW_SETTINGS="$(mktemp "$WINDIR/PRAVIK_31F.XXXXXX")"
VB_DIR="$ROOT_W\\VB" awk '{ print } /^VBexeDirectory=/ { d = ENVIRON["VB_DIR"]
  printf "VB416exeDirectory=%s\r\nVB432exeDirectory=%s\r\nVB5exeDirectory=%s\r\n", d, d, d }' "$SETTINGS" >"$NEW_SETTINGS"
mv -f "$NEW_SETTINGS" "$SETTINGS"
install -m 0755 "$BUILD/design/dictobject/libkivrody.so" "$DEMO/KIVROD/EXE/KIVRODY.DLL"
"$BUILD/design/dictobject/pravik-regsvr" "$DEMO/KIVROD/EXE/KIVRODY.DLL"
# The generator's request (mode, folder, server folder) for the modules
# CUSTMAS and CUSTLST of the project DEMO, into a folder that then gets their
# client files: the
# main job's into the dataset's modules folder, and one in the folder
# TELMIR of the demo folder, outside the dataset, that the README's
# programs table starts the generator on.
MODULES="$DEMO/KIVROD/MODULES"
write_request() {
  printf '#|#MODULE=CUSTMAS\r\n#|#MODULE=CUSTLST\r\n#|#DATASET=KIVROD\r\n#|#DATASOURCE=%s\r\n#|#DATABASE=\r\n#|#USERNAME=admin\r\n#|#USERLANGUAGE=ENG\r\n#|#GENMODE=%s\r\n#|#TEMPLATEDIRECTORY=%s\r\n#|#SERVERSRC=%s\r\n#|#SERVERENV=\r\n#|#TEMPLATEVERSION=VB4\r\n#|#TGRPSUFFIX=T\r\n#|#PGRPSUFFIX=P\r\n#|#PROJECTTYPE=\r\n' \
    "$DEMO/KIVROD/DBASE/KIVROD.MDB" "$1" "$PWD/design/templates/BBLOCK" "$3" | write_file "$2/DEMOC.GEN"
}
mkdir -p "$DEMO/TELMIR"
write_request NEW "$DEMO/TELMIR" "$DEMO/TELMIR"
# QBX-SETUP's answers for an installation of both components into the demo
# folder (README, "The programs").
printf '100 CONTINUE\n2500 CONTINUE ON ON\n300 CONTINUE %s\n700 CONTINUE\n' "$DEMO/QBX" | write_file "$DEMO/QBX-SETUP.ANS"
[ "$LAYOUT_ONLY" = 1 ] && exit 0

# The builder ORNAVE, headless: signs in to KIVROD, defines the project DEMO
# from the dataset's templates, opens menus and closes, driven by a script
# of user steps.
echo
echo "ORNAVE on the demo dataset (design/builder/app/demo.script):"
WINDIR="$DEMO/WINDOWS" "$BUILD/design/builder/app/ornave" --script "$PWD/design/builder/app/demo.script"
echo "The project DEMO, made from the dataset's project templates in $DEMO/KIVROD/PROJ:"
ls "$DEMO/KIVROD/PROJ"

# The designer's path, headless (design/builder/app/walk.script): in the
# dictionary a domain, a combo box with two items, the table WALK_ITEM with
# columns of five kinds, its primary key, a foreign key to CUSTOMER and a
# view; the project WALK; the design module WALKMOD on WALK_ITEM made by the
# New Design Module wizard with its menu item; Define Form; and the code
# generation started from the Project Explorer, which runs the demo's own
# generator. Then the files that the builder's generation wrote.
echo
echo "ORNAVE from a new table to generated code (design/builder/app/walk.script):"
"$BUILD/design/builder/app/ornave" --script "$PWD/design/builder/app/walk.script"
echo "The files the builder's generation wrote into $DEMO/KIVROD/MODULES:"
ls -l "$DEMO/KIVROD/MODULES"/walkmod*
echo "Log: $(head -n 1 "$DEMO/KIVROD/MODULES/walkmodC.LOG" | tr -d '\r')"
echo "The menu item in the project's main form $DEMO/KIVROD/PROJ/WALKM.FRM:"
grep -n "walkmod_item" "$DEMO/KIVROD/PROJ/WALKM.FRM" | tr -d '\r'
echo
echo "SAPHEN on the demo dataset (design/utility/app/demo.script):"
WINDIR="$DEMO/WINDOWS" "$BUILD/design/utility/app/saphen" --script "$PWD/design/utility/app/demo.script"

# The generator TELMIR on the demo dataset: the master-table module CUSTMAS
# and the select-table module CUSTLST (a find form) generated for the
# project DEMO into the dataset's modules folder, first from the code
# templates (NEW), then again over their own earlier files (OLD). The
# password of the demo login (empty) is the first line of its input.
for MODE in NEW OLD; do
  write_request "$MODE" "$MODULES" "$DEMO/KIVROD/SERVER"
  echo
  echo "TELMIR generates CUSTMAS and CUSTLST ($MODE) into $MODULES:"
  printf '\r\n' | WINDIR="$DEMO/WINDOWS" "$BUILD/design/generator/app/telmir" "DEMO,,$MODULES"
  ls -l "$MODULES"/custmas* "$MODULES"/custlst*
  echo "Log: $(head -n 1 "$MODULES/custmasC.LOG" | tr -d '\r')"
  echo "Log: $(head -n 1 "$MODULES/custlstC.LOG" | tr -d '\r')"
done

# The router on three nodes of this machine (network namespaces, so root):
# a frontend, a router and a backend with its journal, a facility, the
# example client and server committing a few hundred transactions, SHOW
# FACILITY and SHOW TRANSACTION, the backend's engine killed and started
# again and its recovery, then every node stopped and removed.
echo
echo "The router on three nodes (router/testing/demo.cpp):"
"$BUILD/router/bin/qbx_nodes_demo" "$BUILD/router/bin" "$BUILD/router/examples" 300
