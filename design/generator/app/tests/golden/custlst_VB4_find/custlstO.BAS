Attribute VB_Name = "CUSTLSTO"
'-----------------------------------------------------------------
' Database module of the select-table module custlst: one page of
' the rows of customer read through ODBC.
'-----------------------------------------------------------------
Option Explicit

Const CUSTLST_TABLE = "customer"

Function custlstd_GetPage (p_curr_indx%, p_method$, rowsPerPage As Integer, ByVal tsel_cu_last_name As String, t_c_customer_customer_id() As String, t_c_customer_cu_address() As String, t_c_customer_cu_first_name() As String, t_c_customer_cu_last_name() As String, t_c_customer_cu_phone_no() As String) As Integer
    Static t_skip_rows As Long
    Dim stmt As String
    Dim par() As String
    Dim result() As String
    Dim rc As Integer
    Dim noOfRows As Integer
    Dim indx As Integer
    Dim t_date_ok As Integer
'(* _Zinit_INIT.._ *)

'(* _..Zinit_INIT_ *)
    stmt = "SELECT "
'(* _Zget_page_SELECT.._ *)
    stmt = stmt & "customer." & Trim$(dbase_quotechar) & "customer_id" & Trim$(dbase_quotechar)
    stmt = stmt & ",customer." & Trim$(dbase_quotechar) & "cu_address" & Trim$(dbase_quotechar)
    stmt = stmt & ",customer." & Trim$(dbase_quotechar) & "cu_first_name" & Trim$(dbase_quotechar)
    stmt = stmt & ",customer." & Trim$(dbase_quotechar) & "cu_last_name" & Trim$(dbase_quotechar)
    stmt = stmt & ",customer." & Trim$(dbase_quotechar) & "cu_phone_no" & Trim$(dbase_quotechar)
'(* _..Zget_page_SELECT_ *)
    stmt = stmt & " FROM " & Trim$(dbase_quotechar) & "customer" & Trim$(dbase_quotechar) & " customer"
'(* _Zget_page_FROM_REL.._ *)

'(* _..Zget_page_FROM_REL_ *)
    stmt = stmt & " WHERE "
'(* _Zget_page_WHERE.._ *)
    ReDim par(1 To 1)
    par(1) = tsel_cu_last_name
    par(1) = par(1) & "%"
    par(1) = par(1) & "*|*SQL_CHAR%|%20"
    stmt = stmt & "customer." & Trim$(dbase_quotechar) & "cu_last_name" & Trim$(dbase_quotechar) & " LIKE ?"
'(* _..Zget_page_WHERE_ *)
    stmt = stmt & " ORDER BY "
'(* _Zget_page_ORDERBY.._ *)
    stmt = stmt & "customer." & Trim$(dbase_quotechar) & "cu_last_name" & Trim$(dbase_quotechar)
    stmt = stmt & ", customer." & Trim$(dbase_quotechar) & "customer_id" & Trim$(dbase_quotechar)
'(* _..Zget_page_ORDERBY_ *)
    If p_method = "FPAGE" Then t_skip_rows = 0
    rc = ODBC_getPage(stmt, par(), t_skip_rows, rowsPerPage, result())
    custlstd_GetPage = rc
    If rc <> 0 Then Exit Function
'(* _Zget_page_CONV.._ *)
    Call ODBC_resultCol2arr(result(), "CUSTOMER_ID", t_c_customer_customer_id())
    Call ODBC_resultCol2arr(result(), "CU_ADDRESS", t_c_customer_cu_address())
    Call ODBC_resultCol2arr(result(), "CU_FIRST_NAME", t_c_customer_cu_first_name())
    Call ODBC_resultCol2arr(result(), "CU_LAST_NAME", t_c_customer_cu_last_name())
    Call ODBC_resultCol2arr(result(), "CU_PHONE_NO", t_c_customer_cu_phone_no())
'(* _..Zget_page_CONV_ *)
'(* _Zget_page_NO_OF_ROWS.._ *)
    noOfRows = Ubound(t_c_customer_customer_id)
'(* _..Zget_page_NO_OF_ROWS_ *)
    For indx = 1 To noOfRows
'(* _Zget_page_CONV2.._ *)

'(* _..Zget_page_CONV2_ *)
    Next indx
    t_skip_rows = t_skip_rows + noOfRows
End Function
