Attribute VB_Name = "DEMOD"
'(* _Zdeclare_dll.._ *)
    Declare Sub ordt0 Lib "DEMOD.dll" (einfo As PELXXP_EINFO, workspace As ORD_noio_def)
    Declare Sub cust0 Lib "DEMOD.dll" (einfo As PELXXP_EINFO, workspace As CUS_noio_def)
'(* _..Zdeclare_dll_ *)
