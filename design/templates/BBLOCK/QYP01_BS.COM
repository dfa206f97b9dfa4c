!_Z_BUILD_SERVERS_Z_
$! Builds the PELX servers of project Z_PROJECT_NAME_Z.
$ @Z_DATASET_NAME_ZZ_SUFFIX_Z.COM
$ PELX BUILD/TASK_GROUP=Z_PROJECT_NAME_ZZ_TASK_SUFFIX_Z.TDF
$ PELX BUILD/APPLICATION=Z_PROJECT_NAME_ZZ_APPL_SUFFIX_Z.ADF
$! (* _ZCOMPILE_WKSP.._ *)
$ CDD sample_wksp
$! (* _..ZCOMPILE_WKSP_ *)
$! (* _ZCOMPILE_TASK.._ *)
$ COBOL sample_task.COB
$! (* _..ZCOMPILE_TASK_ *)
$! (* _ZCOMPILE_3GL.._ *)
$ COBOL sample_read.COB
$! (* _..ZCOMPILE_3GL_ *)
$! (* _ZLINK_READ.._ *)
$ LINK sample_read.OBJ
$! (* _..ZLINK_READ_ *)
$! (* _ZLINK_WRITE.._ *)
$ LINK sample_write.OBJ
$! (* _..ZLINK_WRITE_ *)
$ EXIT
