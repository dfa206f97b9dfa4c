# _Z_BUILD_SERVERS_Z_
# Make file of the TP servers of project Z_PROJECT_NAME_Z.
EXEDIR = Z_EXE_DIR_Z
TASK0GRP = Z_PROJECT_NAME_ZZ_TASK0_SUFFIX_Z
TASK0DEF = Z_PROJECT_NAME_ZZ_DEF_0TASKS_SUFFIX_Z.std Z_PROJECT_NAME_ZZ_DEF_0TASKS_SUFFIX_Z.o
all: $(TASK0GRP).o $(TASK0DEF) Z_PROJECT_NAME_ZZ_TASK_SUFFIX_Z.o Z_PROJECT_NAME_ZZ_PROC_SUFFIX_Z.o
# (* _ZMAKE_WKSP.._ *)
	$(SAMPLE) zmake_wksp
# (* _..ZMAKE_WKSP_ *)
# (* _ZCOMPILE_WKSP.._ *)
	$(SAMPLE) zcompile_wksp
# (* _..ZCOMPILE_WKSP_ *)
# (* _ZTASK0_GRP_WKSP.._ *)
	$(SAMPLE) ztask0_grp_wksp
# (* _..ZTASK0_GRP_WKSP_ *)
# (* _ZTASK0_WKSP.._ *)
	$(SAMPLE) ztask0_wksp
# (* _..ZTASK0_WKSP_ *)
# (* _ZTASK_GRP_WKSP.._ *)
	$(SAMPLE) ztask_grp_wksp
# (* _..ZTASK_GRP_WKSP_ *)
# (* _ZPROC_GRP_WKSP.._ *)
	$(SAMPLE) zproc_grp_wksp
# (* _..ZPROC_GRP_WKSP_ *)
# (* _ZCOMPILE_TASK.._ *)
	$(SAMPLE) zcompile_task
# (* _..ZCOMPILE_TASK_ *)
# (* _ZCOMPILE_3GL.._ *)
	$(SAMPLE) zcompile_3gl
# (* _..ZCOMPILE_3GL_ *)
# (* _ZLINK_TASK.._ *)
	$(SAMPLE) zlink_task
# (* _..ZLINK_TASK_ *)
# (* _ZLINK_READ.._ *)
	$(SAMPLE) zlink_read
# (* _..ZLINK_READ_ *)
# (* _ZLINK_WRITE.._ *)
	$(SAMPLE) zlink_write
# (* _..ZLINK_WRITE_ *)
