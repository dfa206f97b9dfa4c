Attribute VB_Name = "STABVB_C"
'-----------------------------------------------------------------
' Control module of the select-table module Z_STAB_A80_Z: the record
' buffers of each form instance and the moves between them and the form.
'-----------------------------------------------------------------
Option Explicit

'(* _ZDECLARATIONS_RELTAB.._ *)
'(* _..ZDECLARATIONS_RELTAB_ *)
'(* _ZDECLARATIONS_FIELDS.._ *)
'(* _..ZDECLARATIONS_FIELDS_ *)

Global Const ZxSTABxA90xZ_MODULE = "ZxSTABxA90xZ"
Global Z_STAB_A80_Zb_form(1 To 9) As New Z_STAB_A80_Zb_form
Global Z_STAB_A80_Zb_data(1 To 9) As String
Global Z_STAB_A80_Zb_valid(1 To 9) As String
Global Z_STAB_A80_Zb_curr(1 To 9) As String

Sub Z_STAB_A80_Zc_LoadNew(ByVal p_indx As Integer)
    Z_STAB_A80_Zb_data(p_indx) = ""
    Z_STAB_A80_Zb_valid(p_indx) = ""
    Z_STAB_A80_Zb_curr(p_indx) = ""
'(* _ZDECLARATIONS_COMBUF.._ *)
'(* _..ZDECLARATIONS_COMBUF_ *)
End Sub

Sub Z_STAB_A80_Zc_FromForm(ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
'(* _Zmove_from_form_MOVE_1.._ *)
'(* _..Zmove_from_form_MOVE_1_ *)
End Sub

Sub Z_STAB_A80_Zc_CurrFromGrid(ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
'(* _Zmove_from_form_MOVE_2.._ *)
'(* _..Zmove_from_form_MOVE_2_ *)
End Sub

Sub Z_STAB_A80_Zc_ToForm(ByVal p_curr_indx As Integer)
'(* _Zmove_to_form_MOVE.._ *)
'(* _..Zmove_to_form_MOVE_ *)
End Sub

Sub Z_STAB_A80_Zc_ReceiveData(ByVal p_calling_form As String, ByVal p_calling_indx As Integer, ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
    Select Case p_calling_form
'(* _Zreceive_data_RECEIVE.._ *)
'(* _..Zreceive_data_RECEIVE_ *)
    End Select
End Sub

Sub Z_STAB_A80_Zc_SendData(ByVal p_called_form As String, ByVal p_called_indx As Integer, ByVal p_curr_form As String, ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
    Select Case p_called_form
'(* _Zsend_data_SEND.._ *)
'(* _..Zsend_data_SEND_ *)
    End Select
End Sub

Function Z_STAB_A80_Zc_PutVal(ByVal p_buffer As String, ByVal p_table As String, ByVal p_column As String, ByVal p_indx As Integer, ByVal p_value As String) As Integer
    Select Case p_buffer
        Case "DATA"
            Z_STAB_A80_Zc_PutVal = glo_PutBufVal(Z_STAB_A80_Zb_data(p_indx), p_table, p_column, p_value)
        Case "VALID"
            Z_STAB_A80_Zc_PutVal = glo_PutBufVal(Z_STAB_A80_Zb_valid(p_indx), p_table, p_column, p_value)
        Case Else
            Z_STAB_A80_Zc_PutVal = glo_PutBufVal(Z_STAB_A80_Zb_curr(p_indx), p_table, p_column, p_value)
    End Select
End Function

Function Z_STAB_A80_Zc_GetVal(ByVal p_buffer As String, ByVal p_table As String, ByVal p_column As String, ByVal p_indx As Integer) As String
    Select Case p_buffer
        Case "DATA"
            Z_STAB_A80_Zc_GetVal = glo_GetBufVal(Z_STAB_A80_Zb_data(p_indx), p_table, p_column)
        Case "VALID"
            Z_STAB_A80_Zc_GetVal = glo_GetBufVal(Z_STAB_A80_Zb_valid(p_indx), p_table, p_column)
        Case Else
            Z_STAB_A80_Zc_GetVal = glo_GetBufVal(Z_STAB_A80_Zb_curr(p_indx), p_table, p_column)
    End Select
End Function

Sub Z_STAB_A80_Zc_Act(ByVal p_calling_form As String, ByVal p_calling_indx As Integer, ByVal p_caption As String, p_calling As Form)
    Dim t_curr_indx As Integer
    t_curr_indx = glo_FreeFormIndex(Z_STAB_A80_Zb_form())
    Call Z_STAB_A80_Zc_LoadNew(t_curr_indx)
    Z_STAB_A80_Zb_form(t_curr_indx).Tag = CStr(t_curr_indx)
    Z_STAB_A80_Zb_form(t_curr_indx).Show
End Sub
