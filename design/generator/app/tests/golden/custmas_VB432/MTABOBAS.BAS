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

Private mVcStmtHandleCol As New Collection
Private mViStmtColKey As Integer

Public Sub Z_MTAB_A80_Zo_InitStatements()
    Dim pVoStmtHandle As DBStmtHandle
    mViStmtColKey = mViStmtColKey + 1
    Set pVoStmtHandle = New DBStmtHandle
    mVcStmtHandleCol.Add Item:=pVoStmtHandle, Key:="Main" & CStr(mViStmtColKey)
    Set pVoStmtHandle = Nothing
'(* _Zchk_childs_INIT_STMTHANDLE.._ *)
'(* _..Zchk_childs_INIT_STMTHANDLE_ *)
'(* _Zget_record_INIT_STMTHANDLE.._ *)
'(* _..Zget_record_INIT_STMTHANDLE_ *)
'(* _Zsave_record_INIT_STMTHANDLE.._ *)
'(* _..Zsave_record_INIT_STMTHANDLE_ *)
End Sub

Public Sub Z_MTAB_A80_Zo_TermStatements()
    mVcStmtHandleCol.Remove "Main" & CStr(mViStmtColKey)
'(* _Zchk_childs_TERM_STMTHANDLE.._ *)
'(* _..Zchk_childs_TERM_STMTHANDLE_ *)
'(* _Zget_record_TERM_STMTHANDLE.._ *)
'(* _..Zget_record_TERM_STMTHANDLE_ *)
'(* _Zsave_record_TERM_STMTHANDLE.._ *)
'(* _..Zsave_record_TERM_STMTHANDLE_ *)
End Sub

' Child-table checks before a delete: one function per child table.
'(* _Zchk_childs_CT_ *)

Public Function Z_MTAB_A80_Zo_ChkChilds(aVoDBEntity As Object) As Integer
    Dim pViStatus As Integer
    Z_MTAB_A80_Zo_ChkChilds = pViStatus
End Function

Public Function Z_MTAB_A80_Zo_DeleteRecord(aVoDBEntity As Object) As Integer
    Dim pVsStmt As String
    Dim pVsQuote As String
    Dim pVsParam() As String
    Dim pVsDateOk As String
    Dim pVvResult As Variant
'(* _Zdelete_record_DECL.._ *)
    Dim pVsKey1 As String
'(* _..Zdelete_record_DECL_ *)
'(* _Zdelete_record_MOVE.._ *)
    pVsKey1 = aVoDBEntity.Z_KNAME_FORM_Z
'(* _..Zdelete_record_MOVE_ *)
    pVsQuote = ODBC_getQuoteChar()
    pVsStmt = "DELETE FROM " & Trim$(pVsQuote) & "_A04_" & Trim$(pVsQuote) & " WHERE "
'(* _Zdelete_record_1.._ *)
    pVsStmt = pVsStmt & "key_column = '" & pVsKey1 & "'"
'(* _..Zdelete_record_1_ *)
    Z_MTAB_A80_Zo_DeleteRecord = ODBC_execSQLWithParams(mVcStmtHandleCol("Main" & CStr(mViStmtColKey)), pVsStmt, pVsParam, pVvResult)
End Function

Public Function Z_MTAB_A80_Zo_GetRecord(ByVal aVsReadMode As String, aVoDBEntity As Object) As Integer
    Dim pVsStmt As String
    Dim pVsPkeyStmt As String
    Dim pVsOrderBy As String
    Dim pVsQuote As String
    Dim pVsParam() As String
    Dim pVsResultArea() As String
    Dim pVsTmpData As String
    Dim pVbDateOk As Boolean
    Dim pVsDateOk As String
    Dim pViStatus As Integer
    pVsQuote = ODBC_getQuoteChar()
    pVsStmt = "SELECT "
'(* _Zget_record_SELECT.._ *)
    pVsStmt = pVsStmt & "*"
'(* _..Zget_record_SELECT_ *)
    pVsStmt = pVsStmt & " FROM " & Trim$(pVsQuote) & "_A04_" & Trim$(pVsQuote)
    Select Case aVsReadMode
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
    If pVsPkeyStmt <> "" Then pVsStmt = pVsStmt & " WHERE " & pVsPkeyStmt
    If pVsOrderBy <> "" Then pVsStmt = pVsStmt & " ORDER BY " & pVsOrderBy
    pViStatus = ODBC_execSQLWithParams(mVcStmtHandleCol("Main" & CStr(mViStmtColKey)), pVsStmt, pVsParam, pVsResultArea)
    If pViStatus = 0 Then
'(* _Zget_record_CONV2.._ *)
'(* _..Zget_record_CONV2_ *)
    End If
    Z_MTAB_A80_Zo_GetRecord = pViStatus
End Function

' Related-table reads: level 1 after the first marker line, level 2
' before the last one.
'(* _Zget_record_SR_*_ *)
'(* _..Zget_record_SR_%_ *)

Public Function Z_MTAB_A80_Zo_SaveRecord(ByVal aVbInsert As Boolean, aVoDBEntity As Object) As Integer
    Dim pVsStmt As String
    Dim pVsQuote As String
    Dim pVsParam() As String
    Dim pVsDateOk As String
    Dim pVvResult As Variant
'(* _Zsave_record_DECL.._ *)
'(* _..Zsave_record_DECL_ *)
'(* _Zsave_record_MOVE.._ *)
'(* _..Zsave_record_MOVE_ *)
    pVsQuote = ODBC_getQuoteChar()
    If aVbInsert Then
        pVsStmt = "INSERT INTO " & Trim$(pVsQuote) & "_A04_" & Trim$(pVsQuote) & " ("
'(* _Zsave_record_INSERT1.._ *)
'(* _..Zsave_record_INSERT1_ *)
        pVsStmt = pVsStmt & ") VALUES ("
'(* _Zsave_record_INSERT2.._ *)
'(* _..Zsave_record_INSERT2_ *)
        pVsStmt = pVsStmt & ")"
    Else
        pVsStmt = "UPDATE " & Trim$(pVsQuote) & "_A04_" & Trim$(pVsQuote) & " SET "
'(* _Zsave_record_UPDATE1.._ *)
'(* _..Zsave_record_UPDATE1_ *)
        pVsStmt = pVsStmt & " WHERE "
'(* _Zsave_record_UPDATE2.._ *)
'(* _..Zsave_record_UPDATE2_ *)
    End If
    Z_MTAB_A80_Zo_SaveRecord = ODBC_execSQLWithParams(mVcStmtHandleCol("Main" & CStr(mViStmtColKey)), pVsStmt, pVsParam, pVvResult)
End Function

' Related-table saves: one function per saved related table.
'(* _Zsave_record_SR_ *)

Public Function Z_MTAB_A80_Zo_TableName(ByVal aVbLong As Boolean) As String
    If aVbLong Then
        Z_MTAB_A80_Zo_TableName = "_A04_"
    Else
        Z_MTAB_A80_Zo_TableName = "_A04M_"
    End If
End Function
