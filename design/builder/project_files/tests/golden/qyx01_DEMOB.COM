$! build servers of DEMO
$! (* _ZCOMPILE_WKSP.._ *)
$!                       ! ORD_wcompstart*
$ write sys$command "Compiling STDL Workspace SRC:ORDw.std..."
$ STDL SRC:ORDw.std -
       /output_dir=WRK: -
       /include_dir=WRK: -
       /c_header=WRK:ORDw_noepv.h -
       /contents=records/debug/noopt
$!                       ! ORD_wcompend%
$!                       ! CUS_wcompstart*
$ write sys$command "Compiling STDL Workspace SRC:CUSw.std..."
$ STDL SRC:CUSw.std -
       /output_dir=WRK: -
       /include_dir=WRK: -
       /c_header=WRK:CUSw_noepv.h -
       /contents=records/debug/noopt
$!                       ! CUS_wcompend%
$! (* _..ZCOMPILE_WKSP_ *)
$! (* _ZCOMPILE_TASK.._ *)
$!                       ! ORD_tcompstart*
$ write sys$command "Compiling STDL Task SRC:ORDt.std..."
$ STDL SRC:ORDt.std -
       /task_only -
       /output_dir=WRK: -
       /include_dir=WRK:
$!                       ! ORD_tcompend%
$!                       ! CUS_tcompstart*
$ write sys$command "Compiling STDL Task SRC:CUSt.std..."
$ STDL SRC:CUSt.std -
       /task_only -
       /output_dir=WRK: -
       /include_dir=WRK:
$!                       ! CUS_tcompend%
$! (* _..ZCOMPILE_TASK_ *)
$! (* _ZCOMPILE_3GL.._ *)
$!                       ! ORD_3glcompstart*
$ write sys$command "Compiling Cobol SQL Files for ORD..."
$ SQLCOB SRC:ORDr.sco
$ SQLCOB SRC:ORDc.sco
$ SQLCOB SRC:ORDw.sco
$!                       ! ORD_3glcompend%
$!                       ! CUS_3glcompstart*
$ write sys$command "Compiling Cobol SQL Files for CUS..."
$ SQLCOB SRC:CUSr.sco
$ SQLCOB SRC:CUSc.sco
$!                       ! CUS_3glcompend%
$! (* _..ZCOMPILE_3GL_ *)
$! (* _ZLINK_TASK.._ *)
$!                       ! ORD_tlinkstart*
      WRK:ORDt, -
$!                       ! ORD_tlinkend%
$!                       ! CUS_tlinkstart*
      WRK:CUSt, -
$!                       ! CUS_tlinkend%
$! (* _..ZLINK_TASK_ *)
$! (* _ZLINK_READ.._ *)
$!                       ! ORD_rlinkstart*
      WRK:ORDr, -
      WRK:ORDc, -
$!                       ! ORD_rlinkend%
$!                       ! CUS_rlinkstart*
      WRK:CUSr, -
      WRK:CUSc, -
$!                       ! CUS_rlinkend%
$! (* _..ZLINK_READ_ *)
$! (* _ZLINK_WRITE.._ *)
$!                       ! ORD_wlinkstart*
      WRK:ORDw, -
      WRK:ORDc, -
$!                       ! ORD_wlinkend%
$! (* _..ZLINK_WRITE_ *)
$ EXIT
