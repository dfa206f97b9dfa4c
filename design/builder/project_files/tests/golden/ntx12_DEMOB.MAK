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
    stdl -c ordw.std
#                       # ORD_wcompend%
#                       # CUS_wcompstart*
cusw.h : cusw.std
    stdl -c cusw.std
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
ordt.obj : ordt.std \
                    ordw.std \
                    DemoT.std \
                    DemoP.std
    stdl -t $(stdl_debug) ordt.std
#                       # ORD_tcompend%
#                       # CUS_tcompstart*
cust.obj : cust.std \
                    cusw.std \
                    DemoT.std \
                    DemoP.std
    stdl -t $(stdl_debug) cust.std
#                       # CUS_tcompend%
# (* _..ZCOMPILE_TASK_ *)
# (* _ZCOMPILE_3GL.._ *)
#                       # ORD_3glcompstart*
ordr.obj : ordr.c \
        ordw.h
    $(do_cc) -DWIN32 ordr.c
ordw.obj : ordw.c \
        ordw.h
    $(do_cc) -DWIN32 ordw.c
#                       # ORD_3glcompend%
#                       # CUS_3glcompstart*
cusr.obj : cusr.c \
        cusw.h
    $(do_cc) -DWIN32 cusr.c
#                       # CUS_3glcompend%
# (* _..ZCOMPILE_3GL_ *)
# (* _ZLINK_TASK.._ *)
#                       # ORD_tlinkstart*
                           ordt.obj \
#                       # ORD_tlinkend%
#                       # CUS_tlinkstart*
                           cust.obj \
#                       # CUS_tlinkend%
# (* _..ZLINK_TASK_ *)
# (* _ZLINK_READ.._ *)
#                       # ORD_rlinkstart*
                           ordr.obj \
#                       # ORD_rlinkend%
#                       # CUS_rlinkstart*
                           cusr.obj \
#                       # CUS_rlinkend%
# (* _..ZLINK_READ_ *)
# (* _ZLINK_WRITE.._ *)
#                       # ORD_wlinkstart*
                           ordw.obj \
#                       # ORD_wlinkend%
# (* _..ZLINK_WRITE_ *)
# end
