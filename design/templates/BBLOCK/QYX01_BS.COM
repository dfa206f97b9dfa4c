!_Z_BUILD_SERVERS_Z_
$! Builds the TP servers of project Z_PROJECT_NAME_Z.
$!
$ @Z_DATASET_NAME_ZZ_SUFFIX_Z.COM
$ SET DEFAULT PROJ_SRC
$ STDL Z_PROJECT_NAME_ZZ_TASK0_SUFFIX_Z.STD
$ STDL Z_PROJECT_NAME_ZZ_DEF_0TASKS_SUFFIX_Z.STD
$ STDL Z_PROJECT_NAME_ZZ_TASK_SUFFIX_Z.STD
$ STDL Z_PROJECT_NAME_ZZ_PROC_SUFFIX_Z.STD
$! (* _ZCOMPILE_TASK.._ *)
$ COBOL sample_task.COB
$! (* _..ZCOMPILE_TASK_ *)
$! (* _ZCOMPILE_WKSP.._ *)
$ STDL sample_wksp.STD
$! (* _..ZCOMPILE_WKSP_ *)
$! (* _ZCOMPILE_3GL.._ *)
$ COBOL sample_read.COB
$ COBOL sample_write.COB
$! (* _..ZCOMPILE_3GL_ *)
$! (* _ZLINK_TASK.._ *)
$ LINK/SHARE=PROJ_EXE:sample_task.EXE sample_task.OBJ
$! (* _..ZLINK_TASK_ *)
$! (* _ZLINK_READ.._ *)
$ LINK/SHARE=PROJ_EXE:sample_read.EXE sample_read.OBJ
$! (* _..ZLINK_READ_ *)
$! (* _ZLINK_WRITE.._ *)
$ LINK/SHARE=PROJ_EXE:sample_write.EXE sample_write.OBJ
$! (* _..ZLINK_WRITE_ *)
$ EXIT
