rem _Z_DATASET_SETUP_Z_
rem Dataset setup: environment variables that every project of the dataset uses.
rem TPEnvironment=WindowsNT/PELXxp/C/SQLServer
set DSET_SRC=Z_SOURCE_DIR_Z
set DSET_VBEXE=Z_VBEXE_DIR_Z
set DSET_SERVER=SERVER1
