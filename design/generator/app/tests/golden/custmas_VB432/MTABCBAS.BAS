Attribute VB_Name = "Z_MTAB_A80_Zc"
'-----------------------------------------------------------------
' Control module of the master-table module Z_MTAB_A80_Z: the
' entity object that holds the record, the texts of the module,
' the checks before a delete and the data passed to and from
' other modules.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Public Const gCsZxMTABxA90xZ_Program As String = "ZxMTABxA90xZ"

' The record of the module and its fields.
Public oZ_MTAB_A80_Z As New Z_MTAB_A80_Zd
Public gVcZ_MTAB_A80_ZFields As New Collection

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
     Private mVsZ_MTAB_A80_Z_mess01 As String
'(* _..ZDECLARATIONS_MESSAGES_ *)
'(* _ZDECLARATIONS_SUBRELTAB.._ *)
'(* _..ZDECLARATIONS_SUBRELTAB_ *)

Public Sub Z_MTAB_A80_Zc_InitText()
'(* _ZInitText_UserLanguage.._ *)
'(* _..ZInitText_UserLanguage_ *)
'(* _ZInitText_BasicLanguage2.._ *)
      mVsZ_MTAB_A80_Z_mess01 = "Record not found"
'(* _..ZInitText_BasicLanguage2_ *)
End Sub

Public Sub Z_MTAB_A80_Zc_InitFields()
    Set gVcZ_MTAB_A80_ZFields = New Collection
    With gVcZ_MTAB_A80_ZFields
'(* _Zfield_col_ADD.._ *)
        .Add "Z_KNAME_FORM_Z"
'(* _..Zfield_col_ADD_ *)
    End With
End Sub

Public Sub Z_MTAB_A80_Zc_Calculate()
'(* _Zcalculate_CALC.._ *)
'(* _..Zcalculate_CALC_ *)
End Sub

Public Function Z_MTAB_A80_Zc_ChkDelOk(ByVal aViCurrIndx As Integer, aVsMessage As String) As Boolean
    Dim pVbCheckOk As Boolean
    Dim pVbDeleteOk As Boolean
    Dim pVoDMFields As Object
    Set pVoDMFields = oZ_MTAB_A80_Z.Fields
    pVbCheckOk = True
    pVbDeleteOk = True
'(* _Zchk_del_ok_CHECK.._ *)
'(* _..Zchk_del_ok_CHECK_ *)
    If pVbCheckOk Then
'(* _Zchk_del_ok_CHK_CHILD.._ *)
'(* _..Zchk_del_ok_CHK_CHILD_ *)
    End If
    Set pVoDMFields = Nothing
    Z_MTAB_A80_Zc_ChkDelOk = pVbCheckOk And pVbDeleteOk
End Function

Public Sub Z_MTAB_A80_Zc_ChkChild(ByVal aViCurrIndx As Integer, aVbDeleteOk As Boolean, aVsMessage As String)
    aVbDeleteOk = (Z_MTAB_A80_Zo.Z_MTAB_A80_Zo_ChkChilds(oZ_MTAB_A80_Z) = 0)
    If Not aVbDeleteOk Then aVsMessage = "Child records exist."
End Sub

Public Sub Z_MTAB_A80_Zc_DataEntryDelivered()
    Dim pVsValue As String
    Dim pVoDMFields As Object
    Set pVoDMFields = oZ_MTAB_A80_Z.Fields
    Dim pVoCommField As Object
    For Each pVoCommField In gVoCommData.Fields
        With pVoCommField
            Select Case .FieldKey
'(* _Zdata_entry_DELIVERED.._ *)
'(* _..Zdata_entry_DELIVERED_ *)
            End Select
        End With
    Next pVoCommField
    Set pVoDMFields = Nothing
End Sub

Public Sub Z_MTAB_A80_Zc_DataExit()
    Dim pVsValue As String
    Dim pVoDMFields As Object
    Set pVoDMFields = oZ_MTAB_A80_Z.Fields
    With gVoCommData
        Select Case .CallingModule
'(* _Zdata_exit_RETURN.._ *)
'(* _..Zdata_exit_RETURN_ *)
        End Select
    End With
    Set pVoDMFields = Nothing
End Sub

Public Sub Z_MTAB_A80_Zc_ReceiveData(ByVal aVsCaller As String)
    Dim pVoCommField As Object
    For Each pVoCommField In gVoCommData.Fields
        With pVoCommField
            Select Case .FieldKey
'(* _Zreceive_data_RECEIVE.._ *)
'(* _..Zreceive_data_RECEIVE_ *)
            End Select
        End With
    Next pVoCommField
End Sub

Public Sub Z_MTAB_A80_Zc_SendData(ByVal aVsCalled As String)
    With gVoCommData
        Select Case aVsCalled
'(* _Zsend_data_SEND.._ *)
'(* _..Zsend_data_SEND_ *)
        End Select
    End With
End Sub

Public Function Z_MTAB_A80_Zc_GetRecord(ByVal aViEditMode As Integer, ByVal aViReadMode As Integer, _
        ByVal aViCurrIndx As Integer, ByVal aVsTable As String, aVsMessage As String, aViErrCode As Integer) As Integer
    Dim pViStatus As Integer
    Call Z_MTAB_A80_Zb_form.MoveFromForm
    If aViReadMode = gCiREAD_RELATED Then
        pViStatus = oZ_MTAB_A80_Z.GetRecord("RELATED " & aVsTable)
    Else
        pViStatus = oZ_MTAB_A80_Z.GetRecord(CStr(aViReadMode))
    End If
    If pViStatus = 0 Then
        Call Z_MTAB_A80_Zc_Calculate
        Call Z_MTAB_A80_Zb_form.MoveToForm
    Else
        aViErrCode = pViStatus
        aVsMessage = "Record not found."
    End If
    Z_MTAB_A80_Zc_GetRecord = pViStatus
End Function

Public Function Z_MTAB_A80_Zc_GetVal(ByVal aVsName As String) As String
    Z_MTAB_A80_Zc_GetVal = oZ_MTAB_A80_Z.GetProperty(aVsName)
End Function
