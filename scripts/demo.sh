#!/usr/bin/env bash
# The main job on the embedded default: runs after `make build`.
# Creates a demo design database (an SQLite file) in build/demo from
# design/templates/DSETINFO/NEW_DSET.IMP with the system's own loader, lists
# its catalog back into a TableStructure File, and prints what it did.
set -euo pipefail
cd "$(dirname "$0")/.."

DEMO="$PWD/build/demo"
BIN="$PWD/build/release/design/dbaccess/design_dbaccess_demo"
mkdir -p "$DEMO/odbc"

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
printf '[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%s\nUsageCount=1\n' "$DRIVER" >"$DEMO/odbc/odbcinst.ini"
# The demo database is disposable: its data source does without the disk
# flush of every commit (the loader commits each row by itself).
printf '[PRAVIK_DEMO]\nDriver=SQLite3\nDatabase=%s\nSyncPragma=OFF\n' "$DEMO/DEMO.DB" >"$DEMO/odbc/odbc.ini"
export ODBCSYSINI="$DEMO/odbc" ODBCINI="$DEMO/odbc/odbc.ini"

"$BIN" "$DEMO" "$PWD/design/templates/DSETINFO/NEW_DSET" PRAVIK_DEMO

# The demo dataset KIVROD: its directory tree, the settings file with its
# dataset block in the demo's own Windows directory, and its design database
# loaded from DSETINFO/KIVROD.IMP by the same loader. A second run resets it.
export WINDIR="$DEMO/WINDOWS"
"$PWD/build/release/design/utility/shell/design_utility_shell_demo" "$PWD/design/templates" "$DEMO"

# The builder ORNAVE, headless: signs in to KIVROD, defines the project DEMO
# from the dataset's templates, opens menus and closes, driven by a script
# of user steps.
echo
echo "ORNAVE on the demo dataset (design/builder/app/demo.script):"
WINDIR="$DEMO/WINDOWS" "$PWD/build/release/design/builder/app/ornave" --script "$PWD/design/builder/app/demo.script"
echo "The project DEMO, made from the dataset's project templates in $DEMO/KIVROD/PROJ:"
ls "$DEMO/KIVROD/PROJ"
echo
echo "SAPHEN on the demo dataset (design/utility/app/demo.script):"
WINDIR="$DEMO/WINDOWS" "$PWD/build/release/design/utility/app/saphen" --script "$PWD/design/utility/app/demo.script"

# The generator TELMIR on the demo dataset: the master-table module CUSTMAS
# and the select-table module CUSTLST (a find form) generated for the
# project DEMO into the dataset's modules folder, first from the code
# templates (NEW), then again over their own earlier files (OLD). The
# password of the demo login (empty) is the first line of its input.
MODULES="$DEMO/KIVROD/MODULES"
for MODE in NEW OLD; do
  printf '#|#MODULE=CUSTMAS\r\n#|#MODULE=CUSTLST\r\n#|#DATASET=KIVROD\r\n#|#DATASOURCE=%s\r\n#|#DATABASE=\r\n#|#USERNAME=admin\r\n#|#USERLANGUAGE=ENG\r\n#|#GENMODE=%s\r\n#|#TEMPLATEDIRECTORY=%s\r\n#|#SERVERSRC=%s\r\n#|#SERVERENV=\r\n#|#TEMPLATEVERSION=VB4\r\n#|#TGRPSUFFIX=T\r\n#|#PGRPSUFFIX=P\r\n#|#PROJECTTYPE=\r\n' \
    "$DEMO/KIVROD/DBASE/KIVROD.MDB" "$MODE" "$PWD/design/templates/BBLOCK" "$DEMO/KIVROD/SERVER" >"$MODULES/DEMOC.GEN"
  echo
  echo "TELMIR generates CUSTMAS and CUSTLST ($MODE) into $MODULES:"
  printf '\r\n' | WINDIR="$DEMO/WINDOWS" "$PWD/build/release/design/generator/app/telmir" "DEMO,,$MODULES"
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
"$PWD/build/release/router/bin/qbx_nodes_demo" "$PWD/build/release/router/bin" "$PWD/build/release/router/examples" 300
