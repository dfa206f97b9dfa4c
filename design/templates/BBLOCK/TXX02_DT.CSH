#!/bin/csh -f
# _Z_DATASET_SETUP_Z_
# Dataset setup: environment variables that every project of the dataset uses.
# TPEnvironment=TarventUnix/PELXxp/VNX Cobol/Oracle
setenv DSET_ROOT     /usr/pravik/dataset
setenv DSET_SRC      $DSET_ROOT/src
setenv DSET_EXE      $DSET_ROOT/exe
setenv ORACLE_SID    PRAVIK
