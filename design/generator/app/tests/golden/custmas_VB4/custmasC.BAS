Attribute VB_Name = "custmasc"
'-----------------------------------------------------------------
' CUSTMASC.BAS - control module of the master-table module
' custmas: record buffers, moves between form and record,
' calculations and the data passed to and from other modules.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Global Const gsCUSTMAS_PROGRAM = "CUSTMAS"

' Design of the last generation, read back by the next one.
'(* _ZDECLARATIONS_RELTAB.._ *)
'SR01|company|1|N|company|
'(* _..ZDECLARATIONS_RELTAB_ *)
'(* _ZDECLARATIONS_FIELDS.._ *)
'customer|customer_id|bas__customer_id|0|K|Y|TBOX|A|IF|N|Y|10|NONE|NONE|
'customer|cu_first_name|bas__cu_first_name|0|I|Y|TBOX|A|IF|N|Y|15|NONE|NONE|
'customer|cu_last_name|bas__cu_last_name|0|I|Y|TBOX|A|IF|N|Y|20|NONE|NONE|
'customer|comp_name_id|bas__comp_name_id|0|I|Y|TBOX|A|CHK|N|Y|25|NONE|NONE|
'company|co_phone_no|SR01_co_phone_no|0|V|Y|TBOX|A|NONE|N|N|16|NONE|NONE|
'customer|cu_phone_no|bas__cu_phone_no|0|I|Y|TBOX|A|IF|N|Y|16|NONE|NONE|
'customer|cu_country|bas__cu_country|0|I|Y|COMB|A|LOV|N|Y|3|NONE|NONE|
'customer|cu_street|bas__cu_street|1|I|Y|TBOX|A|IF|N|Y|25|NONE|NONE|
'customer|cu_address|bas__cu_address|1|I|Y|TBOX|A|IF|N|Y|25|NONE|NONE|
'customer|cu_postal_code|bas__cu_postal_code|1|I|Y|TBOX|A|IF|N|Y|10|NONE|NONE|
'customer|cu_note|bas__cu_note|1|I|Y|TBOX|A|NONE|N|Y|20|NONE|NONE|
'customer|cu_total_amount|bas__cu_total_amount|1|I|Y|TBOX|N|NONE|N|Y|10|"#######0.00"|"#######0.00"|
'(* _..ZDECLARATIONS_FIELDS_ *)
'(* _ZDECLARATIONS_EXTFORMS.._ *)
'Y|N|N|N|N|N|N|N|
'(* _..ZDECLARATIONS_EXTFORMS_ *)
'(* _ZDECLARATIONS_CMDBUTTNS.._ *)
'Y|N|N|N|N|N|N|N|
'(* _..ZDECLARATIONS_CMDBUTTNS_ *)
'(* _ZDECLARATIONS_MESSAGES.._ *)
    Const custmas_mess05 = "No customer with this identity."
    Const custmas_mess06 = "Record already exists."
    Const custmas_mess09 = "Do you want to delete the record?"
    Const custmas_mess10 = "The record has been deleted."
    Const custmas_mess12 = "Record changed by another user."
    Const custmas_mess15 = "Do you want to save your changes?"
    Const custmas_mess16 = "A value is required in this field."
    Const custmas_mess19 = "No more records."
    Const custmas_mess20 = "The record has been saved."
    Const custmas_mess21 = "Delete refused, dependent records exist"
    Const custmas_mess50 = "Procedure:"
    Const custmas_mess51 = "Method GetRecordMatch failed."
    Const custmas_mess52 = "Method GetFirstRecord failed."
    Const custmas_mess53 = "Method GetPreviousRecord failed."
    Const custmas_mess54 = "Method GetNextRecord failed."
    Const custmas_mess55 = "Method GetLastRecord failed."
    Const custmas_mess56 = "Method ReadRelatedTable failed."
    Const custmas_mess57 = "Method DeleteRecord failed."
    Const custmas_mess58 = "Method UpdateRecord failed."
    Const custmas_mess59 = "Method CheckChildTables failed."
    Const custmas_mess60 = "Method InsertRecord failed."
    Const custmas_mess61 = "Method GetFirstPage failed."
    Const custmas_mess62 = "Method GetNextPage failed."
    Const custmas_mess63 = "Invalid field value."
    Const custmas_mess64 = "Invalid reference to a Collection Item."
    Const custmas_mess65 = "Connection 'DBServerConn' already set."
    Const custmas_mess66 = "Connection 'DBServerConn' not set."
    Const custmas_mess67 = "Method ServerConnect failed."
    Const custmas_mess68 = "Method ServerDisconnect failed."
    Const custmas_mess69 = "Middleware DBMware already set."
    Const custmas_mess70 = "Middleware DBMware not set."
    Const custmas_mess71 = "Invalid row index."
    Const custmas_mess72 = "Invalid column name."
    Const custmas_mess73 = "Invalid table name."
    Const custmas_mess74 = "Invalid internal date format, must be '"
    Const custmas_mess75 = "Invalid internal numeric format."
    Const custmas_mess76 = "DescribeError failed in StmtGetHandle."
    Const custmas_mess77 = "Environment Handle:"
    Const custmas_mess78 = "Driver Handle:"
    Const custmas_mess79 = "Statement Handle:"
    Const custmas_mess80 = "Invalid Environment Handle."
    Const custmas_mess81 = "Invalid Driver Handle."
    Const custmas_mess82 = "Invalid Statement Handle."
    Const custmas_mess83 = "Method GetRecordLatest failed."
    Const custmas_mess84 = "  Click a cell or EditAttributes to edit"
    Const custmas_mess85 = "Click a cell or doubleclick to edit."
    Const custmas_mess86 = "This cell is display only."
'(* _..ZDECLARATIONS_MESSAGES_ *)
'(* _ZDECLARATIONS_SUBRELTAB.._ *)
'reservation|reservation|
'(* _..ZDECLARATIONS_SUBRELTAB_ *)

' Each instance of the main form: the form, its modes and its record
' buffers, DATA on the form, SAVE as read, CURR in the database and
' VALID for the checks, each a tagged text of table, column and value.
Type custmas_comm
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
Global custmasb_form(1 To 9) As New custmasb_form
Global custmasb_comm(1 To 9) As custmas_comm
Global custmasb_data(1 To 9) As String
Global custmasb_save(1 To 9) As String
Global custmasb_valid(1 To 9) As String
Global custmasb_curr(1 To 9) As String
' The instances of each extended form in use: the form, its modes, its
' SAVE buffer and the control that has the focus, one per main-form
' instance (sized by the form's LoadNew procedure).
'(* _ZDECLARATIONS_COMBUF_EXT1.._ *)
     Global custmas1_comm() As MTAB_EXT_comm_def
     Dim custmas1_save() As String
     Global custmas1_form() As New custmas1
     Global custmas1_curr_cntrl() As control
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

Sub custmasc_ActE1()
    Call custmasc_LoadNewE1
    Call custmasc_ToFormE1
    custmas1_form(glob_curr_indx).Show
End Sub
Sub custmasc_CalculateE1()
    Dim t_ok As Integer
    Call custmasc_FromFormE1
'(* _Zcalculate_e1_CALC.._ *)

'(* _..Zcalculate_e1_CALC_ *)
End Sub
Sub custmasc_FromFormE1()
    Dim t_ok As Integer
    Dim p_curr_indx As Integer
    Dim p_calling_indx As Integer
    p_curr_indx = glob_curr_indx
    p_calling_indx = glob_calling_indx
'(* _Zmove_from_form_e1_MOVE.._ *)
    t_ok = custmasc_PutVal("DATA", "customer", "cu_street", p_calling_indx, CStr(custmas1_form(p_curr_indx)!bas__cu_street))
    t_ok = custmasc_PutVal("DATA", "customer", "cu_address", p_calling_indx, CStr(custmas1_form(p_curr_indx)!bas__cu_address))
    t_ok = custmasc_PutVal("DATA", "customer", "cu_postal_code", p_calling_indx, CStr(custmas1_form(p_curr_indx)!bas__cu_postal_code))
    t_ok = custmasc_PutVal("DATA", "customer", "cu_note", p_calling_indx, CStr(custmas1_form(p_curr_indx)!bas__cu_note))
    t_ok = custmasc_PutVal("DATA", "customer", "cu_total_amount", p_calling_indx, CStr(custmas1_form(p_curr_indx)!bas__cu_total_amount))
'(* _..Zmove_from_form_e1_MOVE_ *)
End Sub
Function custmasc_GetValE1(ByVal p_buffer As String, ByVal p_table As String, ByVal p_column As String, ByVal p_indx As Integer) As String
    If p_buffer = "SAVE" Then
        custmasc_GetValE1 = glo_GetBufVal(custmas1_save(p_indx), p_table, p_column)
    Else
        custmasc_GetValE1 = custmasc_GetVal(p_buffer, p_table, p_column, glob_calling_indx)
    End If
End Function
Sub custmasc_LoadNewE1()
    Dim t_crlf As String
    Dim p_indx As Integer
    t_crlf = Chr$(13) & Chr$(10)
    p_indx = glob_curr_indx
    ReDim Preserve custmas1_comm(1 To 9)
    ReDim Preserve custmas1_save(1 To 9)
    ReDim Preserve custmas1_form(1 To 9)
    ReDim Preserve custmas1_curr_cntrl(1 To 9)
    custmas1_save(p_indx) = ""
'(* _ZDECLARATIONS_COMBUF_EXT1_1.._ *)
    custmas1_save(p_indx) = custmas1_save(p_indx) & "%|%customercu_street*|*" & t_crlf
    custmas1_save(p_indx) = custmas1_save(p_indx) & "%|%customercu_address*|*" & t_crlf
    custmas1_save(p_indx) = custmas1_save(p_indx) & "%|%customercu_postal_code*|*" & t_crlf
    custmas1_save(p_indx) = custmas1_save(p_indx) & "%|%customercu_note*|*" & t_crlf
    custmas1_save(p_indx) = custmas1_save(p_indx) & "%|%customercu_total_amount*|*" & t_crlf
'(* _..ZDECLARATIONS_COMBUF_EXT1_1_ *)
    Load custmas1_form(p_indx)
End Sub
Function custmasc_PutValE1(ByVal p_buffer As String, ByVal p_table As String, ByVal p_column As String, ByVal p_indx As Integer, ByVal p_value As String) As Integer
    If p_buffer = "SAVE" Then
        custmasc_PutValE1 = glo_PutBufVal(custmas1_save(p_indx), p_table, p_column, p_value)
    Else
        custmasc_PutValE1 = custmasc_PutVal(p_buffer, p_table, p_column, glob_calling_indx, p_value)
        Call custmasc_ToFormE1
    End If
End Function
Sub custmasc_ToFormE1()
    Dim p_curr_indx As Integer
    Dim p_calling_indx As Integer
    p_curr_indx = glob_curr_indx
    p_calling_indx = glob_calling_indx
'(* _Zmove_to_form_e1_MOVE.._ *)
    custmas1_form(p_curr_indx)!bas__cu_street = custmasc_GetVal("DATA", "customer", "cu_street", p_calling_indx)
    custmas1_form(p_curr_indx)!bas__cu_address = custmasc_GetVal("DATA", "customer", "cu_address", p_calling_indx)
    custmas1_form(p_curr_indx)!bas__cu_postal_code = custmasc_GetVal("DATA", "customer", "cu_postal_code", p_calling_indx)
    custmas1_form(p_curr_indx)!bas__cu_note = custmasc_GetVal("DATA", "customer", "cu_note", p_calling_indx)
    custmas1_form(p_curr_indx)!bas__cu_total_amount = custmasc_GetVal("DATA", "customer", "cu_total_amount", p_calling_indx)
'(* _..Zmove_to_form_e1_MOVE_ *)
End Sub
Sub custmasc_LoadNew(ByVal p_indx As Integer)
    Dim t_crlf As String
    t_crlf = Chr$(13) & Chr$(10)
    custmasb_data(p_indx) = ""
    custmasb_save(p_indx) = ""
    custmasb_valid(p_indx) = ""
    custmasb_curr(p_indx) = ""
'(* _ZDECLARATIONS_COMBUF.._ *)
    custmasb_save(p_indx) = custmasb_save(p_indx) & "%|%customercomp_name_id*|*" & t_crlf
    custmasb_data(p_indx) = custmasb_data(p_indx) & "%|%customercomp_name_id*|*" & t_crlf
    custmasb_valid(p_indx) = custmasb_valid(p_indx) & "%|%customercomp_name_id*|*" & t_crlf
    custmasb_curr(p_indx) = custmasb_curr(p_indx) & "%|%customercomp_name_id*|*" & t_crlf
    custmasb_save(p_indx) = custmasb_save(p_indx) & "%|%customercustomer_id*|*" & t_crlf
    custmasb_data(p_indx) = custmasb_data(p_indx) & "%|%customercustomer_id*|*" & t_crlf
    custmasb_valid(p_indx) = custmasb_valid(p_indx) & "%|%customercustomer_id*|*" & t_crlf
    custmasb_curr(p_indx) = custmasb_curr(p_indx) & "%|%customercustomer_id*|*" & t_crlf
    custmasb_save(p_indx) = custmasb_save(p_indx) & "%|%customercu_address*|*" & t_crlf
    custmasb_data(p_indx) = custmasb_data(p_indx) & "%|%customercu_address*|*" & t_crlf
    custmasb_valid(p_indx) = custmasb_valid(p_indx) & "%|%customercu_address*|*" & t_crlf
    custmasb_curr(p_indx) = custmasb_curr(p_indx) & "%|%customercu_address*|*" & t_crlf
    custmasb_save(p_indx) = custmasb_save(p_indx) & "%|%customercu_country*|*" & t_crlf
    custmasb_data(p_indx) = custmasb_data(p_indx) & "%|%customercu_country*|*" & t_crlf
    custmasb_valid(p_indx) = custmasb_valid(p_indx) & "%|%customercu_country*|*" & t_crlf
    custmasb_curr(p_indx) = custmasb_curr(p_indx) & "%|%customercu_country*|*" & t_crlf
    custmasb_save(p_indx) = custmasb_save(p_indx) & "%|%customercu_first_name*|*" & t_crlf
    custmasb_data(p_indx) = custmasb_data(p_indx) & "%|%customercu_first_name*|*" & t_crlf
    custmasb_valid(p_indx) = custmasb_valid(p_indx) & "%|%customercu_first_name*|*" & t_crlf
    custmasb_curr(p_indx) = custmasb_curr(p_indx) & "%|%customercu_first_name*|*" & t_crlf
    custmasb_save(p_indx) = custmasb_save(p_indx) & "%|%customercu_last_name*|*" & t_crlf
    custmasb_data(p_indx) = custmasb_data(p_indx) & "%|%customercu_last_name*|*" & t_crlf
    custmasb_valid(p_indx) = custmasb_valid(p_indx) & "%|%customercu_last_name*|*" & t_crlf
    custmasb_curr(p_indx) = custmasb_curr(p_indx) & "%|%customercu_last_name*|*" & t_crlf
    custmasb_save(p_indx) = custmasb_save(p_indx) & "%|%customercu_note*|*" & t_crlf
    custmasb_data(p_indx) = custmasb_data(p_indx) & "%|%customercu_note*|*" & t_crlf
    custmasb_valid(p_indx) = custmasb_valid(p_indx) & "%|%customercu_note*|*" & t_crlf
    custmasb_curr(p_indx) = custmasb_curr(p_indx) & "%|%customercu_note*|*" & t_crlf
    custmasb_save(p_indx) = custmasb_save(p_indx) & "%|%customercu_phone_no*|*" & t_crlf
    custmasb_data(p_indx) = custmasb_data(p_indx) & "%|%customercu_phone_no*|*" & t_crlf
    custmasb_valid(p_indx) = custmasb_valid(p_indx) & "%|%customercu_phone_no*|*" & t_crlf
    custmasb_curr(p_indx) = custmasb_curr(p_indx) & "%|%customercu_phone_no*|*" & t_crlf
    custmasb_save(p_indx) = custmasb_save(p_indx) & "%|%customercu_postal_code*|*" & t_crlf
    custmasb_data(p_indx) = custmasb_data(p_indx) & "%|%customercu_postal_code*|*" & t_crlf
    custmasb_valid(p_indx) = custmasb_valid(p_indx) & "%|%customercu_postal_code*|*" & t_crlf
    custmasb_curr(p_indx) = custmasb_curr(p_indx) & "%|%customercu_postal_code*|*" & t_crlf
    custmasb_save(p_indx) = custmasb_save(p_indx) & "%|%customercu_street*|*" & t_crlf
    custmasb_data(p_indx) = custmasb_data(p_indx) & "%|%customercu_street*|*" & t_crlf
    custmasb_valid(p_indx) = custmasb_valid(p_indx) & "%|%customercu_street*|*" & t_crlf
    custmasb_curr(p_indx) = custmasb_curr(p_indx) & "%|%customercu_street*|*" & t_crlf
    custmasb_save(p_indx) = custmasb_save(p_indx) & "%|%customercu_total_amount*|*" & t_crlf
    custmasb_data(p_indx) = custmasb_data(p_indx) & "%|%customercu_total_amount*|*" & t_crlf
    custmasb_valid(p_indx) = custmasb_valid(p_indx) & "%|%customercu_total_amount*|*" & t_crlf
    custmasb_curr(p_indx) = custmasb_curr(p_indx) & "%|%customercu_total_amount*|*" & t_crlf
    custmasb_save(p_indx) = custmasb_save(p_indx) & "%|%companyco_phone_no*|*" & t_crlf
    custmasb_data(p_indx) = custmasb_data(p_indx) & "%|%companyco_phone_no*|*" & t_crlf
    custmasb_valid(p_indx) = custmasb_valid(p_indx) & "%|%companyco_phone_no*|*" & t_crlf
    custmasb_save(p_indx) = custmasb_save(p_indx) & "%|%companycomp_name_id*|*" & t_crlf
    custmasb_data(p_indx) = custmasb_data(p_indx) & "%|%companycomp_name_id*|*" & t_crlf
    custmasb_valid(p_indx) = custmasb_valid(p_indx) & "%|%companycomp_name_id*|*" & t_crlf
    custmasb_save(p_indx) = custmasb_save(p_indx) & "%|%reservationreservation_id*|*" & t_crlf
    custmasb_data(p_indx) = custmasb_data(p_indx) & "%|%reservationreservation_id*|*" & t_crlf
    custmasb_valid(p_indx) = custmasb_valid(p_indx) & "%|%reservationreservation_id*|*" & t_crlf
'(* _..ZDECLARATIONS_COMBUF_ *)
End Sub

Function custmasc_PutVal(ByVal p_buffer As String, ByVal p_table As String, ByVal p_column As String, ByVal p_indx As Integer, ByVal p_value As String) As Integer
    Select Case p_buffer
        Case "DATA"
            custmasc_PutVal = glo_PutBufVal(custmasb_data(p_indx), p_table, p_column, p_value)
        Case "SAVE"
            custmasc_PutVal = glo_PutBufVal(custmasb_save(p_indx), p_table, p_column, p_value)
        Case "VALID"
            custmasc_PutVal = glo_PutBufVal(custmasb_valid(p_indx), p_table, p_column, p_value)
        Case Else
            custmasc_PutVal = glo_PutBufVal(custmasb_curr(p_indx), p_table, p_column, p_value)
    End Select
End Function

Function custmasc_GetVal(ByVal p_buffer As String, ByVal p_table As String, ByVal p_column As String, ByVal p_indx As Integer) As String
    Select Case p_buffer
        Case "DATA"
            custmasc_GetVal = glo_GetBufVal(custmasb_data(p_indx), p_table, p_column)
        Case "SAVE"
            custmasc_GetVal = glo_GetBufVal(custmasb_save(p_indx), p_table, p_column)
        Case "VALID"
            custmasc_GetVal = glo_GetBufVal(custmasb_valid(p_indx), p_table, p_column)
        Case Else
            custmasc_GetVal = glo_GetBufVal(custmasb_curr(p_indx), p_table, p_column)
    End Select
End Function

Sub custmasc_Calculate(ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
'(* _Zcalculate_CALC.._ *)

'(* _..Zcalculate_CALC_ *)
End Sub

Sub custmasc_FromForm(ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
'(* _Zmove_from_form_MOVE.._ *)
    t_ok = custmasc_PutVal("DATA", "customer", "customer_id", p_curr_indx, Cstr(custmasb_form(p_curr_indx)!bas__customer_id))
    t_ok = custmasc_PutVal("DATA", "customer", "cu_first_name", p_curr_indx, Cstr(custmasb_form(p_curr_indx)!bas__cu_first_name))
    t_ok = custmasc_PutVal("DATA", "customer", "cu_last_name", p_curr_indx, Cstr(custmasb_form(p_curr_indx)!bas__cu_last_name))
    t_ok = custmasc_PutVal("DATA", "customer", "comp_name_id", p_curr_indx, Cstr(custmasb_form(p_curr_indx)!bas__comp_name_id))
    t_ok = custmasc_PutVal("DATA", "company", "co_phone_no", p_curr_indx, Cstr(custmasb_form(p_curr_indx)!SR01_co_phone_no))
    t_ok = custmasc_PutVal("DATA", "customer", "cu_phone_no", p_curr_indx, Cstr(custmasb_form(p_curr_indx)!bas__cu_phone_no))
    t_ok = custmasc_PutVal("DATA", "customer", "cu_country", p_curr_indx, Cstr(custmasb_form(p_curr_indx)!bas__cu_country))
'(* _..Zmove_from_form_MOVE_ *)
End Sub

Sub custmasc_ReadToggle(ByVal p_curr_indx As Integer)
    Dim t_ok As Integer
'(* _Zread_toggle_CONV.._ *)

'(* _..Zread_toggle_CONV_ *)
End Sub

Sub custmasc_ToForm(ByVal p_curr_indx As Integer)
'(* _Zmove_to_form_MOVE.._ *)
    custmasb_form(p_curr_indx)!bas__customer_id = custmasc_GetVal("DATA", "customer", "customer_id", p_curr_indx)
    custmasb_form(p_curr_indx)!bas__cu_first_name = custmasc_GetVal("DATA", "customer", "cu_first_name", p_curr_indx)
    custmasb_form(p_curr_indx)!bas__cu_last_name = custmasc_GetVal("DATA", "customer", "cu_last_name", p_curr_indx)
    custmasb_form(p_curr_indx)!bas__comp_name_id = custmasc_GetVal("DATA", "customer", "comp_name_id", p_curr_indx)
    custmasb_form(p_curr_indx)!SR01_co_phone_no = custmasc_GetVal("DATA", "company", "co_phone_no", p_curr_indx)
    custmasb_form(p_curr_indx)!bas__cu_phone_no = custmasc_GetVal("DATA", "customer", "cu_phone_no", p_curr_indx)
    custmasb_form(p_curr_indx)!bas__cu_country = custmasc_GetVal("DATA", "customer", "cu_country", p_curr_indx)
'(* _..Zmove_to_form_MOVE_ *)
End Sub

Sub custmasc_ReceiveData(ByVal sCaller As String, ByVal t_calling_indx As Integer)
    Dim t_ok As Integer
    Select Case sCaller
'(* _Zreceive_data_RECEIVE.._ *)
       Case "custlstB" ' S_TAB, Customer list
         t_ok = custmasc_PutVal("DATA", "customer", "customer_id", t_calling_indx, WOLK_GetVal("customer", "customer_id"))
'(* _..Zreceive_data_RECEIVE_ *)
    End Select
End Sub

Sub custmasc_SendData(ByVal sCalled As String, ByVal t_curr_indx As Integer)
    Dim t_ok As Integer
    Select Case sCalled
'(* _Zsend_data_SEND.._ *)

'(* _..Zsend_data_SEND_ *)
    End Select
End Sub

Function custmasc_GetRecord(ByVal sReadMode As String, ByVal p_curr_indx As Integer, ByVal sTable As String, ByVal iLevel As Integer) As Integer
    Dim iStatus As Integer
    Call custmasc_FromForm(p_curr_indx)
    If iStatus = 0 Then
        Call custmasc_ReadToggle(p_curr_indx)
        Call custmasc_Calculate(p_curr_indx)
        Call custmasc_ToForm(p_curr_indx)
    End If
    custmasc_GetRecord = iStatus
End Function
