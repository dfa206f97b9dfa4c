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

' Each instance of the main form: the form, its modes and its record
' buffers, DATA on the form, SAVE as read, CURR in the database and
' VALID for the checks, each a tagged text of table, column and value.
Type cust_comm
    edit_mode As String
    iochk_table As String
    func_1_mode As String
    func_2_mode As String
    func_3_mode As String
    func_4_mode As String
    func_5_mode As String
    func_6_mode As String
    func_7_mode As String
    func_8_mode As String
End Type
Global custb_form(1 To 9) As New custb_form
Global custb_comm(1 To 9) As cust_comm
Global custb_data(1 To 9) As String
Global custb_save(1 To 9) As String
Global custb_valid(1 To 9) As String
Global custb_curr(1 To 9) As String
' The instances of each extended form in use: the form, its modes, its
' SAVE buffer and the control that has the focus, one per main-form
' instance (sized by the form's LoadNew procedure).
'(* _ZDECLARATIONS_COMBUF_EXT1.._ *)
'(* _..ZDECLARATIONS_COMBUF_EXT1_ *)
'(* _ZDECLARATIONS_COMBUF_EXT2.._ *)
'(* _..ZDECLARATIONS_COMBUF_EXT2_ *)
'(* _ZDECLARATIONS_COMBUF_EXT3.._ *)
'(* _..ZDECLARATIONS_COMBUF_EXT3_ *)
'(* _ZDECLARATIONS_COMBUF_EXT4.._ *)
'(* _..ZDECLARATIONS_COMBUF_EXT4_ *)
'(* _ZDECLARATIONS_COMBUF_EXT5.._ *)
'(* _..ZDECLARATIONS_COMBUF_EXT5_ *)
'(* _ZDECLARATIONS_COMBUF_EXT6.._ *)
'(* _..ZDECLARATIONS_COMBUF_EXT6_ *)
'(* _ZDECLARATIONS_COMBUF_EXT7.._ *)
'(* _..ZDECLARATIONS_COMBUF_EXT7_ *)
'(* _ZDECLARATIONS_COMBUF_EXT8.._ *)
'(* _..ZDECLARATIONS_COMBUF_EXT8_ *)

<INSERT_PROC>
Sub custc_LoadNew(ByVal p_indx As Integer)
    Dim t_crlf As String
    t_crlf = Chr$(13) & Chr$(10)
    custb_data(p_indx) = ""
    custb_save(p_indx) = ""
    custb_valid(p_indx) = ""
    custb_curr(p_indx) = ""
'(* _ZDECLARATIONS_COMBUF.._ *)
<INSERT_BEFORE _..ZDECLARATIONS_COMBUF_>
'(* _..ZDECLARATIONS_COMBUF_ *)
End Sub

Function custc_PutVal(ByVal p_buffer As String, ByVal p_table As String, ByVal p_column As String, ByVal p_indx As Integer, ByVal p_value As String) As Integer
    Select Case p_buffer
        Case "DATA"
            custc_PutVal = glo_PutBufVal(custb_data(p_indx), p_table, p_column, p_value)
        Case "SAVE"
            custc_PutVal = glo_PutBufVal(custb_save(p_indx), p_table, p_column, p_value)
        Case "VALID"
            custc_PutVal = glo_PutBufVal(custb_valid(p_indx), p_table, p_column, p_value)
        Case Else
            custc_PutVal = glo_PutBufVal(custb_curr(p_indx), p_table, p_column, p_value)
    End Select
End Function

Function custc_GetVal(ByVal p_buffer As String, ByVal p_table As String, ByVal p_column As String, ByVal p_indx As Integer) As String
    Select Case p_buffer
        Case "DATA"
            custc_GetVal = glo_GetBufVal(custb_data(p_indx), p_table, p_column)
        Case "SAVE"
            custc_GetVal = glo_GetBufVal(custb_save(p_indx), p_table, p_column)
        Case "VALID"
            custc_GetVal = glo_GetBufVal(custb_valid(p_indx), p_table, p_column)
        Case Else
            custc_GetVal = glo_GetBufVal(custb_curr(p_indx), p_table, p_column)
    End Select
End Function

Sub custc_Calculate(ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
'(* _Zcalculate_CALC.._ *)
<INSERT_BEFORE _..Zcalculate_CALC_>
'(* _..Zcalculate_CALC_ *)
End Sub

Sub custc_FromForm(ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
'(* _Zmove_from_form_MOVE.._ *)
<INSERT_BEFORE _..Zmove_from_form_MOVE_>
'(* _..Zmove_from_form_MOVE_ *)
End Sub

Sub custc_ReadToggle(ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
'(* _Zread_toggle_CONV.._ *)
<INSERT_BEFORE _..Zread_toggle_CONV_>
'(* _..Zread_toggle_CONV_ *)
End Sub

Sub custc_ToForm(ByVal p_curr_indx As Integer)
'(* _Zmove_to_form_MOVE.._ *)
<INSERT_BEFORE _..Zmove_to_form_MOVE_>
'(* _..Zmove_to_form_MOVE_ *)
End Sub

Sub custc_ReceiveData(ByVal sCaller As String, ByVal t_calling_indx As Integer)
    Dim t_ok As Integer
    Select Case sCaller
'(* _Zreceive_data_RECEIVE.._ *)
<INSERT_BEFORE _..Zreceive_data_RECEIVE_>
'(* _..Zreceive_data_RECEIVE_ *)
    End Select
End Sub

Sub custc_SendData(ByVal sCalled As String, ByVal t_curr_indx As Integer)
    Dim t_ok As Integer
    Select Case sCalled
'(* _Zsend_data_SEND.._ *)
<INSERT_BEFORE _..Zsend_data_SEND_>
'(* _..Zsend_data_SEND_ *)
    End Select
End Sub

Function custc_GetRecord(ByVal sReadMode As String, ByVal p_curr_indx As Integer, ByVal sTable As String, ByVal iLevel As Integer) As Integer
    Dim iStatus As Integer
    Call custc_FromForm(p_curr_indx)
    If iStatus = 0 Then
        Call custc_ReadToggle(p_curr_indx)
        Call custc_Calculate(p_curr_indx)
        Call custc_ToForm(p_curr_indx)
    End If
    custc_GetRecord = iStatus
End Function
