Attribute VB_Name = "Z_MTAB_A80_Zc"
'-----------------------------------------------------------------
' Control module of the master-table module Z_MTAB_A80_Z: the
' entity object that holds the record, the texts of the form, the
' checks before a delete and the data passed to and from other
' modules.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Public Const gsZxMTABxA90xZ_PROGRAM As String = "ZxMTABxA90xZ"

' The record of the module.
Public oZ_MTAB_A80_Z As New Z_MTAB_A80_Zd
Public colZ_MTAB_A80_ZFields As New Collection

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

Public Sub Z_MTAB_A80_Zc_InitText()
'(* _ZInitText_UserLanguage.._ *)
'(* _..ZInitText_UserLanguage_ *)
'(* _ZInitText_BasicLanguage2.._ *)
'(* _..ZInitText_BasicLanguage2_ *)
End Sub

Public Sub Z_MTAB_A80_Zc_InitFields()
    Set colZ_MTAB_A80_ZFields = New Collection
'(* _Zfield_col_ADD.._ *)
    colZ_MTAB_A80_ZFields.Add "Z_KNAME_FORM_Z"
'(* _..Zfield_col_ADD_ *)
End Sub

Public Sub Z_MTAB_A80_Zc_Calculate()
'(* _Zcalculate_CALC.._ *)
'(* _..Zcalculate_CALC_ *)
End Sub

Public Function Z_MTAB_A80_Zc_ChkDelOk() As Boolean
    Dim bOk As Boolean
    bOk = True
'(* _Zchk_del_ok_CHECK.._ *)
'(* _..Zchk_del_ok_CHECK_ *)
'(* _Zchk_del_ok_CHK_CHILD.._ *)
'(* _..Zchk_del_ok_CHK_CHILD_ *)
    Z_MTAB_A80_Zc_ChkDelOk = bOk
End Function

Public Sub Z_MTAB_A80_Zc_DataEntryDelivered()
'(* _Zdata_entry_DELIVERED.._ *)
'(* _..Zdata_entry_DELIVERED_ *)
End Sub

Public Sub Z_MTAB_A80_Zc_DataExit()
'(* _Zdata_exit_RETURN.._ *)
'(* _..Zdata_exit_RETURN_ *)
End Sub

Public Sub Z_MTAB_A80_Zc_ReceiveData(ByVal sCaller As String)
'(* _Zreceive_data_RECEIVE.._ *)
'(* _..Zreceive_data_RECEIVE_ *)
End Sub

Public Sub Z_MTAB_A80_Zc_SendData(ByVal sCalled As String)
'(* _Zsend_data_SEND.._ *)
'(* _..Zsend_data_SEND_ *)
End Sub

Public Function Z_MTAB_A80_Zc_GetRecord(ByVal sReadMode As String) As Integer
    Dim iStatus As Integer
    Call Z_MTAB_A80_Zb_form.MoveFromForm
'(* _Zget_record_TEST_TEMPLATE.._ *)
    iStatus = 0
    oZ_MTAB_A80_Z.Z_KNAME_FORM_Z = "MTABVB_ test record"
'(* _..Zget_record_TEST_TEMPLATE_ *)
    iStatus = oZ_MTAB_A80_Z.GetRecord(sReadMode)
    If iStatus = 0 Then
        Call Z_MTAB_A80_Zc_Calculate
        Call Z_MTAB_A80_Zb_form.MoveToForm
    End If
    Z_MTAB_A80_Zc_GetRecord = iStatus
End Function

Public Function Z_MTAB_A80_Zc_GetVal(ByVal sName As String) As String
    Z_MTAB_A80_Zc_GetVal = oZ_MTAB_A80_Z.GetProperty(sName)
End Function
