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

'(* _Zchk_childs_STMTHANDLE.._ *)
<INSERT_BEFORE _..Zchk_childs_STMTHANDLE_>
'(* _..Zchk_childs_STMTHANDLE_ *)
'(* _Zget_record_STMTHANDLE.._ *)
<INSERT_BEFORE _..Zget_record_STMTHANDLE_>
'(* _..Zget_record_STMTHANDLE_ *)
'(* _Zsave_record_STMTHANDLE.._ *)
<INSERT_BEFORE _..Zsave_record_STMTHANDLE_>
'(* _..Zsave_record_STMTHANDLE_ *)

' Child-table checks before a delete: one function per child table.
'(* _Zchk_childs_CT_ *)
<NEW_CHK_CHILD>

<INSERT_PROC>
Function custo_DeleteRecord() As Integer
    Dim sSQL As String
    Dim vResult As Variant
'(* _Zdelete_record_DECL.._ *)
<INSERT_BEFORE _..Zdelete_record_DECL_>
'(* _..Zdelete_record_DECL_ *)
'(* _Zdelete_record_MOVE.._ *)
<INSERT_BEFORE _..Zdelete_record_MOVE_>
'(* _..Zdelete_record_MOVE_ *)
    sSQL = "DELETE FROM CUSTOMERS WHERE "
'(* _Zdelete_record_1.._ *)
<INSERT_BEFORE _..Zdelete_record_1_>
'(* _..Zdelete_record_1_ *)
    custo_DeleteRecord = ODBC_execSQL(tGetRecordStmt, sSQL, vResult)
End Function

Function custo_GetRecord(ByVal sReadMode As String) As Integer
    Dim sSQL As String
    Dim vResult As Variant
    Dim iStatus As Integer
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
    iStatus = ODBC_execSQL(tGetRecordStmt, sSQL, vResult)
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

Function custo_SaveRecord(ByVal bInsert As Integer) As Integer
    Dim sSQL As String
    Dim vResult As Variant
'(* _Zsave_record_DECL.._ *)
<INSERT_BEFORE _..Zsave_record_DECL_>
'(* _..Zsave_record_DECL_ *)
'(* _Zsave_record_MOVE.._ *)
<INSERT_BEFORE _..Zsave_record_MOVE_>
'(* _..Zsave_record_MOVE_ *)
    If bInsert Then
        sSQL = "INSERT INTO CUSTOMERS ("
'(* _Zsave_record_INSERT1.._ *)
<INSERT_BEFORE _..Zsave_record_INSERT1_>
'(* _..Zsave_record_INSERT1_ *)
        sSQL = sSQL & ") VALUES ("
'(* _Zsave_record_INSERT2.._ *)
<INSERT_BEFORE _..Zsave_record_INSERT2_>
'(* _..Zsave_record_INSERT2_ *)
        sSQL = sSQL & ")"
    Else
        sSQL = "UPDATE CUSTOMERS SET "
'(* _Zsave_record_UPDATE1.._ *)
<INSERT_BEFORE _..Zsave_record_UPDATE1_>
'(* _..Zsave_record_UPDATE1_ *)
        sSQL = sSQL & " WHERE "
'(* _Zsave_record_UPDATE2.._ *)
<INSERT_BEFORE _..Zsave_record_UPDATE2_>
'(* _..Zsave_record_UPDATE2_ *)
    End If
    custo_SaveRecord = ODBC_execSQL(tInsertStmt, sSQL, vResult)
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
