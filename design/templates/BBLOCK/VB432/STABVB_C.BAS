Attribute VB_Name = "STABVB_C"
'-----------------------------------------------------------------
' Control module of the select-table module Z_STAB_A80_Z: activation,
' texts and field collections of each form instance.
'-----------------------------------------------------------------
Option Explicit

'(* _ZDECLARATIONS_RELTAB.._ *)
'(* _..ZDECLARATIONS_RELTAB_ *)
'(* _ZDECLARATIONS_FIELDS.._ *)
'(* _..ZDECLARATIONS_FIELDS_ *)
'(* _ZDECLARATIONS_MESSAGES.._ *)
Public Const gCiZxSTABxA90xZNothingFound As Integer = 1
'(* _..ZDECLARATIONS_MESSAGES_ *)

Private mViNrInstances As Integer
Private mVcMTABFieldColIndex As New Collection
Public gVcZxSTABxA90xZC_DMFieldsCol As Collection

Public Sub Z_STAB_A80_Zc_Activate(ByVal aVsCallingModule As String, ByVal aViCallingIndx As Integer, ByVal aVsCaption As String, ByVal aViLeft As Integer, ByVal aViTop As Integer)
    Dim pViMTABFieldColIndex As Integer
    mViNrInstances = mViNrInstances + 1
'(* _ZupdateMTAB_ACTIVATE.._ *)
'(* _..ZupdateMTAB_ACTIVATE_ *)
    Call Z_STAB_A80_Zc_DataEntry(mViNrInstances)
End Sub

Public Sub Z_STAB_A80_Zc_Deactivate(ByVal aViCurrIndx As Integer)
'(* _ZupdateMTAB_DEACTIVATE.._ *)
'(* _..ZupdateMTAB_DEACTIVATE_ *)
End Sub

Public Sub Z_STAB_A80_Zc_RemoveMTABFields(ByVal aViMTABFieldColIndex As Integer, ByVal aViCurrIndx As Integer)
    Dim pVoDMFields As Object
'(* _ZupdateMTAB_REMOVE_FIELDS.._ *)
'(* _..ZupdateMTAB_REMOVE_FIELDS_ *)
End Sub

Public Sub Z_STAB_A80_Zc_InitText()
'(* _ZInitText_UserLanguage.._ *)
    ' user language texts
'(* _..ZInitText_UserLanguage_ *)
'(* _ZInitText_BasicLanguage2.._ *)
'(* _..ZInitText_BasicLanguage2_ *)
End Sub

Public Sub Z_STAB_A80_Zc_DataEntry(ByVal aViCurrIndx As Integer)
    Dim pVoCommField As Object
    For Each pVoCommField In gVoCommData.Fields
        With pVoCommField
            Select Case .FieldKey
'(* _Zdata_entry_DELIVERED.._ *)
'(* _..Zdata_entry_DELIVERED_ *)
            End Select
        End With
    Next pVoCommField
End Sub

Public Sub Z_STAB_A80_Zc_DataExit(ByVal aViCurrIndx As Integer)
    With gVoCommData
        Select Case .CallingModule
'(* _Zdata_exit_RETURN.._ *)
'(* _..Zdata_exit_RETURN_ *)
        End Select
    End With
End Sub

Public Sub Z_STAB_A80_Zc_AddFields(pVoDMSelFields As Object, pVoDMGridFields As Object)
'(* _Zselfield_col_ADD.._ *)
'(* _..Zselfield_col_ADD_ *)
'(* _Zgridfield_col_ADD.._ *)
'(* _..Zgridfield_col_ADD_ *)
End Sub

Public Sub Z_STAB_A80_Zc_ReceiveData(ByVal aViCurrIndx As Integer)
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

Public Sub Z_STAB_A80_Zc_SendData(ByVal aViCurrIndx As Integer, ByVal aViCurrRow As Integer, ByVal aVsCalledModule As String)
    With gVoCommData
        Select Case aVsCalledModule
'(* _Zsend_data_SEND.._ *)
'(* _..Zsend_data_SEND_ *)
        End Select
    End With
End Sub
