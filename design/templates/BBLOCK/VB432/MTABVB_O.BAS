Attribute VB_Name = "Z_MTAB_A80_Zo"
'-----------------------------------------------------------------
' Database module of the master-table module Z_MTAB_A80_Z on the
' table _A04_: reads, inserts, updates and deletes, child-table
' checks and related-table reads and saves, on statements that are
' set up once and released when the module ends.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Public Const gsZxMTABxA90xZ_TABLE As String = "_A04_"

Private colChkChildStmts As New Collection
Private colGetRecordStmts As New Collection
Private colSaveRecordStmts As New Collection

Public Sub Z_MTAB_A80_Zo_InitStatements()
'(* _Zchk_childs_INIT_STMTHANDLE.._ *)
'(* _..Zchk_childs_INIT_STMTHANDLE_ *)
'(* _Zget_record_INIT_STMTHANDLE.._ *)
'(* _..Zget_record_INIT_STMTHANDLE_ *)
'(* _Zsave_record_INIT_STMTHANDLE.._ *)
'(* _..Zsave_record_INIT_STMTHANDLE_ *)
End Sub

Public Sub Z_MTAB_A80_Zo_TermStatements()
'(* _Zchk_childs_TERM_STMTHANDLE.._ *)
'(* _..Zchk_childs_TERM_STMTHANDLE_ *)
'(* _Zget_record_TERM_STMTHANDLE.._ *)
'(* _..Zget_record_TERM_STMTHANDLE_ *)
'(* _Zsave_record_TERM_STMTHANDLE.._ *)
'(* _..Zsave_record_TERM_STMTHANDLE_ *)
End Sub

' Child-table checks before a delete: one function per child table.
'(* _Zchk_childs_CT_ *)
'(* _Zchk_childs_CT__ZCHILDM_*_ *)
Public Function Z_MTAB_A80_Zo_ChkChild__ZCHILDM_(oRecord As Object) As Integer
    Dim sSQL As String
    Dim vResult As Variant
    Dim iStatus As Integer
    Dim asParams() As String
    ReDim asParams(0)
    sSQL = "SELECT COUNT(*) FROM _ZCHILD_ WHERE "
'(* _Zchk_childs_CT__ZCHILDM__1.._ *)
    sSQL = sSQL & "key_column = ?"
'(* _..Zchk_childs_CT__ZCHILDM__1_ *)
'(* _Zchk_childs_CT__ZCHILDM__2.._ *)
    asParams(0) = ""
'(* _..Zchk_childs_CT__ZCHILDM__2_ *)
    iStatus = ODBC_execSQLWithParams(colChkChildStmts("_ZCHILDM_"), sSQL, asParams, vResult)
    Z_MTAB_A80_Zo_ChkChild__ZCHILDM_ = iStatus
End Function
'(* _..Zchk_childs_CT__ZCHILDM_%_ *)

Public Function Z_MTAB_A80_Zo_ChkChilds(oRecord As Object) As Integer
    Dim iStatus As Integer
'(* _Zchk_childs_TEST_TEMPLATE.._ *)
    iStatus = Z_MTAB_A80_Zo_ChkChild__ZCHILDM_(oRecord)
'(* _..Zchk_childs_TEST_TEMPLATE_ *)
    Z_MTAB_A80_Zo_ChkChilds = iStatus
End Function

Public Function Z_MTAB_A80_Zo_DeleteRecord(oRecord As Object) As Integer
    Dim sSQL As String
    Dim vResult As Variant
'(* _Zdelete_record_DECL.._ *)
    Dim sKey1 As String
'(* _..Zdelete_record_DECL_ *)
'(* _Zdelete_record_MOVE.._ *)
    sKey1 = oRecord.Z_KNAME_FORM_Z
'(* _..Zdelete_record_MOVE_ *)
    sSQL = "DELETE FROM _A04_ WHERE "
'(* _Zdelete_record_1.._ *)
    sSQL = sSQL & "key_column = '" & sKey1 & "'"
'(* _..Zdelete_record_1_ *)
'(* _Zdelete_record_TEST_TEMPLATE.._ *)
    Debug.Print sSQL
'(* _..Zdelete_record_TEST_TEMPLATE_ *)
    Z_MTAB_A80_Zo_DeleteRecord = ODBC_execSQL(colSaveRecordStmts("DELETE"), sSQL, vResult)
End Function

Public Function Z_MTAB_A80_Zo_GetRecord(ByVal sReadMode As String, oRecord As Object) As Integer
    Dim sSQL As String
    Dim vResult As Variant
    Dim iStatus As Integer
'(* _Zget_record_SELECT.._ *)
    sSQL = "SELECT * FROM _A04_"
'(* _..Zget_record_SELECT_ *)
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
'(* _Zget_record_TEST_TEMPLATE1.._ *)
    Debug.Print sSQL
'(* _..Zget_record_TEST_TEMPLATE1_ *)
    iStatus = ODBC_execSQL(colGetRecordStmts(sReadMode), sSQL, vResult)
    If iStatus = 0 Then
'(* _Zget_record_TEST_TEMPLATE2.._ *)
        oRecord.Z_KNAME_FORM_Z = ""
'(* _..Zget_record_TEST_TEMPLATE2_ *)
'(* _Zget_record_CONV2.._ *)
'(* _..Zget_record_CONV2_ *)
    End If
'(* _Zget_record_TEST_TEMPLATE3.._ *)
    Debug.Print iStatus
'(* _..Zget_record_TEST_TEMPLATE3_ *)
    Z_MTAB_A80_Zo_GetRecord = iStatus
End Function

' Related-table reads: level 1 after the first marker line, level 2
' before the last one.
'(* _Zget_record_SR_*_ *)
'(* _Zget_record__ZSIDM_*_ *)
Public Function Z_MTAB_A80_Zo_GetRel__ZSIDM_(oRecord As Object) As Integer
    Dim sSQL As String
    Dim vResult As Variant
    Dim iStatus As Integer
'(* _Zget_record__ZSIDM__1.._ *)
    sSQL = "SELECT * FROM _ZSID_"
'(* _..Zget_record__ZSIDM__1_ *)
'(* _Zget_record__ZSIDM__2.._ *)
'(* _..Zget_record__ZSIDM__2_ *)
'(* _Zget_record__ZSIDM__3.._ *)
'(* _..Zget_record__ZSIDM__3_ *)
    iStatus = ODBC_execSQL(colGetRecordStmts("_ZSIDM_"), sSQL, vResult)
    If iStatus = 0 Then
'(* _Zget_record__ZSIDM__4.._ *)
'(* _..Zget_record__ZSIDM__4_ *)
    End If
    Z_MTAB_A80_Zo_GetRel__ZSIDM_ = iStatus
End Function
'(* _..Zget_record__ZSIDM_%_ *)
'(* _..Zget_record_SR_%_ *)

Public Function Z_MTAB_A80_Zo_SaveRecord(ByVal bInsert As Boolean, oRecord As Object) As Integer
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
'(* _Zsave_record_TEST_TEMPLATE.._ *)
    Debug.Print sSQL
'(* _..Zsave_record_TEST_TEMPLATE_ *)
    Z_MTAB_A80_Zo_SaveRecord = ODBC_execSQL(colSaveRecordStmts(IIf(bInsert, "INSERT", "UPDATE")), sSQL, vResult)
End Function

' Related-table saves: one function per saved related table.
'(* _Zsave_record_SR_ *)
'(* _Zsave_record__ZSIDM_*_ *)
Public Function Z_MTAB_A80_Zo_SaveRel__ZSIDM_(ByVal bInsert As Boolean, oRecord As Object) As Integer
    Dim sSQL As String
    Dim vResult As Variant
'(* _Zsave_record__ZSIDM__1.._ *)
'(* _..Zsave_record__ZSIDM__1_ *)
'(* _Zsave_record__ZSIDM__2.._ *)
'(* _..Zsave_record__ZSIDM__2_ *)
    If bInsert Then
        sSQL = "INSERT INTO _ZSID_ ("
'(* _Zsave_record__ZSIDM__3.._ *)
'(* _..Zsave_record__ZSIDM__3_ *)
        sSQL = sSQL & ") VALUES ("
'(* _Zsave_record__ZSIDM__4.._ *)
'(* _..Zsave_record__ZSIDM__4_ *)
        sSQL = sSQL & ")"
    Else
        sSQL = "UPDATE _ZSID_ SET "
'(* _Zsave_record__ZSIDM__5.._ *)
'(* _..Zsave_record__ZSIDM__5_ *)
        sSQL = sSQL & " WHERE "
'(* _Zsave_record__ZSIDM__6.._ *)
'(* _..Zsave_record__ZSIDM__6_ *)
    End If
    Z_MTAB_A80_Zo_SaveRel__ZSIDM_ = ODBC_execSQL(colSaveRecordStmts("_ZSIDM_"), sSQL, vResult)
End Function
'(* _..Zsave_record__ZSIDM_%_ *)

Public Function Z_MTAB_A80_Zo_TableName(ByVal bLong As Boolean) As String
    If bLong Then
        Z_MTAB_A80_Zo_TableName = "_A04_"
    Else
        Z_MTAB_A80_Zo_TableName = "_A04M_"
    End If
End Function
