!_Z_PROJECT_SETUP_Z_
$! Project setup: runs the dataset setup and names the project.
$!
$! TPEnvironment=OpenYLZ/PELXxp/VNX Cobol/Rdb
$ @DSET_ROOT:[COM]DATASET_SETUP.COM
$ PROJECT_NAME == "Z_PROJECT_NAME_Z"
$ DEFINE/NOLOG PROJ_SRC  DSET_SRC
$ DEFINE/NOLOG PROJ_EXE  DSET_EXE
$ EXIT
