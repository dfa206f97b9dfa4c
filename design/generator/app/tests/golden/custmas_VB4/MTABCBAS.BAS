Attribute VB_Name = "Z_MTAB_A80_Zc"
'-----------------------------------------------------------------
' MTABVB_C.BAS - control module of the master-table module
' Z_MTAB_A80_Z: record buffers, moves between form and record,
' calculations and the data passed to and from other modules.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Global Const gsZxMTABxA90xZ_PROGRAM = "ZxMTABxA90xZ"

' Design of the last generation, read back by the next one.
'(* _ZDECLARATIONS_RELTAB.._ *)
'(* _..ZDECLARATIONS_RELTAB_ *)
'(* _ZDECLARATIONS_FIELDS.._ *)
'(* _..ZDECLARATIONS_FIELDS_ *)
'(* _ZDECLARATIONS_EXTFORMS.._ *)
'(* _..ZDECLARATIONS_EXTFORMS_ *)
'(* _ZDECLARATIONS_CMDBUTTNS.._ *)
'(* _..ZDECLARATIONS_CMDBUTTNS_ *)
'(* _ZDECLARATIONS_MESSAGES.._ *)
'(* _..ZDECLARATIONS_MESSAGES_ *)
'(* _ZDECLARATIONS_SUBRELTAB.._ *)
'(* _..ZDECLARATIONS_SUBRELTAB_ *)

' Record buffers: DATA on the form, SAVE as read, CURR in the
' database, VALID for the checks.
'(* _ZDECLARATIONS_COMBUF.._ *)
Type Z_MTAB_A80_Z_rec
    Z_KNAME_FORM_Z As String
    Z_FNAME_FORM_Z As String
End Type
Dim DATA As Z_MTAB_A80_Z_rec
Dim SAVE As Z_MTAB_A80_Z_rec
Dim CURR As Z_MTAB_A80_Z_rec
Dim VALID As Z_MTAB_A80_Z_rec
'(* _..ZDECLARATIONS_COMBUF_ *)

Sub Z_MTAB_A80_Zc_Calculate()
'(* _Zcalculate_CALC.._ *)
'(* _..Zcalculate_CALC_ *)
End Sub

Sub Z_MTAB_A80_Zc_FromForm()
'(* _Zmove_from_form_MOVE.._ *)
    DATA.Z_KNAME_FORM_Z = Z_MTAB_A80_Zb_form.Z_KNAME_FORM_Z.Text
    DATA.Z_FNAME_FORM_Z = Z_MTAB_A80_Zb_form.Z_FNAME_FORM_Z.Text
'(* _..Zmove_from_form_MOVE_ *)
End Sub

Sub Z_MTAB_A80_Zc_ReadToggle()
'(* _Zread_toggle_CONV.._ *)
'(* _..Zread_toggle_CONV_ *)
End Sub

Sub Z_MTAB_A80_Zc_ToForm()
'(* _Zmove_to_form_MOVE.._ *)
    Z_MTAB_A80_Zb_form.Z_KNAME_FORM_Z.Text = DATA.Z_KNAME_FORM_Z
    Z_MTAB_A80_Zb_form.Z_FNAME_FORM_Z.Text = DATA.Z_FNAME_FORM_Z
'(* _..Zmove_to_form_MOVE_ *)
End Sub

Sub Z_MTAB_A80_Zc_ReceiveData(ByVal sCaller As String)
    Dim t_ok As Integer
    Select Case sCaller
'(* _Zreceive_data_RECEIVE.._ *)
'(* _..Zreceive_data_RECEIVE_ *)
    End Select
End Sub

Sub Z_MTAB_A80_Zc_SendData(ByVal sCalled As String)
    Dim t_ok As Integer
    Select Case sCalled
'(* _Zsend_data_SEND.._ *)
'(* _..Zsend_data_SEND_ *)
    End Select
End Sub

Function Z_MTAB_A80_Zc_GetRecord(ByVal sReadMode As String) As Integer
    Dim iStatus As Integer
    Call Z_MTAB_A80_Zc_FromForm
    If iStatus = 0 Then
        Call Z_MTAB_A80_Zc_ReadToggle
        Call Z_MTAB_A80_Zc_Calculate
        Call Z_MTAB_A80_Zc_ToForm
    End If
    Z_MTAB_A80_Zc_GetRecord = iStatus
End Function

Function Z_MTAB_A80_Zc_GetVal(ByVal sName As String) As String
    Select Case UCase$(sName)
        Case "Z_KNAME_FORM_Z"
            Z_MTAB_A80_Zc_GetVal = DATA.Z_KNAME_FORM_Z
        Case Else
            Z_MTAB_A80_Zc_GetVal = ""
    End Select
End Function
