Attribute VB_Name = "Z_MTAB_A80_Zo"
'-----------------------------------------------------------------
' MTABVB_O.BAS - database module of the master-table module
' Z_MTAB_A80_Z on the table _A04_: reads, inserts, updates and
' deletes, child-table checks and related-table reads and saves.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Global Const gsZxMTABxA90xZ_TABLE = "_A04_"

Dim tChkChildStmt As StatementDescriptor
Dim tGetRecordStmt As StatementDescriptor
Dim tInsertStmt As StatementDescriptor
Dim tUpdateStmt As StatementDescriptor

' Child-table checks before a delete: one function per child table.
'(* _Zchk_childs_CT_ *)

Sub ChkChilds(ByVal p_curr_indx As Integer, p_delete_ok As Integer)
'(* _Zchk_childs_STMTHANDLE.._ *)
'(* _..Zchk_childs_STMTHANDLE_ *)
    p_delete_ok = True
End Sub

Function Z_MTAB_A80_Zo_DeleteRecord(ByVal p_curr_indx As Integer) As Integer
    Dim stmt As String
    Dim par() As String
    Dim result() As String
'(* _Zdelete_record_DECL.._ *)
    Dim t_key1 As String
'(* _..Zdelete_record_DECL_ *)
'(* _Zdelete_record_MOVE.._ *)
    t_key1 = DATA.Z_KNAME_FORM_Z
'(* _..Zdelete_record_MOVE_ *)
    stmt = "DELETE FROM " & Trim$(dbase_quotechar) & "_A04_" & Trim$(dbase_quotechar) & " WHERE "
'(* _Zdelete_record_1.._ *)
    stmt = stmt & "key_column = '" & t_key1 & "'"
'(* _..Zdelete_record_1_ *)
    Z_MTAB_A80_Zo_DeleteRecord = ODBC_execSQLWithParams(tGetRecordStmt, stmt, par(), result())
End Function

Function Z_MTAB_A80_Zo_GetRecord(ByVal sReadMode As String, ByVal p_curr_indx As Integer) As Integer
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
'(* _..Zget_record_STMTHANDLE_ *)
    pVsQuote = dbase_quotechar
    pVsStmt = "SELECT * FROM " & Trim$(pVsQuote) & "_A04_" & Trim$(pVsQuote)
    Select Case sReadMode
        Case "MATCH"
'(* _Zget_record_MATCH.._ *)
'(* _..Zget_record_MATCH_ *)
        Case "FIRST"
'(* _Zget_record_FIRST.._ *)
'(* _..Zget_record_FIRST_ *)
        Case "PREV"
'(* _Zget_record_PREV.._ *)
'(* _..Zget_record_PREV_ *)
        Case "NEXT"
'(* _Zget_record_NEXT.._ *)
'(* _..Zget_record_NEXT_ *)
        Case "LAST"
'(* _Zget_record_LAST.._ *)
'(* _..Zget_record_LAST_ *)
    End Select
    If t_pkey_stmt <> "" Then pVsStmt = pVsStmt & " WHERE " & t_pkey_stmt
    If t_order_by <> "" Then pVsStmt = pVsStmt & " ORDER BY " & t_order_by
    iStatus = ODBC_execSQLWithParams(tGetRecordStmt, pVsStmt, par(), result())
    If iStatus = 0 Then
'(* _Zget_record_CONV1.._ *)
'(* _..Zget_record_CONV1_ *)
'(* _Zget_record_CONV2.._ *)
'(* _..Zget_record_CONV2_ *)
    End If
    Z_MTAB_A80_Zo_GetRecord = iStatus
End Function

' Related-table reads: level 1 after the first marker line, level 2
' before the last one.
'(* _Zget_record_SR_*_ *)
'(* _..Zget_record_SR_%_ *)

Function Z_MTAB_A80_Zo_SaveRecord(ByVal bInsert As Integer, ByVal p_curr_indx As Integer) As Integer
    Dim stmt As String
    Dim par() As String
    Dim result() As String
    Dim t_date_ok As Integer
'(* _Zsave_record_STMTHANDLE.._ *)
'(* _..Zsave_record_STMTHANDLE_ *)
'(* _Zsave_record_DECL.._ *)
'(* _..Zsave_record_DECL_ *)
'(* _Zsave_record_MOVE.._ *)
'(* _..Zsave_record_MOVE_ *)
    If bInsert Then
        stmt = "INSERT INTO " & Trim$(dbase_quotechar) & "_A04_" & Trim$(dbase_quotechar) & " ("
'(* _Zsave_record_INSERT1.._ *)
'(* _..Zsave_record_INSERT1_ *)
        stmt = stmt & ") VALUES ("
'(* _Zsave_record_INSERT2.._ *)
'(* _..Zsave_record_INSERT2_ *)
        stmt = stmt & ")"
        Z_MTAB_A80_Zo_SaveRecord = ODBC_execSQLWithParams(tInsertStmt, stmt, par(), result())
    Else
        stmt = "UPDATE " & Trim$(dbase_quotechar) & "_A04_" & Trim$(dbase_quotechar) & " SET "
'(* _Zsave_record_UPDATE1.._ *)
'(* _..Zsave_record_UPDATE1_ *)
        stmt = stmt & " WHERE "
'(* _Zsave_record_UPDATE2.._ *)
'(* _..Zsave_record_UPDATE2_ *)
        Z_MTAB_A80_Zo_SaveRecord = ODBC_execSQLWithParams(tUpdateStmt, stmt, par(), result())
    End If
End Function

' Related-table saves: one function per saved related table.
'(* _Zsave_record_SR_ *)

Function Z_MTAB_A80_Zo_TableName(ByVal bLong As Integer) As String
    If bLong Then
        Z_MTAB_A80_Zo_TableName = "_A04_"
    Else
        Z_MTAB_A80_Zo_TableName = "_A04M_"
    End If
End Function
