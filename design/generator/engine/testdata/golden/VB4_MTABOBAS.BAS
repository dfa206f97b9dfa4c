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

'(* _Zchk_childs_STMTHANDLE.._ *)
Dim tChkChildStmt As StatementDescriptor
'(* _..Zchk_childs_STMTHANDLE_ *)
'(* _Zget_record_STMTHANDLE.._ *)
Dim tGetRecordStmt As StatementDescriptor
'(* _..Zget_record_STMTHANDLE_ *)
'(* _Zsave_record_STMTHANDLE.._ *)
Dim tInsertStmt As StatementDescriptor
Dim tUpdateStmt As StatementDescriptor
'(* _..Zsave_record_STMTHANDLE_ *)

' Child-table checks before a delete: one function per child table.
'(* _Zchk_childs_CT_ *)

Function Z_MTAB_A80_Zo_DeleteRecord() As Integer
    Dim sSQL As String
    Dim vResult As Variant
'(* _Zdelete_record_DECL.._ *)
    Dim sKey1 As String
'(* _..Zdelete_record_DECL_ *)
'(* _Zdelete_record_MOVE.._ *)
    sKey1 = DATA.Z_KNAME_FORM_Z
'(* _..Zdelete_record_MOVE_ *)
    sSQL = "DELETE FROM _A04_ WHERE "
'(* _Zdelete_record_1.._ *)
    sSQL = sSQL & "key_column = '" & sKey1 & "'"
'(* _..Zdelete_record_1_ *)
    Z_MTAB_A80_Zo_DeleteRecord = ODBC_execSQL(tGetRecordStmt, sSQL, vResult)
End Function

Function Z_MTAB_A80_Zo_GetRecord(ByVal sReadMode As String) As Integer
    Dim sSQL As String
    Dim vResult As Variant
    Dim iStatus As Integer
    Select Case sReadMode
        Case "MATCH"
'(* _Zget_record_MATCH.._ *)
            sSQL = "SELECT * FROM _A04_"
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
    iStatus = ODBC_execSQL(tGetRecordStmt, sSQL, vResult)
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

Function Z_MTAB_A80_Zo_SaveRecord(ByVal bInsert As Integer) As Integer
    Dim sSQL As String
    Dim vResult As Variant
'(* _Zsave_record_DECL.._ *)
'(* _..Zsave_record_DECL_ *)
'(* _Zsave_record_MOVE.._ *)
'(* _..Zsave_record_MOVE_ *)
    If bInsert Then
        sSQL = "INSERT INTO _A04_ ("
'(* _Zsave_record_INSERT1.._ *)
'(* _..Zsave_record_INSERT1_ *)
        sSQL = sSQL & ") VALUES ("
'(* _Zsave_record_INSERT2.._ *)
'(* _..Zsave_record_INSERT2_ *)
        sSQL = sSQL & ")"
    Else
        sSQL = "UPDATE _A04_ SET "
'(* _Zsave_record_UPDATE1.._ *)
'(* _..Zsave_record_UPDATE1_ *)
        sSQL = sSQL & " WHERE "
'(* _Zsave_record_UPDATE2.._ *)
'(* _..Zsave_record_UPDATE2_ *)
    End If
    Z_MTAB_A80_Zo_SaveRecord = ODBC_execSQL(tInsertStmt, sSQL, vResult)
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
