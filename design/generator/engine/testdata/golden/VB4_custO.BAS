Attribute VB_Name = "custo"
'-----------------------------------------------------------------
' CUSTO.BAS - database module of the master-table module
' cust on the table CUSTOMERS: reads, inserts, updates and
' deletes, child-table checks and related-table reads and saves.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Global Const gsCUST_TABLE = "CUSTOMERS"

Dim tChkChildStmt As StatementDescriptor
Dim tGetRecordStmt As StatementDescriptor
Dim tInsertStmt As StatementDescriptor
Dim tUpdateStmt As StatementDescriptor

' Child-table checks before a delete: one function per child table.
'(* _Zchk_childs_CT_ *)
<NEW_CHK_CHILD>

<INSERT_PROC>
Sub ChkChilds(ByVal p_curr_indx As Integer, p_delete_ok As Integer)
'(* _Zchk_childs_STMTHANDLE.._ *)
<INSERT_BEFORE _..Zchk_childs_STMTHANDLE_>
'(* _..Zchk_childs_STMTHANDLE_ *)
    p_delete_ok = True
End Sub

Function custo_DeleteRecord(ByVal p_curr_indx As Integer) As Integer
    Dim stmt As String
    Dim par() As String
    Dim result() As String
'(* _Zdelete_record_DECL.._ *)
<INSERT_BEFORE _..Zdelete_record_DECL_>
'(* _..Zdelete_record_DECL_ *)
'(* _Zdelete_record_MOVE.._ *)
<INSERT_BEFORE _..Zdelete_record_MOVE_>
'(* _..Zdelete_record_MOVE_ *)
    stmt = "DELETE FROM " & Trim$(dbase_quotechar) & "CUSTOMERS" & Trim$(dbase_quotechar) & " WHERE "
'(* _Zdelete_record_1.._ *)
<INSERT_BEFORE _..Zdelete_record_1_>
'(* _..Zdelete_record_1_ *)
    custo_DeleteRecord = ODBC_execSQLWithParams(tGetRecordStmt, stmt, par(), result())
End Function

Function custo_GetRecord(ByVal sReadMode As String, ByVal p_curr_indx As Integer) As Integer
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
<INSERT_BEFORE _..Zget_record_STMTHANDLE_>
'(* _..Zget_record_STMTHANDLE_ *)
    pVsQuote = dbase_quotechar
    pVsStmt = "SELECT * FROM " & Trim$(pVsQuote) & "CUSTOMERS" & Trim$(pVsQuote)
    Select Case sReadMode
        Case "MATCH"
'(* _Zget_record_MATCH.._ *)
<INSERT_BEFORE _..Zget_record_MATCH_>
'(* _..Zget_record_MATCH_ *)
        Case "FIRST"
'(* _Zget_record_FIRST.._ *)
<INSERT_BEFORE _..Zget_record_FIRST_>
'(* _..Zget_record_FIRST_ *)
        Case "PREV"
'(* _Zget_record_PREV.._ *)
<INSERT_BEFORE _..Zget_record_PREV_>
'(* _..Zget_record_PREV_ *)
        Case "NEXT"
'(* _Zget_record_NEXT.._ *)
<INSERT_BEFORE _..Zget_record_NEXT_>
'(* _..Zget_record_NEXT_ *)
        Case "LAST"
'(* _Zget_record_LAST.._ *)
<INSERT_BEFORE _..Zget_record_LAST_>
'(* _..Zget_record_LAST_ *)
    End Select
    If t_pkey_stmt <> "" Then pVsStmt = pVsStmt & " WHERE " & t_pkey_stmt
    If t_order_by <> "" Then pVsStmt = pVsStmt & " ORDER BY " & t_order_by
    iStatus = ODBC_execSQLWithParams(tGetRecordStmt, pVsStmt, par(), result())
    If iStatus = 0 Then
'(* _Zget_record_CONV1.._ *)
<INSERT_BEFORE _..Zget_record_CONV1_>
'(* _..Zget_record_CONV1_ *)
'(* _Zget_record_CONV2.._ *)
<INSERT_BEFORE _..Zget_record_CONV2_>
'(* _..Zget_record_CONV2_ *)
    End If
    custo_GetRecord = iStatus
End Function

' Related-table reads: level 1 after the first marker line, level 2
' before the last one.
'(* _Zget_record_SR_*_ *)
<NEW_GETREL_LEVEL1>
<NEW_GETREL_LEVEL2>
'(* _..Zget_record_SR_%_ *)

Function custo_SaveRecord(ByVal bInsert As Integer, ByVal p_curr_indx As Integer) As Integer
    Dim stmt As String
    Dim par() As String
    Dim result() As String
    Dim t_date_ok As Integer
'(* _Zsave_record_STMTHANDLE.._ *)
<INSERT_BEFORE _..Zsave_record_STMTHANDLE_>
'(* _..Zsave_record_STMTHANDLE_ *)
'(* _Zsave_record_DECL.._ *)
<INSERT_BEFORE _..Zsave_record_DECL_>
'(* _..Zsave_record_DECL_ *)
'(* _Zsave_record_MOVE.._ *)
<INSERT_BEFORE _..Zsave_record_MOVE_>
'(* _..Zsave_record_MOVE_ *)
    If bInsert Then
        stmt = "INSERT INTO " & Trim$(dbase_quotechar) & "CUSTOMERS" & Trim$(dbase_quotechar) & " ("
'(* _Zsave_record_INSERT1.._ *)
<INSERT_BEFORE _..Zsave_record_INSERT1_>
'(* _..Zsave_record_INSERT1_ *)
        stmt = stmt & ") VALUES ("
'(* _Zsave_record_INSERT2.._ *)
<INSERT_BEFORE _..Zsave_record_INSERT2_>
'(* _..Zsave_record_INSERT2_ *)
        stmt = stmt & ")"
        custo_SaveRecord = ODBC_execSQLWithParams(tInsertStmt, stmt, par(), result())
    Else
        stmt = "UPDATE " & Trim$(dbase_quotechar) & "CUSTOMERS" & Trim$(dbase_quotechar) & " SET "
'(* _Zsave_record_UPDATE1.._ *)
<INSERT_BEFORE _..Zsave_record_UPDATE1_>
'(* _..Zsave_record_UPDATE1_ *)
        stmt = stmt & " WHERE "
'(* _Zsave_record_UPDATE2.._ *)
<INSERT_BEFORE _..Zsave_record_UPDATE2_>
'(* _..Zsave_record_UPDATE2_ *)
        custo_SaveRecord = ODBC_execSQLWithParams(tUpdateStmt, stmt, par(), result())
    End If
End Function

' Related-table saves: one function per saved related table.
'(* _Zsave_record_SR_ *)
<NEW_SAVEREL>

Function custo_TableName(ByVal bLong As Integer) As String
    If bLong Then
        custo_TableName = "CUSTOMERS"
    Else
        custo_TableName = "custtab"
    End If
End Function
