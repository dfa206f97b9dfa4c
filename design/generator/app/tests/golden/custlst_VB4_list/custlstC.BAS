Attribute VB_Name = "CUSTLSTC"
'-----------------------------------------------------------------
' Control module of the select-table module custlst: the record
' buffers of each form instance and the moves between them and the form.
'-----------------------------------------------------------------
Option Explicit

'(* _ZDECLARATIONS_RELTAB.._ *)

'(* _..ZDECLARATIONS_RELTAB_ *)
'(* _ZDECLARATIONS_FIELDS.._ *)
'tsel|cu_last_name|tsel_cu_last_name|0|I|Y|TBOX|A|IF|N|Y|20|NONE|NONE|
'(* _..ZDECLARATIONS_FIELDS_ *)

Global Const CUSTLST_MODULE = "CUSTLST"
Global custlstb_form(1 To 9) As New custlstb_form
Global custlstb_data(1 To 9) As String
Global custlstb_valid(1 To 9) As String
Global custlstb_curr(1 To 9) As String

Sub custlstc_LoadNew(ByVal p_indx As Integer)
    custlstb_data(p_indx) = ""
    custlstb_valid(p_indx) = ""
    custlstb_curr(p_indx) = ""
'(* _ZDECLARATIONS_COMBUF.._ *)
    custlstb_data(p_indx) = custlstb_data(p_indx) & "%|%tselcu_last_name*|*" & t_crlf
    custlstb_valid(p_indx) = custlstb_valid(p_indx) & "%|%tselcu_last_name*|*" & t_crlf
    custlstb_curr(p_indx) = custlstb_curr(p_indx) & "%|%customercustomer_id*|*" & t_crlf
    custlstb_curr(p_indx) = custlstb_curr(p_indx) & "%|%customercu_address*|*" & t_crlf
    custlstb_curr(p_indx) = custlstb_curr(p_indx) & "%|%customercu_first_name*|*" & t_crlf
    custlstb_curr(p_indx) = custlstb_curr(p_indx) & "%|%customercu_last_name*|*" & t_crlf
    custlstb_curr(p_indx) = custlstb_curr(p_indx) & "%|%customercu_phone_no*|*" & t_crlf
'(* _..ZDECLARATIONS_COMBUF_ *)
End Sub

Sub custlstc_FromForm(ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
'(* _Zmove_from_form_MOVE_1.._ *)
    t_ok = custlstc_PutVal("DATA", "tsel", "cu_last_name", p_curr_indx, Cstr(custlstb_form(p_curr_indx)!tsel_cu_last_name))
'(* _..Zmove_from_form_MOVE_1_ *)
End Sub

Sub custlstc_CurrFromGrid(ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
'(* _Zmove_from_form_MOVE_2.._ *)
    custlstb_form(p_curr_indx)!grd_stab.Col = 1
    t_ok = custlstc_PutVal("CURR", "customer", "customer_id", p_curr_indx, Cstr(custlstb_form(p_curr_indx)!grd_stab))
    custlstb_form(p_curr_indx)!grd_stab.Col = 4
    t_ok = custlstc_PutVal("CURR", "customer", "cu_address", p_curr_indx, Cstr(custlstb_form(p_curr_indx)!grd_stab))
    custlstb_form(p_curr_indx)!grd_stab.Col = 3
    t_ok = custlstc_PutVal("CURR", "customer", "cu_first_name", p_curr_indx, Cstr(custlstb_form(p_curr_indx)!grd_stab))
    custlstb_form(p_curr_indx)!grd_stab.Col = 2
    t_ok = custlstc_PutVal("CURR", "customer", "cu_last_name", p_curr_indx, Cstr(custlstb_form(p_curr_indx)!grd_stab))
    custlstb_form(p_curr_indx)!grd_stab.Col = 5
    t_ok = custlstc_PutVal("CURR", "customer", "cu_phone_no", p_curr_indx, Cstr(custlstb_form(p_curr_indx)!grd_stab))
'(* _..Zmove_from_form_MOVE_2_ *)
End Sub

Sub custlstc_ToForm(ByVal p_curr_indx As Integer)
'(* _Zmove_to_form_MOVE.._ *)
    custlstb_form(p_curr_indx)!tsel_cu_last_name = custlstc_GetVal("DATA", "tsel", "cu_last_name", p_curr_indx)
'(* _..Zmove_to_form_MOVE_ *)
End Sub

Sub custlstc_ReceiveData(ByVal p_calling_form As String, ByVal p_calling_indx As Integer, ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
    Select Case p_calling_form
'(* _Zreceive_data_RECEIVE.._ *)

'(* _..Zreceive_data_RECEIVE_ *)
    End Select
End Sub

Sub custlstc_SendData(ByVal p_called_form As String, ByVal p_called_indx As Integer, ByVal p_curr_form As String, ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
    Select Case p_called_form
'(* _Zsend_data_SEND.._ *)

'(* _..Zsend_data_SEND_ *)
    End Select
End Sub

Function custlstc_PutVal(ByVal p_buffer As String, ByVal p_table As String, ByVal p_column As String, ByVal p_indx As Integer, ByVal p_value As String) As Integer
    Select Case p_buffer
        Case "DATA"
            custlstc_PutVal = glo_PutBufVal(custlstb_data(p_indx), p_table, p_column, p_value)
        Case "VALID"
            custlstc_PutVal = glo_PutBufVal(custlstb_valid(p_indx), p_table, p_column, p_value)
        Case Else
            custlstc_PutVal = glo_PutBufVal(custlstb_curr(p_indx), p_table, p_column, p_value)
    End Select
End Function

Function custlstc_GetVal(ByVal p_buffer As String, ByVal p_table As String, ByVal p_column As String, ByVal p_indx As Integer) As String
    Select Case p_buffer
        Case "DATA"
            custlstc_GetVal = glo_GetBufVal(custlstb_data(p_indx), p_table, p_column)
        Case "VALID"
            custlstc_GetVal = glo_GetBufVal(custlstb_valid(p_indx), p_table, p_column)
        Case Else
            custlstc_GetVal = glo_GetBufVal(custlstb_curr(p_indx), p_table, p_column)
    End Select
End Function

Sub custlstc_Act(ByVal p_calling_form As String, ByVal p_calling_indx As Integer, ByVal p_caption As String, p_calling As Form)
    Dim t_curr_indx As Integer
    t_curr_indx = glo_FreeFormIndex(custlstb_form())
    Call custlstc_LoadNew(t_curr_indx)
    custlstb_form(t_curr_indx).Tag = CStr(t_curr_indx)
    custlstb_form(t_curr_indx).Show
End Sub
