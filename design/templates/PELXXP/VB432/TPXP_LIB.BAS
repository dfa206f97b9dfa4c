Attribute VB_Name = "TPXP_LIB"
Option Explicit

' Declarations of the client DLL of a project on the TP monitor for UNIX and NT.
' The sample declarations between the markers are replaced by the generator.
'(* _Zdeclare_dll.._ *)
Declare Function sample_call Lib "sample.dll" (ByVal pVsInput As String) As Long
'(* _..Zdeclare_dll_ *)

Public Function TPXP_Call(ByVal pVsService As String, pVsBuffer As String) As Long
    TPXP_Call = 0
End Function
