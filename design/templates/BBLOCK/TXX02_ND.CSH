#!/bin/csh -f
# _Z_BUILD_NODEBUG_Z_
# Builds the TP servers of project Z_PROJECT_NAME_Z without debugging.
source $DSET_ROOT/Z_DATASET_NAME_ZZ_SUFFIX_Z.csh
cd $DSET_SRC
make -f Z_PROJECT_NAME_ZZ_BUILDSUFFIX_Z.mak COBFLAGS="-O"
