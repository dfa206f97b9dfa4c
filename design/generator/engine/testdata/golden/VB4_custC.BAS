Attribute VB_Name = "custc"
'-----------------------------------------------------------------
' CUSTC.BAS - control module of the master-table module
' cust: record buffers, moves between form and record,
' calculations and the data passed to and from other modules.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Global Const gsCUST_PROGRAM = "CUST"

' Design of the last generation, read back by the next one.
'(* _ZDECLARATIONS_RELTAB.._ *)
<INSERT_BEFORE _..ZDECLARATIONS_RELTAB_>
'(* _..ZDECLARATIONS_RELTAB_ *)
'(* _ZDECLARATIONS_FIELDS.._ *)
<INSERT_BEFORE _..ZDECLARATIONS_FIELDS_>
'(* _..ZDECLARATIONS_FIELDS_ *)
'(* _ZDECLARATIONS_EXTFORMS.._ *)
<INSERT_BEFORE _..ZDECLARATIONS_EXTFORMS_>
'(* _..ZDECLARATIONS_EXTFORMS_ *)
'(* _ZDECLARATIONS_CMDBUTTNS.._ *)
<INSERT_BEFORE _..ZDECLARATIONS_CMDBUTTNS_>
'(* _..ZDECLARATIONS_CMDBUTTNS_ *)
'(* _ZDECLARATIONS_MESSAGES.._ *)
<INSERT_BEFORE _..ZDECLARATIONS_MESSAGES_>
'(* _..ZDECLARATIONS_MESSAGES_ *)
'(* _ZDECLARATIONS_SUBRELTAB.._ *)
<INSERT_BEFORE _..ZDECLARATIONS_SUBRELTAB_>
'(* _..ZDECLARATIONS_SUBRELTAB_ *)

' Record buffers: DATA on the form, SAVE as read, CURR in the
' database, VALID for the checks.
'(* _ZDECLARATIONS_COMBUF.._ *)
<INSERT_BEFORE _..ZDECLARATIONS_COMBUF_>
'(* _..ZDECLARATIONS_COMBUF_ *)

<INSERT_PROC>
Sub custc_Calculate()
'(* _Zcalculate_CALC.._ *)
<INSERT_BEFORE _..Zcalculate_CALC_>
'(* _..Zcalculate_CALC_ *)
End Sub

Sub custc_FromForm()
'(* _Zmove_from_form_MOVE.._ *)
<INSERT_BEFORE _..Zmove_from_form_MOVE_>
'(* _..Zmove_from_form_MOVE_ *)
End Sub

Sub custc_ReadToggle()
'(* _Zread_toggle_CONV.._ *)
<INSERT_BEFORE _..Zread_toggle_CONV_>
'(* _..Zread_toggle_CONV_ *)
End Sub

Sub custc_ToForm()
'(* _Zmove_to_form_MOVE.._ *)
<INSERT_BEFORE _..Zmove_to_form_MOVE_>
'(* _..Zmove_to_form_MOVE_ *)
End Sub

Sub custc_ReceiveData(ByVal sCaller As String)
    Dim t_ok As Integer
    Select Case sCaller
'(* _Zreceive_data_RECEIVE.._ *)
<INSERT_BEFORE _..Zreceive_data_RECEIVE_>
'(* _..Zreceive_data_RECEIVE_ *)
    End Select
End Sub

Sub custc_SendData(ByVal sCalled As String)
    Dim t_ok As Integer
    Select Case sCalled
'(* _Zsend_data_SEND.._ *)
<INSERT_BEFORE _..Zsend_data_SEND_>
'(* _..Zsend_data_SEND_ *)
    End Select
End Sub

Function custc_GetRecord(ByVal sReadMode As String) As Integer
    Dim iStatus As Integer
    Call custc_FromForm
    If iStatus = 0 Then
        Call custc_ReadToggle
        Call custc_Calculate
        Call custc_ToForm
    End If
    custc_GetRecord = iStatus
End Function

Function custc_GetVal(ByVal sName As String) As String
    Select Case UCase$(sName)
        Case "Z_KNAME_FORM_Z"
            custc_GetVal = DATA.Z_KNAME_FORM_Z
        Case Else
            custc_GetVal = ""
    End Select
End Function
