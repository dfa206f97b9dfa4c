Attribute VB_Name = "custmast"
'-----------------------------------------------------------------
' TP client module of the master-table module custmas
' (custmas): the record travels to the TP server program in
' the workspace record custmas_noio, one per form instance.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Global Const gsCUSTMASTP_MODULE = "custmas"
Const TP_SERVICE = "CUSTMAS"

Type custmas_noio_rec
     tp_function As String * 8
     tp_status As String * 15
'(* _ZDECLARATIONS_NOIOWKSP.._ *)
     customer_comp_name_id As String * 25
     customer_customer_id As String * 10
     customer_cu_address As String * 25
     customer_cu_country As String * 3
     customer_cu_first_name As String * 15
     customer_cu_last_name As String * 20
     customer_cu_note As String * 20
     customer_cu_phone_no As String * 16
     customer_cu_postal_code As String * 10
     customer_cu_street As String * 25
     customer_cu_total_amount As String * 12
     company_co_phone_no As String * 16
     company_comp_name_id As String * 25
     reservation_reservation_id As String * 12
'(* _..ZDECLARATIONS_NOIOWKSP_ *)
End Type

Global custmas_noio() As custmas_noio_rec

Function custmast_Call(ByVal p_function As String, ByVal p_curr_indx As Integer) As Integer
    custmas_noio(p_curr_indx).tp_function = p_function
    ' The server is reached through the router in one transaction.
    custmast_Call = SRV_Transact(TP_SERVICE, custmas_noio(p_curr_indx), Len(custmas_noio(p_curr_indx)))
End Function

Function custmast_ReadCurrent(ByVal p_curr_indx As Integer) As Integer
    Dim t_ok As Integer
    Dim t_tmp_data As String
    Dim t_date_ok As Integer
    Dim t_status As Integer
    Call custmast_MoveTo(p_curr_indx)
    t_status = custmast_Call("MATCH", p_curr_indx)
    If t_status = 0 Then
'(* _Zmovefrom_MOVE1.._ *)
       t_ok = custmasc_PutVal("CURR", "customer", "comp_name_id", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_comp_name_id))
       t_ok = custmasc_PutVal("CURR", "customer", "customer_id", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_customer_id))
       t_ok = custmasc_PutVal("CURR", "customer", "cu_address", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_cu_address))
       t_ok = custmasc_PutVal("CURR", "customer", "cu_country", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_cu_country))
       t_ok = custmasc_PutVal("CURR", "customer", "cu_first_name", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_cu_first_name))
       t_ok = custmasc_PutVal("CURR", "customer", "cu_last_name", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_cu_last_name))
       t_ok = custmasc_PutVal("CURR", "customer", "cu_note", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_cu_note))
       t_ok = custmasc_PutVal("CURR", "customer", "cu_phone_no", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_cu_phone_no))
       t_ok = custmasc_PutVal("CURR", "customer", "cu_postal_code", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_cu_postal_code))
       t_ok = custmasc_PutVal("CURR", "customer", "cu_street", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_cu_street))
       Call WOLK_ConvertNum("DB_IN", LTrim$(custmas_noio(p_curr_indx).customer_cu_total_amount), t_tmp_data, "#######0.00")
       t_ok = custmasc_PutVal("CURR", "customer", "cu_total_amount", p_curr_indx, t_tmp_data)
       t_ok = custmasc_PutVal("CURR", "company", "co_phone_no", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).company_co_phone_no))
       t_ok = custmasc_PutVal("CURR", "company", "comp_name_id", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).company_comp_name_id))
       Call WOLK_ConvertNum("DB_IN", LTrim$(custmas_noio(p_curr_indx).reservation_reservation_id), t_tmp_data, "#####0")
       t_ok = custmasc_PutVal("CURR", "reservation", "reservation_id", p_curr_indx, t_tmp_data)
'(* _..Zmovefrom_MOVE1_ *)
    End If
    custmast_ReadCurrent = t_status
End Function

Function custmast_GetRecord(ByVal p_read_mode As String, ByVal p_curr_indx As Integer) As Integer
    Dim t_ok As Integer
    Dim t_tmp_data As String
    Dim t_date_ok As Integer
    Dim t_status As Integer
    Call custmast_MoveTo(p_curr_indx)
    t_status = custmast_Call(p_read_mode, p_curr_indx)
    If t_status = 0 Then
'(* _Zmovefrom_MOVE2.._ *)
       t_ok = custmasc_PutVal("DATA", "customer", "comp_name_id", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_comp_name_id))
       t_ok = custmasc_PutVal("DATA", "customer", "customer_id", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_customer_id))
       t_ok = custmasc_PutVal("DATA", "customer", "cu_address", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_cu_address))
       t_ok = custmasc_PutVal("DATA", "customer", "cu_country", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_cu_country))
       t_ok = custmasc_PutVal("DATA", "customer", "cu_first_name", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_cu_first_name))
       t_ok = custmasc_PutVal("DATA", "customer", "cu_last_name", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_cu_last_name))
       t_ok = custmasc_PutVal("DATA", "customer", "cu_note", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_cu_note))
       t_ok = custmasc_PutVal("DATA", "customer", "cu_phone_no", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_cu_phone_no))
       t_ok = custmasc_PutVal("DATA", "customer", "cu_postal_code", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_cu_postal_code))
       t_ok = custmasc_PutVal("DATA", "customer", "cu_street", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).customer_cu_street))
       Call WOLK_ConvertNum("DB_IN", LTrim$(custmas_noio(p_curr_indx).customer_cu_total_amount), t_tmp_data, "#######0.00")
       t_ok = custmasc_PutVal("DATA", "customer", "cu_total_amount", p_curr_indx, t_tmp_data)
       t_ok = custmasc_PutVal("DATA", "company", "co_phone_no", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).company_co_phone_no))
       t_ok = custmasc_PutVal("DATA", "company", "comp_name_id", p_curr_indx, RTrim$(custmas_noio(p_curr_indx).company_comp_name_id))
       Call WOLK_ConvertNum("DB_IN", LTrim$(custmas_noio(p_curr_indx).reservation_reservation_id), t_tmp_data, "#####0")
       t_ok = custmasc_PutVal("DATA", "reservation", "reservation_id", p_curr_indx, t_tmp_data)
'(* _..Zmovefrom_MOVE2_ *)
    End If
    custmast_GetRecord = t_status
End Function

Function custmast_GetRelated(ByVal p_table As String, ByVal p_curr_indx As Integer) As Integer
    Dim t_ok As Integer
    Dim t_status As Integer
    Call custmast_MoveTo(p_curr_indx)
    t_status = custmast_Call("REL" & UCase$(p_table), p_curr_indx)
    If t_status = 0 Then
        If p_table <> "" Then
            Select Case p_table
'(* _Zget_record_DEFVAL_REL.._ *)

'(* _..Zget_record_DEFVAL_REL_ *)
            End Select
        End If
    End If
    custmast_GetRelated = t_status
End Function

Function custmast_SaveRecord(ByVal p_insert As Integer, ByVal p_curr_indx As Integer) As Integer
    Call custmast_MoveTo(p_curr_indx)
    If p_insert Then
        custmast_SaveRecord = custmast_Call("INSERT", p_curr_indx)
    Else
        custmast_SaveRecord = custmast_Call("UPDATE", p_curr_indx)
    End If
End Function

Function custmast_DeleteRecord(ByVal p_curr_indx As Integer) As Integer
    Call custmast_MoveTo(p_curr_indx)
    custmast_DeleteRecord = custmast_Call("DELETE", p_curr_indx)
End Function

Sub custmast_MoveTo(ByVal p_curr_indx As Integer)
    Dim t_tmp_data As String
    Dim t_date_ok As Integer
'(* _Zmoveto_MOVE.._ *)
    custmas_noio(p_curr_indx).customer_comp_name_id = custmasc_GetVal("DATA", "customer", "comp_name_id", p_curr_indx)
    custmas_noio(p_curr_indx).customer_customer_id = custmasc_GetVal("DATA", "customer", "customer_id", p_curr_indx)
    custmas_noio(p_curr_indx).customer_cu_address = custmasc_GetVal("DATA", "customer", "cu_address", p_curr_indx)
    custmas_noio(p_curr_indx).customer_cu_country = custmasc_GetVal("DATA", "customer", "cu_country", p_curr_indx)
    custmas_noio(p_curr_indx).customer_cu_first_name = custmasc_GetVal("DATA", "customer", "cu_first_name", p_curr_indx)
    custmas_noio(p_curr_indx).customer_cu_last_name = custmasc_GetVal("DATA", "customer", "cu_last_name", p_curr_indx)
    custmas_noio(p_curr_indx).customer_cu_note = custmasc_GetVal("DATA", "customer", "cu_note", p_curr_indx)
    custmas_noio(p_curr_indx).customer_cu_phone_no = custmasc_GetVal("DATA", "customer", "cu_phone_no", p_curr_indx)
    custmas_noio(p_curr_indx).customer_cu_postal_code = custmasc_GetVal("DATA", "customer", "cu_postal_code", p_curr_indx)
    custmas_noio(p_curr_indx).customer_cu_street = custmasc_GetVal("DATA", "customer", "cu_street", p_curr_indx)
    Call WOLK_ConvertNum("DB_OUT", custmasc_GetVal("DATA", "customer", "cu_total_amount", p_curr_indx), t_tmp_data, "#######0.00")
    RSet custmas_noio(p_curr_indx).customer_cu_total_amount = t_tmp_data
    custmas_noio(p_curr_indx).company_co_phone_no = custmasc_GetVal("DATA", "company", "co_phone_no", p_curr_indx)
    custmas_noio(p_curr_indx).company_comp_name_id = custmasc_GetVal("DATA", "company", "comp_name_id", p_curr_indx)
    Call WOLK_ConvertNum("DB_OUT", custmasc_GetVal("DATA", "reservation", "reservation_id", p_curr_indx), t_tmp_data, "#####0")
    RSet custmas_noio(p_curr_indx).reservation_reservation_id = t_tmp_data
'(* _..Zmoveto_MOVE_ *)
End Sub
