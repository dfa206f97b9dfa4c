#!/bin/csh -f
# _Z_PROJECT_SETUP_Z_
# Project setup: runs the dataset setup and names the project.
# TPEnvironment=TarventUnix/PELXxp/VNX Cobol/Oracle
source $DSET_ROOT/dataset_setup.csh
setenv PROJECT_NAME  Z_PROJECT_NAME_Z
