Attribute VB_Name = "custmaso"
'-----------------------------------------------------------------
' CUSTMASO.BAS - database module of the master-table module
' custmas on the table customer: reads, inserts, updates and
' deletes, child-table checks and related-table reads and saves.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Global Const gsCUSTMAS_TABLE = "customer"

Dim tChkChildStmt As StatementDescriptor
Dim tGetRecordStmt As StatementDescriptor
Dim tInsertStmt As StatementDescriptor
Dim tUpdateStmt As StatementDescriptor

' Child-table checks before a delete: one function per child table.
'(* _Zchk_childs_CT_ *)
'(* _Zchk_childs_CT_reservation*_ *)
Function custmaso_ChkChild_reservation(ByVal p_curr_indx As Integer) As Integer
    Dim stmt As String
    Dim par() As String
    Dim result() As String
    Dim t_date_ok As Integer
    stmt = "SELECT "
'(* _Zchk_childs_CT_reservation_1.._ *)
       stmt = stmt & Trim$(dbase_quotechar) & "reservation_id" & Trim$(dbase_quotechar)
'(* _..Zchk_childs_CT_reservation_1_ *)
    stmt = stmt & " FROM " & Trim$(dbase_quotechar) & "reservation" & Trim$(dbase_quotechar) & " WHERE "
'(* _Zchk_childs_CT_reservation_2.._ *)
       ReDim par(1 To 1)
       par(1) = custmasc_GetVal("DATA", "customer", "customer_id", p_curr_indx)
       Call WOLK_ConvertNum("DB_OUT", par(1), par(1), "#####0")
       par(1) = par(1) & "*|*SQL_INTEGER%|%4"
       stmt = stmt & Trim$(dbase_quotechar) & "reservation_id" & Trim$(dbase_quotechar) & " = ?"
'(* _..Zchk_childs_CT_reservation_2_ *)
    custmaso_ChkChild_reservation = ODBC_execSQLWithParams(tChkChildStmt, stmt, par(), result())
End Function
'(* _..Zchk_childs_CT_reservation%_ *)

Sub ChkChilds(ByVal p_curr_indx As Integer, p_delete_ok As Integer)
'(* _Zchk_childs_STMTHANDLE.._ *)
    Static stmtInforeservation1 As typStmtInfo
'(* _..Zchk_childs_STMTHANDLE_ *)
    p_delete_ok = True
End Sub

Function custmaso_DeleteRecord(ByVal p_curr_indx As Integer) As Integer
    Dim stmt As String
    Dim par() As String
    Dim result() As String
'(* _Zdelete_record_DECL.._ *)
    Dim t_customer_customer_id As String
'(* _..Zdelete_record_DECL_ *)
'(* _Zdelete_record_MOVE.._ *)
    t_customer_customer_id = custmasc_GetVal("DATA", "customer", "customer_id", p_curr_indx)
'(* _..Zdelete_record_MOVE_ *)
    stmt = "DELETE FROM " & Trim$(dbase_quotechar) & "customer" & Trim$(dbase_quotechar) & " WHERE "
'(* _Zdelete_record_1.._ *)
    ReDim par(1 To 1)
    par(1) = t_customer_customer_id
    par(1) = par(1) & "*|*SQL_CHAR%|%10"
    stmt = stmt & Trim$(dbase_quotechar) & "customer_id" & Trim$(dbase_quotechar) & " = ?"
'(* _..Zdelete_record_1_ *)
    custmaso_DeleteRecord = ODBC_execSQLWithParams(tGetRecordStmt, stmt, par(), result())
End Function

Function custmaso_GetRecord(ByVal sReadMode As String, ByVal p_curr_indx As Integer) As Integer
    Dim pVsStmt As String
    Dim pVsQuote As String
    Dim t_pkey_stmt As String
    Dim t_order_by As String
    Dim par() As String
    Dim result() As String
    Dim t_tmp_data As String
    Dim t_ok As Integer
    Dim t_date_ok As Integer
    Dim iStatus As Integer
'(* _Zget_record_STMTHANDLE.._ *)
    Static stmtInfocompany1 As typStmtInfo
'(* _..Zget_record_STMTHANDLE_ *)
    pVsQuote = dbase_quotechar
    pVsStmt = "SELECT * FROM " & Trim$(pVsQuote) & "customer" & Trim$(pVsQuote)
    Select Case sReadMode
        Case "MATCH"
'(* _Zget_record_MATCH.._ *)
         ReDim par(1 To 1)
         par(1) = custmasc_GetVal("DATA", "customer", "customer_id", p_curr_indx)
         par(1) = par(1) & "*|*SQL_CHAR%|%10"
         t_pkey_stmt = t_pkey_stmt & " " & Trim$(dbase_quotechar) & "customer_id" & Trim$(dbase_quotechar) & " = ?"
         t_order_by = t_order_by & " " & Trim$(dbase_quotechar) & "customer_id" & Trim$(dbase_quotechar) & " ASC"
'(* _..Zget_record_MATCH_ *)
        Case "FIRST"
'(* _Zget_record_FIRST.._ *)
         ReDim par(1 To 1)
         par(1) = custmasc_GetVal("DATA", "customer", "customer_id", p_curr_indx)
         par(1) = par(1) & "*|*SQL_CHAR%|%10"
         t_pkey_stmt = t_pkey_stmt & " " & Trim$(dbase_quotechar) & "customer_id" & Trim$(dbase_quotechar) & " >= ?"
         t_order_by = t_order_by & " " & Trim$(dbase_quotechar) & "customer_id" & Trim$(dbase_quotechar) & " ASC"
'(* _..Zget_record_FIRST_ *)
        Case "PREV"
'(* _Zget_record_PREV.._ *)
         ReDim par(1 To 1)
         par(1) = custmasc_GetVal("DATA", "customer", "customer_id", p_curr_indx)
         par(1) = par(1) & "*|*SQL_CHAR%|%10"
         t_pkey_stmt = t_pkey_stmt & "(" & Trim$(dbase_quotechar) & "customer_id" & Trim$(dbase_quotechar) & " < ?)"
         t_order_by = t_order_by & "" & Trim$(dbase_quotechar) & "customer_id" & Trim$(dbase_quotechar) & " DESC"
'(* _..Zget_record_PREV_ *)
        Case "NEXT"
'(* _Zget_record_NEXT.._ *)
         ReDim par(1 To 1)
         par(1) = custmasc_GetVal("DATA", "customer", "customer_id", p_curr_indx)
         If par(1) = "" Then par(1) = " "
         par(1) = par(1) & "*|*SQL_CHAR%|%10"
         t_pkey_stmt = t_pkey_stmt & "(" & Trim$(dbase_quotechar) & "customer_id" & Trim$(dbase_quotechar) & " > ?)"
         t_order_by = t_order_by & "" & Trim$(dbase_quotechar) & "customer_id" & Trim$(dbase_quotechar) & " ASC"
'(* _..Zget_record_NEXT_ *)
        Case "LAST"
'(* _Zget_record_LAST.._ *)
         ReDim par(1 To 1)
         par(1) = custmasc_GetVal("DATA", "customer", "customer_id", p_curr_indx)
         par(1) = par(1) & "*|*SQL_CHAR%|%10"
         t_pkey_stmt = t_pkey_stmt & " " & Trim$(dbase_quotechar) & "customer_id" & Trim$(dbase_quotechar) & " <= ?"
         t_order_by = t_order_by & " " & Trim$(dbase_quotechar) & "customer_id" & Trim$(dbase_quotechar) & " DESC"
'(* _..Zget_record_LAST_ *)
    End Select
    If t_pkey_stmt <> "" Then pVsStmt = pVsStmt & " WHERE " & t_pkey_stmt
    If t_order_by <> "" Then pVsStmt = pVsStmt & " ORDER BY " & t_order_by
    iStatus = ODBC_execSQLWithParams(tGetRecordStmt, pVsStmt, par(), result())
    If iStatus = 0 Then
'(* _Zget_record_CONV1.._ *)
             Call ODBC_resultCol2str(result(),"COMP_NAME_ID",t_tmp_data)
             t_ok = custmasc_PutVal("CURR", "customer", "comp_name_id", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CUSTOMER_ID",t_tmp_data)
             t_ok = custmasc_PutVal("CURR", "customer", "customer_id", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_ADDRESS",t_tmp_data)
             t_ok = custmasc_PutVal("CURR", "customer", "cu_address", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_COUNTRY",t_tmp_data)
             t_ok = custmasc_PutVal("CURR", "customer", "cu_country", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_FIRST_NAME",t_tmp_data)
             t_ok = custmasc_PutVal("CURR", "customer", "cu_first_name", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_LAST_NAME",t_tmp_data)
             t_ok = custmasc_PutVal("CURR", "customer", "cu_last_name", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_NOTE",t_tmp_data)
             t_ok = custmasc_PutVal("CURR", "customer", "cu_note", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_PHONE_NO",t_tmp_data)
             t_ok = custmasc_PutVal("CURR", "customer", "cu_phone_no", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_POSTAL_CODE",t_tmp_data)
             t_ok = custmasc_PutVal("CURR", "customer", "cu_postal_code", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_STREET",t_tmp_data)
             t_ok = custmasc_PutVal("CURR", "customer", "cu_street", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_TOTAL_AMOUNT",t_tmp_data)
             t_ok = custmasc_PutVal("CURR", "customer", "cu_total_amount", p_curr_indx, t_tmp_data)
             Call WOLK_ConvertNum("DB_IN", custmasc_GetVal("CURR", "customer", "cu_total_amount", p_curr_indx), t_tmp_data, "#######0.00")
             t_ok = custmasc_PutVal("CURR", "customer", "cu_total_amount", p_curr_indx, t_tmp_data)
'(* _..Zget_record_CONV1_ *)
'(* _Zget_record_CONV2.._ *)
             Call ODBC_resultCol2str(result(),"COMP_NAME_ID",t_tmp_data)
             t_ok = custmasc_PutVal("DATA", "customer", "comp_name_id", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CUSTOMER_ID",t_tmp_data)
             t_ok = custmasc_PutVal("DATA", "customer", "customer_id", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_ADDRESS",t_tmp_data)
             t_ok = custmasc_PutVal("DATA", "customer", "cu_address", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_COUNTRY",t_tmp_data)
             t_ok = custmasc_PutVal("DATA", "customer", "cu_country", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_FIRST_NAME",t_tmp_data)
             t_ok = custmasc_PutVal("DATA", "customer", "cu_first_name", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_LAST_NAME",t_tmp_data)
             t_ok = custmasc_PutVal("DATA", "customer", "cu_last_name", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_NOTE",t_tmp_data)
             t_ok = custmasc_PutVal("DATA", "customer", "cu_note", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_PHONE_NO",t_tmp_data)
             t_ok = custmasc_PutVal("DATA", "customer", "cu_phone_no", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_POSTAL_CODE",t_tmp_data)
             t_ok = custmasc_PutVal("DATA", "customer", "cu_postal_code", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_STREET",t_tmp_data)
             t_ok = custmasc_PutVal("DATA", "customer", "cu_street", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"CU_TOTAL_AMOUNT",t_tmp_data)
             t_ok = custmasc_PutVal("DATA", "customer", "cu_total_amount", p_curr_indx, t_tmp_data)
             Call WOLK_ConvertNum("DB_IN", custmasc_GetVal("DATA", "customer", "cu_total_amount", p_curr_indx), t_tmp_data, "#######0.00")
             t_ok = custmasc_PutVal("DATA", "customer", "cu_total_amount", p_curr_indx, t_tmp_data)
'(* _..Zget_record_CONV2_ *)
    End If
    custmaso_GetRecord = iStatus
End Function

' Related-table reads: level 1 after the first marker line, level 2
' before the last one.
'(* _Zget_record_SR_*_ *)
'(* _Zget_record_company*_ *)
Function custmaso_GetRel_company(ByVal p_curr_indx As Integer) As Integer
    Dim stmt As String
    Dim par() As String
    Dim result() As String
    Dim t_tmp_data As String
    Dim t_ok As Integer
    Dim t_date_ok As Integer
    Dim iStatus As Integer
    stmt = "SELECT "
'(* _Zget_record_company_1.._ *)
          stmt = stmt & Trim$(dbase_quotechar) & "co_phone_no" & Trim$(dbase_quotechar)
          stmt = stmt & ", " & Trim$(dbase_quotechar) & "comp_name_id" & Trim$(dbase_quotechar)
'(* _..Zget_record_company_1_ *)
    stmt = stmt & " FROM " & Trim$(dbase_quotechar) & "company" & Trim$(dbase_quotechar) & " WHERE "
'(* _Zget_record_company_2.._ *)
          ReDim par(1 To 1)
          par(1) = custmasc_GetVal("DATA", "customer", "comp_name_id", p_curr_indx)
          par(1) = par(1) & "*|*SQL_CHAR%|%25"
          stmt = stmt & Trim$(dbase_quotechar) & "comp_name_id" & Trim$(dbase_quotechar) & " = ?"
'(* _..Zget_record_company_2_ *)
    iStatus = ODBC_execSQLWithParams(tGetRecordStmt, stmt, par(), result())
    If iStatus = 0 Then
'(* _Zget_record_company_3.._ *)
             Call ODBC_resultCol2str(result(),"CO_PHONE_NO",t_tmp_data)
             t_ok = custmasc_PutVal("DATA", "company", "co_phone_no", p_curr_indx, t_tmp_data)
             Call ODBC_resultCol2str(result(),"COMP_NAME_ID",t_tmp_data)
             t_ok = custmasc_PutVal("DATA", "company", "comp_name_id", p_curr_indx, t_tmp_data)
'(* _..Zget_record_company_3_ *)
'(* _Zget_record_company_4.._ *)

'(* _..Zget_record_company_4_ *)
    End If
    custmaso_GetRel_company = iStatus
End Function
'(* _..Zget_record_company%_ *)
'(* _..Zget_record_SR_%_ *)

Function custmaso_SaveRecord(ByVal bInsert As Integer, ByVal p_curr_indx As Integer) As Integer
    Dim stmt As String
    Dim par() As String
    Dim result() As String
    Dim t_date_ok As Integer
'(* _Zsave_record_STMTHANDLE.._ *)

'(* _..Zsave_record_STMTHANDLE_ *)
'(* _Zsave_record_DECL.._ *)
    Dim t_customer_comp_name_id As String
    Dim t_customer_customer_id As String
    Dim t_customer_cu_address As String
    Dim t_customer_cu_country As String
    Dim t_customer_cu_first_name As String
    Dim t_customer_cu_last_name As String
    Dim t_customer_cu_note As String
    Dim t_customer_cu_phone_no As String
    Dim t_customer_cu_postal_code As String
    Dim t_customer_cu_street As String
    Dim t_customer_cu_total_amount As String
'(* _..Zsave_record_DECL_ *)
'(* _Zsave_record_MOVE.._ *)
    t_customer_comp_name_id = custmasc_GetVal("DATA", "customer", "comp_name_id", p_curr_indx)
    If t_customer_comp_name_id = "" Then t_customer_comp_name_id = " "
    t_customer_customer_id = custmasc_GetVal("DATA", "customer", "customer_id", p_curr_indx)
    If t_customer_customer_id = "" Then t_customer_customer_id = " "
    t_customer_cu_address = custmasc_GetVal("DATA", "customer", "cu_address", p_curr_indx)
    If t_customer_cu_address = "" Then t_customer_cu_address = " "
    t_customer_cu_country = custmasc_GetVal("DATA", "customer", "cu_country", p_curr_indx)
    If t_customer_cu_country = "" Then t_customer_cu_country = " "
    t_customer_cu_first_name = custmasc_GetVal("DATA", "customer", "cu_first_name", p_curr_indx)
    If t_customer_cu_first_name = "" Then t_customer_cu_first_name = " "
    t_customer_cu_last_name = custmasc_GetVal("DATA", "customer", "cu_last_name", p_curr_indx)
    If t_customer_cu_last_name = "" Then t_customer_cu_last_name = " "
    t_customer_cu_note = custmasc_GetVal("DATA", "customer", "cu_note", p_curr_indx)
    If t_customer_cu_note = "" Then t_customer_cu_note = " "
    t_customer_cu_phone_no = custmasc_GetVal("DATA", "customer", "cu_phone_no", p_curr_indx)
    If t_customer_cu_phone_no = "" Then t_customer_cu_phone_no = " "
    t_customer_cu_postal_code = custmasc_GetVal("DATA", "customer", "cu_postal_code", p_curr_indx)
    If t_customer_cu_postal_code = "" Then t_customer_cu_postal_code = " "
    t_customer_cu_street = custmasc_GetVal("DATA", "customer", "cu_street", p_curr_indx)
    If t_customer_cu_street = "" Then t_customer_cu_street = " "
    t_customer_cu_total_amount = custmasc_GetVal("DATA", "customer", "cu_total_amount", p_curr_indx)
    Call WOLK_ConvertNum("DB_OUT", t_customer_cu_total_amount, t_customer_cu_total_amount, "#######0.00")
'(* _..Zsave_record_MOVE_ *)
    If bInsert Then
        stmt = "INSERT INTO " & Trim$(dbase_quotechar) & "customer" & Trim$(dbase_quotechar) & " ("
'(* _Zsave_record_INSERT1.._ *)
         stmt = stmt & Trim$(dbase_quotechar) & "comp_name_id" & Trim$(dbase_quotechar)
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "customer_id" & Trim$(dbase_quotechar)
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_address" & Trim$(dbase_quotechar)
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_country" & Trim$(dbase_quotechar)
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_first_name" & Trim$(dbase_quotechar)
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_last_name" & Trim$(dbase_quotechar)
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_note" & Trim$(dbase_quotechar)
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_phone_no" & Trim$(dbase_quotechar)
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_postal_code" & Trim$(dbase_quotechar)
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_street" & Trim$(dbase_quotechar)
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_total_amount" & Trim$(dbase_quotechar)
'(* _..Zsave_record_INSERT1_ *)
        stmt = stmt & ") VALUES ("
'(* _Zsave_record_INSERT2.._ *)
         ReDim par(1 To 11)
         par(1) = t_customer_comp_name_id
         par(1) = par(1) & "*|*SQL_CHAR%|%25"
         stmt = stmt & "?"
         par(2) = t_customer_customer_id
         par(2) = par(2) & "*|*SQL_CHAR%|%10"
         stmt = stmt & ", ?"
         par(3) = t_customer_cu_address
         par(3) = par(3) & "*|*SQL_CHAR%|%25"
         stmt = stmt & ", ?"
         par(4) = t_customer_cu_country
         par(4) = par(4) & "*|*SQL_CHAR%|%3"
         stmt = stmt & ", ?"
         par(5) = t_customer_cu_first_name
         par(5) = par(5) & "*|*SQL_CHAR%|%15"
         stmt = stmt & ", ?"
         par(6) = t_customer_cu_last_name
         par(6) = par(6) & "*|*SQL_CHAR%|%20"
         stmt = stmt & ", ?"
         par(7) = t_customer_cu_note
         par(7) = par(7) & "*|*SQL_CHAR%|%20"
         stmt = stmt & ", ?"
         par(8) = t_customer_cu_phone_no
         par(8) = par(8) & "*|*SQL_CHAR%|%16"
         stmt = stmt & ", ?"
         par(9) = t_customer_cu_postal_code
         par(9) = par(9) & "*|*SQL_CHAR%|%10"
         stmt = stmt & ", ?"
         par(10) = t_customer_cu_street
         par(10) = par(10) & "*|*SQL_CHAR%|%25"
         stmt = stmt & ", ?"
         par(11) = t_customer_cu_total_amount
         par(11) = par(11) & "*|*SQL_INTEGER%|%4"
         stmt = stmt & ", ?"
'(* _..Zsave_record_INSERT2_ *)
        stmt = stmt & ")"
        custmaso_SaveRecord = ODBC_execSQLWithParams(tInsertStmt, stmt, par(), result())
    Else
        stmt = "UPDATE " & Trim$(dbase_quotechar) & "customer" & Trim$(dbase_quotechar) & " SET "
'(* _Zsave_record_UPDATE1.._ *)
         ReDim par(1 To 10)
         par(1) = t_customer_cu_first_name
         par(1) = par(1) & "*|*SQL_CHAR%|%15"
         stmt = stmt & Trim$(dbase_quotechar) & "cu_first_name" & Trim$(dbase_quotechar) & " = ?"
         par(2) = t_customer_cu_last_name
         par(2) = par(2) & "*|*SQL_CHAR%|%20"
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_last_name" & Trim$(dbase_quotechar) & " = ?"
         par(3) = t_customer_comp_name_id
         par(3) = par(3) & "*|*SQL_CHAR%|%25"
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "comp_name_id" & Trim$(dbase_quotechar) & " = ?"
         par(4) = t_customer_cu_phone_no
         par(4) = par(4) & "*|*SQL_CHAR%|%16"
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_phone_no" & Trim$(dbase_quotechar) & " = ?"
         par(5) = t_customer_cu_country
         par(5) = par(5) & "*|*SQL_CHAR%|%3"
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_country" & Trim$(dbase_quotechar) & " = ?"
         par(6) = t_customer_cu_street
         par(6) = par(6) & "*|*SQL_CHAR%|%25"
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_street" & Trim$(dbase_quotechar) & " = ?"
         par(7) = t_customer_cu_address
         par(7) = par(7) & "*|*SQL_CHAR%|%25"
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_address" & Trim$(dbase_quotechar) & " = ?"
         par(8) = t_customer_cu_postal_code
         par(8) = par(8) & "*|*SQL_CHAR%|%10"
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_postal_code" & Trim$(dbase_quotechar) & " = ?"
         par(9) = t_customer_cu_note
         par(9) = par(9) & "*|*SQL_CHAR%|%20"
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_note" & Trim$(dbase_quotechar) & " = ?"
         par(10) = t_customer_cu_total_amount
         par(10) = par(10) & "*|*SQL_INTEGER%|%4"
         stmt = stmt & ", " & Trim$(dbase_quotechar) & "cu_total_amount" & Trim$(dbase_quotechar) & " = ?"
'(* _..Zsave_record_UPDATE1_ *)
        stmt = stmt & " WHERE "
'(* _Zsave_record_UPDATE2.._ *)
         ReDim Preserve par(1 To 11)
         par(11) = t_customer_customer_id
         par(11) = par(11) & "*|*SQL_CHAR%|%10"
         stmt = stmt & Trim$(dbase_quotechar) & "customer_id" & Trim$(dbase_quotechar) & " = ?"
'(* _..Zsave_record_UPDATE2_ *)
        custmaso_SaveRecord = ODBC_execSQLWithParams(tUpdateStmt, stmt, par(), result())
    End If
End Function

' Related-table saves: one function per saved related table.
'(* _Zsave_record_SR_ *)

Function custmaso_TableName(ByVal bLong As Integer) As String
    If bLong Then
        custmaso_TableName = "customer"
    Else
        custmaso_TableName = "customer"
    End If
End Function
