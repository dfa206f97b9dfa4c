# make file of Demo
# (* _ZMAKE_WKSP.._ *)
#                       # ORD_wmakestart*
	ordw.h \
#                       # ORD_wmakeend%
#                       # CUS_wmakestart*
	cusw.h \
#                       # CUS_wmakeend%
# (* _..ZMAKE_WKSP_ *)
# (* _ZCOMPILE_WKSP.._ *)
#                       # ORD_wcompstart*
ordw.h : ordw.std
	stdl $(SFLAGS) -c ordw.std
#                       # ORD_wcompend%
#                       # CUS_wcompstart*
cusw.h : cusw.std
	stdl $(SFLAGS) -c cusw.std
#                       # CUS_wcompend%
# (* _..ZCOMPILE_WKSP_ *)
# (* _ZTASK0_GRP_WKSP.._ *)
#                       # ORD_wt0grpstart*
			ordw.std \
#                       # ORD_wt0grpend%
#                       # CUS_wt0grpstart*
			cusw.std \
#                       # CUS_wt0grpend%
# (* _..ZTASK0_GRP_WKSP_ *)
# (* _ZTASK0_WKSP.._ *)
#                       # ORD_wt0start*
			ordw.std \
#                       # ORD_wt0end%
#                       # CUS_wt0start*
			cusw.std \
#                       # CUS_wt0end%
# (* _..ZTASK0_WKSP_ *)
# (* _ZTASK_GRP_WKSP.._ *)
#                       # ORD_wtgrpstart*
			ordw.std \
#                       # ORD_wtgrpend%
#                       # CUS_wtgrpstart*
			cusw.std \
#                       # CUS_wtgrpend%
# (* _..ZTASK_GRP_WKSP_ *)
# (* _ZPROC_GRP_WKSP.._ *)
#                       # ORD_wpgrpstart*
			ordw.std \
#                       # ORD_wpgrpend%
#                       # CUS_wpgrpstart*
			cusw.std \
#                       # CUS_wpgrpend%
# (* _..ZPROC_GRP_WKSP_ *)
# (* _ZCOMPILE_TASK.._ *)
#                       # ORD_tcompstart*
ordt.o : ordt.std \
			ordw.std \
			demo_task_grp.std \
			demo_proc_grp.std
	stdl $(STDL_DEBUG) $(SFLAGS) -t ordt.std
#                       # ORD_tcompend%
#                       # CUS_tcompstart*
cust.o : cust.std \
			cusw.std \
			demo_task_grp.std \
			demo_proc_grp.std
	stdl $(STDL_DEBUG) $(SFLAGS) -t cust.std
#                       # CUS_tcompend%
# (* _..ZCOMPILE_TASK_ *)
# (* _ZCOMPILE_3GL.._ *)
#                       # ORD_3glcompstart*
ordr.o : ordr.sco \
			ordw.h
	$(PROCOB)ordr.sco
	$(DO_COBOL) ordr.cob
ordw.o : ordw.sco \
			ordw.h
	$(PROCOB)ordw.sco
	$(DO_COBOL) ordw.cob
#                       # ORD_3glcompend%
#                       # CUS_3glcompstart*
cusr.o : cusr.sco \
			cusw.h
	$(PROCOB)cusr.sco
	$(DO_COBOL) cusr.cob
#                       # CUS_3glcompend%
# (* _..ZCOMPILE_3GL_ *)
# (* _ZLINK_TASK.._ *)
#                       # ORD_tlinkstart*
			ordt.o \
#                       # ORD_tlinkend%
#                       # CUS_tlinkstart*
			cust.o \
#                       # CUS_tlinkend%
# (* _..ZLINK_TASK_ *)
# (* _ZLINK_READ.._ *)
#                       # ORD_rlinkstart*
			ordr.o \
#                       # ORD_rlinkend%
#                       # CUS_rlinkstart*
			cusr.o \
#                       # CUS_rlinkend%
# (* _..ZLINK_READ_ *)
# (* _ZLINK_WRITE.._ *)
#                       # ORD_wlinkstart*
			ordw.o \
#                       # ORD_wlinkend%
# (* _..ZLINK_WRITE_ *)
# end
