$! build servers of DEMO
$! (* _ZCOMPILE_WKSP.._ *)
$!                       ! A_wcompstart*
$ write sys$command "Compiling QZV Workspace src:Aw.QZV..."
$ dictionary operator @src:Aw.QZV
$!                       ! A_wcompend%
$!                       ! B_wcompstart*
$ write sys$command "Compiling QZV Workspace src:Bw.QZV..."
$ dictionary operator @src:Bw.QZV
$!                       ! B_wcompend%
$!                       ! C_wcompstart*
$ write sys$command "Compiling QZV Workspace src:Cw.QZV..."
$ dictionary operator @src:Cw.QZV
$!                       ! C_wcompend%
$! (* _..ZCOMPILE_WKSP_ *)
$! (* _ZCOMPILE_TASK.._ *)
$!                       ! A_tcompstart*
$ write sys$command "Compiling PELX Task src:At.TDF..."
$ ybk @src:At.TDF
$!                       ! A_tcompend%
$!                       ! B_tcompstart*
$ write sys$command "Compiling PELX Task src:Bt.TDF..."
$ ybk @src:Bt.TDF
$!                       ! B_tcompend%
$!                       ! C_tcompstart*
$ write sys$command "Compiling PELX Task src:Ct.TDF..."
$ ybk @src:Ct.TDF
$!                       ! C_tcompend%
$! (* _..ZCOMPILE_TASK_ *)
$! (* _ZCOMPILE_3GL.._ *)
$!                       ! A_3glcompstart*
$ write sys$command "Compiling Cobol SQL Files for A..."
$ sqlcob't_cob_debug' src:Ar.sco
$ delete/noconfirm src:Ar.cob;*
$ sqlcob't_cob_debug' src:Ac.sco
$ delete/noconfirm src:Ac.cob;*
$ sqlcob't_cob_debug' src:Aw.sco
$ delete/noconfirm src:Aw.cob;*
$!                       ! A_3glcompend%
$!                       ! B_3glcompstart*
$ write sys$command "Compiling Cobol SQL Files for B..."
$ sqlcob't_cob_debug' src:Br.sco
$ delete/noconfirm src:Br.cob;*
$ sqlcob't_cob_debug' src:Bc.sco
$ delete/noconfirm src:Bc.cob;*
$!                       ! B_3glcompend%
$!                       ! C_3glcompstart*
$ write sys$command "Compiling Cobol SQL Files for C..."
$ sqlcob't_cob_debug' src:Cr.sco
$ delete/noconfirm src:Cr.cob;*
$ sqlcob't_cob_debug' src:Cc.sco
$ delete/noconfirm src:Cc.cob;*
$ sqlcob't_cob_debug' src:Cw.sco
$ delete/noconfirm src:Cw.cob;*
$!                       ! C_3glcompend%
$! (* _..ZCOMPILE_3GL_ *)
$! (* _ZLINK_READ.._ *)
$!                       ! A_rlinkstart*
        src:AR, -
        src:AC, -
$!                       ! A_rlinkend%
$!                       ! B_rlinkstart*
        src:BR, -
        src:BC, -
$!                       ! B_rlinkend%
$!                       ! C_rlinkstart*
        src:CR, -
        src:CC, -
$!                       ! C_rlinkend%
$! (* _..ZLINK_READ_ *)
$! (* _ZLINK_WRITE.._ *)
$!                       ! A_wlinkstart*
        src:AW, -
        src:AC, -
$!                       ! A_wlinkend%
$!                       ! C_wlinkstart*
        src:CW, -
        src:CC, -
$!                       ! C_wlinkend%
$! (* _..ZLINK_WRITE_ *)
$ EXIT
