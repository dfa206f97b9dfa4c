Attribute VB_Name = "DemoD"
'(* _Zdeclare_dll.._ *)
Declare Sub ordt0 Lib "DemoD.dll" (aVuErrInfo As gTuPELXXPErrInfoType, aVuWksp As gTuordAscWkspType)
Declare Sub cust0 Lib "DemoD.dll" (aVuErrInfo As gTuPELXXPErrInfoType, aVuWksp As gTucusAscWkspType)
'(* _..Zdeclare_dll_ *)
