#!/bin/csh -f
# demo_build_debug.csh     BUILD WITH DEBUG
# Builds the TP servers of project demo with debugging.
source $DSET_ROOT/kivrod_setup.csh
cd $DSET_SRC
make -f demo_build_servers.mak COBFLAGS="-g"
