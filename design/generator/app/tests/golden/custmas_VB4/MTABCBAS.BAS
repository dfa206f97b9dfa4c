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

' Each instance of the main form: the form, its modes and its record
' buffers, DATA on the form, SAVE as read, CURR in the database and
' VALID for the checks, each a tagged text of table, column and value.
Type Z_MTAB_A80_Z_comm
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
Global Z_MTAB_A80_Zb_form(1 To 9) As New Z_MTAB_A80_Zb_form
Global Z_MTAB_A80_Zb_comm(1 To 9) As Z_MTAB_A80_Z_comm
Global Z_MTAB_A80_Zb_data(1 To 9) As String
Global Z_MTAB_A80_Zb_save(1 To 9) As String
Global Z_MTAB_A80_Zb_valid(1 To 9) As String
Global Z_MTAB_A80_Zb_curr(1 To 9) As String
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

Sub Z_MTAB_A80_Zc_LoadNew(ByVal p_indx As Integer)
    Dim t_crlf As String
    t_crlf = Chr$(13) & Chr$(10)
    Z_MTAB_A80_Zb_data(p_indx) = ""
    Z_MTAB_A80_Zb_save(p_indx) = ""
    Z_MTAB_A80_Zb_valid(p_indx) = ""
    Z_MTAB_A80_Zb_curr(p_indx) = ""
'(* _ZDECLARATIONS_COMBUF.._ *)
    Z_MTAB_A80_Zb_data(p_indx) = Z_MTAB_A80_Zb_data(p_indx) & "%|%Z_TABLE_ZZ_KNAME_FORM_Z*|*" & t_crlf
'(* _..ZDECLARATIONS_COMBUF_ *)
End Sub

Function Z_MTAB_A80_Zc_PutVal(ByVal p_buffer As String, ByVal p_table As String, ByVal p_column As String, ByVal p_indx As Integer, ByVal p_value As String) As Integer
    Select Case p_buffer
        Case "DATA"
            Z_MTAB_A80_Zc_PutVal = glo_PutBufVal(Z_MTAB_A80_Zb_data(p_indx), p_table, p_column, p_value)
        Case "SAVE"
            Z_MTAB_A80_Zc_PutVal = glo_PutBufVal(Z_MTAB_A80_Zb_save(p_indx), p_table, p_column, p_value)
        Case "VALID"
            Z_MTAB_A80_Zc_PutVal = glo_PutBufVal(Z_MTAB_A80_Zb_valid(p_indx), p_table, p_column, p_value)
        Case Else
            Z_MTAB_A80_Zc_PutVal = glo_PutBufVal(Z_MTAB_A80_Zb_curr(p_indx), p_table, p_column, p_value)
    End Select
End Function

Function Z_MTAB_A80_Zc_GetVal(ByVal p_buffer As String, ByVal p_table As String, ByVal p_column As String, ByVal p_indx As Integer) As String
    Select Case p_buffer
        Case "DATA"
            Z_MTAB_A80_Zc_GetVal = glo_GetBufVal(Z_MTAB_A80_Zb_data(p_indx), p_table, p_column)
        Case "SAVE"
            Z_MTAB_A80_Zc_GetVal = glo_GetBufVal(Z_MTAB_A80_Zb_save(p_indx), p_table, p_column)
        Case "VALID"
            Z_MTAB_A80_Zc_GetVal = glo_GetBufVal(Z_MTAB_A80_Zb_valid(p_indx), p_table, p_column)
        Case Else
            Z_MTAB_A80_Zc_GetVal = glo_GetBufVal(Z_MTAB_A80_Zb_curr(p_indx), p_table, p_column)
    End Select
End Function

Sub Z_MTAB_A80_Zc_Calculate(ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
'(* _Zcalculate_CALC.._ *)
'(* _..Zcalculate_CALC_ *)
End Sub

Sub Z_MTAB_A80_Zc_FromForm(ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
'(* _Zmove_from_form_MOVE.._ *)
    t_ok = Z_MTAB_A80_Zc_PutVal("DATA", "Z_TABLE_Z", "Z_KNAME_FORM_Z", p_curr_indx, CStr(Z_MTAB_A80_Zb_form(p_curr_indx)!Z_KNAME_FORM_Z))
'(* _..Zmove_from_form_MOVE_ *)
End Sub

Sub Z_MTAB_A80_Zc_ReadToggle(ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
'(* _Zread_toggle_CONV.._ *)
'(* _..Zread_toggle_CONV_ *)
End Sub

Sub Z_MTAB_A80_Zc_ToForm(ByVal p_curr_indx As Integer)
'(* _Zmove_to_form_MOVE.._ *)
    Z_MTAB_A80_Zb_form(p_curr_indx)!Z_KNAME_FORM_Z = Z_MTAB_A80_Zc_GetVal("DATA", "Z_TABLE_Z", "Z_KNAME_FORM_Z", p_curr_indx)
'(* _..Zmove_to_form_MOVE_ *)
End Sub

Sub Z_MTAB_A80_Zc_ReceiveData(ByVal sCaller As String, ByVal t_calling_indx As Integer)
    Dim t_ok As Integer
    Select Case sCaller
'(* _Zreceive_data_RECEIVE.._ *)
'(* _..Zreceive_data_RECEIVE_ *)
    End Select
End Sub

Sub Z_MTAB_A80_Zc_SendData(ByVal sCalled As String, ByVal t_curr_indx As Integer)
    Dim t_ok As Integer
    Select Case sCalled
'(* _Zsend_data_SEND.._ *)
'(* _..Zsend_data_SEND_ *)
    End Select
End Sub

Function Z_MTAB_A80_Zc_GetRecord(ByVal sReadMode As String, ByVal p_curr_indx As Integer, ByVal sTable As String, ByVal iLevel As Integer) As Integer
    Dim iStatus As Integer
    Call Z_MTAB_A80_Zc_FromForm(p_curr_indx)
    If iStatus = 0 Then
        Call Z_MTAB_A80_Zc_ReadToggle(p_curr_indx)
        Call Z_MTAB_A80_Zc_Calculate(p_curr_indx)
        Call Z_MTAB_A80_Zc_ToForm(p_curr_indx)
    End If
    Z_MTAB_A80_Zc_GetRecord = iStatus
End Function
