!_Z_DATASET_SETUP_Z_
$! Dataset setup: logical names and symbols that every project of the
$! dataset uses. Edit the values below for your environment.
$!
$! TPEnvironment=OpenYLZ/PELX/VNX Cobol/Rdb
$ DEFINE/NOLOG DSET_ROOT      DISK$USER:[PRAVIK.DATASET]
$ DEFINE/NOLOG DSET_SRC       DSET_ROOT:[SRC]
$ DEFINE/NOLOG DSET_EXE       DSET_ROOT:[EXE]
$ DEFINE/NOLOG DSET_DATABASE  DISK$DATA:[PRAVIK]DATASET.RDB
$ DEFINE/NOLOG DSET_NODE      "SERVER1"
$ EXIT
