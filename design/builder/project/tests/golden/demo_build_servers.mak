# demo_build_servers.mak     BUILD SERVERS
# Make file of the TP servers of project demo.
TASK0GRP = demo_task0_grp
TASK0DEF = demo_task0.std demo_task0.o
all: $(TASK0GRP).o $(TASK0DEF) demo_task_grp.o demo_proc_grp.o
# (* _ZMAKE_WKSP.._ *)
# (* _..ZMAKE_WKSP_ *)
# (* _ZCOMPILE_WKSP.._ *)
# (* _..ZCOMPILE_WKSP_ *)
# (* _ZTASK0_GRP_WKSP.._ *)
# (* _..ZTASK0_GRP_WKSP_ *)
# (* _ZTASK0_WKSP.._ *)
# (* _..ZTASK0_WKSP_ *)
# (* _ZTASK_GRP_WKSP.._ *)
# (* _..ZTASK_GRP_WKSP_ *)
# (* _ZPROC_GRP_WKSP.._ *)
# (* _..ZPROC_GRP_WKSP_ *)
# (* _ZCOMPILE_TASK.._ *)
# (* _..ZCOMPILE_TASK_ *)
# (* _ZCOMPILE_3GL.._ *)
# (* _..ZCOMPILE_3GL_ *)
# (* _ZLINK_TASK.._ *)
# (* _..ZLINK_TASK_ *)
# (* _ZLINK_READ.._ *)
# (* _..ZLINK_READ_ *)
# (* _ZLINK_WRITE.._ *)
# (* _..ZLINK_WRITE_ *)
