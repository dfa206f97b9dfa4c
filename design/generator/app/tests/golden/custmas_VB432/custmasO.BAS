Attribute VB_Name = "custmaso"
'-----------------------------------------------------------------
' Database module of the master-table module custmas on the
' table customer: reads, inserts, updates and deletes, child-table
' checks and related-table reads and saves, on statements that are
' set up once and released when the module ends.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Public Const gsCUSTMAS_TABLE As String = "customer"

Private mVcStmtHandleCol As New Collection
Private mViStmtColKey As Integer

Public Sub custmaso_InitStatements()
    Dim pVoStmtHandle As DBStmtHandle
    mViStmtColKey = mViStmtColKey + 1
    Set pVoStmtHandle = New DBStmtHandle
    mVcStmtHandleCol.Add Item:=pVoStmtHandle, Key:="Main" & CStr(mViStmtColKey)
    Set pVoStmtHandle = Nothing
'(* _Zchk_childs_INIT_STMTHANDLE.._ *)
    Set pVoStmtHandle = New DBStmtHandle
    mVcStmtHandleCol.Add Item:=pVoStmtHandle, Key:="reservation" & CStr(mViStmtColKey)
    Set pVoStmtHandle = Nothing
'(* _..Zchk_childs_INIT_STMTHANDLE_ *)
'(* _Zget_record_INIT_STMTHANDLE.._ *)
    Set pVoStmtHandle = New DBStmtHandle
    mVcStmtHandleCol.Add Item:=pVoStmtHandle, Key:="Readcompany" & CStr(mViStmtColKey)
    Set pVoStmtHandle = Nothing
'(* _..Zget_record_INIT_STMTHANDLE_ *)
'(* _Zsave_record_INIT_STMTHANDLE.._ *)

'(* _..Zsave_record_INIT_STMTHANDLE_ *)
End Sub

Public Sub custmaso_TermStatements()
    mVcStmtHandleCol.Remove "Main" & CStr(mViStmtColKey)
'(* _Zchk_childs_TERM_STMTHANDLE.._ *)
    mVcStmtHandleCol.Remove "reservation" & CStr(mViStmtColKey)
'(* _..Zchk_childs_TERM_STMTHANDLE_ *)
'(* _Zget_record_TERM_STMTHANDLE.._ *)
    mVcStmtHandleCol.Remove "Readcompany" & CStr(mViStmtColKey)
'(* _..Zget_record_TERM_STMTHANDLE_ *)
'(* _Zsave_record_TERM_STMTHANDLE.._ *)

'(* _..Zsave_record_TERM_STMTHANDLE_ *)
End Sub

' Child-table checks before a delete: one function per child table.
'(* _Zchk_childs_CT_ *)
'(* _Zchk_childs_CT_reservation*_ *)
Public Function custmaso_ChkChild_reservation(aVoDBEntity As Object) As Integer
    Dim pVsStmt As String
    Dim pVsQuote As String
    Dim pVsParam() As String
    Dim pVsResultArea() As String
    Dim pVsDateOk As String
    pVsQuote = ODBC_getQuoteChar()
    pVsStmt = "SELECT "
'(* _Zchk_childs_CT_reservation_1.._ *)
       pVsStmt = pVsStmt & Trim$(pVsQuote) & "reservation_id" & Trim$(pVsQuote)
'(* _..Zchk_childs_CT_reservation_1_ *)
    pVsStmt = pVsStmt & " FROM " & Trim$(pVsQuote) & "reservation" & Trim$(pVsQuote) & " WHERE "
'(* _Zchk_childs_CT_reservation_2.._ *)
       ReDim pVsParam(1 To 1)
       pVsParam(1) = aVoDBEntity.customer_customer_id
       pVsParam(1) = pVsParam(1) & "*|*SQL_INTEGER%|%4"
       pVsStmt = pVsStmt & Trim$(pVsQuote) & "reservation_id" & Trim$(pVsQuote) & " = ?"
'(* _..Zchk_childs_CT_reservation_2_ *)
    custmaso_ChkChild_reservation = ODBC_execSQLWithParams(mVcStmtHandleCol("reservation" & CStr(mViStmtColKey)), pVsStmt, pVsParam, pVsResultArea)
End Function
'(* _..Zchk_childs_CT_reservation%_ *)

Public Function custmaso_ChkChilds(aVoDBEntity As Object) As Integer
    Dim pViStatus As Integer
    custmaso_ChkChilds = pViStatus
End Function

Public Function custmaso_DeleteRecord(aVoDBEntity As Object) As Integer
    Dim pVsStmt As String
    Dim pVsQuote As String
    Dim pVsParam() As String
    Dim pVsDateOk As String
    Dim pVvResult As Variant
'(* _Zdelete_record_DECL.._ *)
    Dim pVscustomer_customer_id As String
'(* _..Zdelete_record_DECL_ *)
'(* _Zdelete_record_MOVE.._ *)
    pVscustomer_customer_id = aVoDBEntity.customer_customer_id
'(* _..Zdelete_record_MOVE_ *)
    pVsQuote = ODBC_getQuoteChar()
    pVsStmt = "DELETE FROM " & Trim$(pVsQuote) & "customer" & Trim$(pVsQuote) & " WHERE "
'(* _Zdelete_record_1.._ *)
    ReDim pVsParam(1 To 1)
    pVsParam(1) = pVscustomer_customer_id
    pVsParam(1) = pVsParam(1) & "*|*SQL_CHAR%|%10"
    pVsStmt = pVsStmt & Trim$(pVsQuote) & "customer_id" & Trim$(pVsQuote) & " = ?"
'(* _..Zdelete_record_1_ *)
    custmaso_DeleteRecord = ODBC_execSQLWithParams(mVcStmtHandleCol("Main" & CStr(mViStmtColKey)), pVsStmt, pVsParam, pVvResult)
End Function

Public Function custmaso_GetRecord(ByVal aVsReadMode As String, aVoDBEntity As Object) As Integer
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
       pVsStmt = pVsStmt & Trim$(pVsQuote) & "comp_name_id" & Trim$(pVsQuote)
       pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "customer_id" & Trim$(pVsQuote)
       pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_address" & Trim$(pVsQuote)
       pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_country" & Trim$(pVsQuote)
       pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_first_name" & Trim$(pVsQuote)
       pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_last_name" & Trim$(pVsQuote)
       pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_note" & Trim$(pVsQuote)
       pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_phone_no" & Trim$(pVsQuote)
       pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_postal_code" & Trim$(pVsQuote)
       pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_street" & Trim$(pVsQuote)
       pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_total_amount" & Trim$(pVsQuote)
'(* _..Zget_record_SELECT_ *)
    pVsStmt = pVsStmt & " FROM " & Trim$(pVsQuote) & "customer" & Trim$(pVsQuote)
    Select Case aVsReadMode
        Case "MATCH"
'(* _Zget_record_MATCH.._ *)
         ReDim pVsParam(1 To 1)
         pVsParam(1) = aVoDBEntity.customer_customer_id
         pVsParam(1) = pVsParam(1) & "*|*SQL_CHAR%|%10"
         pVsPkeyStmt = pVsPkeyStmt & " " & Trim$(pVsQuote) & "customer_id" & Trim$(pVsQuote) & " = ?"
         pVsOrderBy = pVsOrderBy & " " & Trim$(pVsQuote) & "customer_id" & Trim$(pVsQuote) & " ASC"
'(* _..Zget_record_MATCH_ *)
        Case "FIRST"
'(* _Zget_record_FIRST.._ *)
         ReDim pVsParam(1 To 1)
         pVsParam(1) = aVoDBEntity.customer_customer_id
         pVsParam(1) = pVsParam(1) & "*|*SQL_CHAR%|%10"
         pVsPkeyStmt = pVsPkeyStmt & " " & Trim$(pVsQuote) & "customer_id" & Trim$(pVsQuote) & " >= ?"
         pVsOrderBy = pVsOrderBy & " " & Trim$(pVsQuote) & "customer_id" & Trim$(pVsQuote) & " ASC"
'(* _..Zget_record_FIRST_ *)
        Case "PREV"
'(* _Zget_record_PREV.._ *)
         ReDim pVsParam(1 To 1)
         pVsParam(1) = aVoDBEntity.customer_customer_id
         pVsParam(1) = pVsParam(1) & "*|*SQL_CHAR%|%10"
         pVsPkeyStmt = pVsPkeyStmt & "(" & Trim$(pVsQuote) & "customer_id" & Trim$(pVsQuote) & " < ?)"
         pVsOrderBy = pVsOrderBy & "" & Trim$(pVsQuote) & "customer_id" & Trim$(pVsQuote) & " DESC"
'(* _..Zget_record_PREV_ *)
        Case "NEXT"
'(* _Zget_record_NEXT.._ *)
         ReDim pVsParam(1 To 1)
         pVsParam(1) = aVoDBEntity.customer_customer_id
         If pVsParam(1) = "" Then pVsParam(1) = " "
         pVsParam(1) = pVsParam(1) & "*|*SQL_CHAR%|%10"
         pVsPkeyStmt = pVsPkeyStmt & "(" & Trim$(pVsQuote) & "customer_id" & Trim$(pVsQuote) & " > ?)"
         pVsOrderBy = pVsOrderBy & "" & Trim$(pVsQuote) & "customer_id" & Trim$(pVsQuote) & " ASC"
'(* _..Zget_record_NEXT_ *)
        Case "LAST"
'(* _Zget_record_LAST.._ *)
         ReDim pVsParam(1 To 1)
         pVsParam(1) = aVoDBEntity.customer_customer_id
         pVsParam(1) = pVsParam(1) & "*|*SQL_CHAR%|%10"
         pVsPkeyStmt = pVsPkeyStmt & " " & Trim$(pVsQuote) & "customer_id" & Trim$(pVsQuote) & " <= ?"
         pVsOrderBy = pVsOrderBy & " " & Trim$(pVsQuote) & "customer_id" & Trim$(pVsQuote) & " DESC"
'(* _..Zget_record_LAST_ *)
    End Select
    If pVsPkeyStmt <> "" Then pVsStmt = pVsStmt & " WHERE " & pVsPkeyStmt
    If pVsOrderBy <> "" Then pVsStmt = pVsStmt & " ORDER BY " & pVsOrderBy
    pViStatus = ODBC_execSQLWithParams(mVcStmtHandleCol("Main" & CStr(mViStmtColKey)), pVsStmt, pVsParam, pVsResultArea)
    If pViStatus = 0 Then
'(* _Zget_record_CONV2.._ *)
          Call WOLK_GetDBResultValue(pVsResultArea(), "COMP_NAME_ID", pVsTmpData)
          aVoDBEntity.customer_comp_name_id = pVsTmpData
          Call WOLK_GetDBResultValue(pVsResultArea(), "CUSTOMER_ID", pVsTmpData)
          aVoDBEntity.customer_customer_id = pVsTmpData
          Call WOLK_GetDBResultValue(pVsResultArea(), "CU_ADDRESS", pVsTmpData)
          aVoDBEntity.customer_cu_address = pVsTmpData
          Call WOLK_GetDBResultValue(pVsResultArea(), "CU_COUNTRY", pVsTmpData)
          aVoDBEntity.customer_cu_country = pVsTmpData
          Call WOLK_GetDBResultValue(pVsResultArea(), "CU_FIRST_NAME", pVsTmpData)
          aVoDBEntity.customer_cu_first_name = pVsTmpData
          Call WOLK_GetDBResultValue(pVsResultArea(), "CU_LAST_NAME", pVsTmpData)
          aVoDBEntity.customer_cu_last_name = pVsTmpData
          Call WOLK_GetDBResultValue(pVsResultArea(), "CU_NOTE", pVsTmpData)
          aVoDBEntity.customer_cu_note = pVsTmpData
          Call WOLK_GetDBResultValue(pVsResultArea(), "CU_PHONE_NO", pVsTmpData)
          aVoDBEntity.customer_cu_phone_no = pVsTmpData
          Call WOLK_GetDBResultValue(pVsResultArea(), "CU_POSTAL_CODE", pVsTmpData)
          aVoDBEntity.customer_cu_postal_code = pVsTmpData
          Call WOLK_GetDBResultValue(pVsResultArea(), "CU_STREET", pVsTmpData)
          aVoDBEntity.customer_cu_street = pVsTmpData
          Call WOLK_GetDBResultValue(pVsResultArea(), "CU_TOTAL_AMOUNT", pVsTmpData)
          aVoDBEntity.customer_cu_total_amount = pVsTmpData
'(* _..Zget_record_CONV2_ *)
    End If
    custmaso_GetRecord = pViStatus
End Function

' Related-table reads: level 1 after the first marker line, level 2
' before the last one.
'(* _Zget_record_SR_*_ *)
'(* _Zget_record_company*_ *)
Public Function custmaso_GetRel_company(ByVal aViMethod As Integer, aVoDBEntity As Object) As Integer
    Dim pVsStmt As String
    Dim pVsQuote As String
    Dim pVsParam() As String
    Dim pVsResultArea() As String
    Dim pVsTmpData As String
        Dim pVsDateOk As String
    Dim pVpViStatus As Integer
    pVsQuote = ODBC_getQuoteChar()
    pVsStmt = "SELECT "
'(* _Zget_record_company_1.._ *)
       pVsStmt = pVsStmt & Trim$(pVsQuote) & "co_phone_no" & Trim$(pVsQuote)
       pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "comp_name_id" & Trim$(pVsQuote)
'(* _..Zget_record_company_1_ *)
    pVsStmt = pVsStmt & " FROM " & Trim$(pVsQuote) & "company" & Trim$(pVsQuote) & " WHERE "
'(* _Zget_record_company_2.._ *)
       ReDim pVsParam(1 To 1)
       If aViMethod = gCiREAD_LATEST Then
' Use latest property value
          pVsParam(1) = aVoDBEntity.GetReltabPkeyValue("company_comp_name_id", "customer_comp_name_id", aVoDBEntity.customer_comp_name_id)
       Else
          pVsParam(1) = aVoDBEntity.customer_comp_name_id
       End If
       pVsParam(1) = pVsParam(1) & "*|*SQL_CHAR%|%25"
       pVsStmt = pVsStmt & Trim$(pVsQuote) & "comp_name_id" & Trim$(pVsQuote) & " = ?"
'(* _..Zget_record_company_2_ *)
    pViStatus = ODBC_execSQLWithParams(mVcStmtHandleCol("Readcompany" & CStr(mViStmtColKey)), pVsStmt, pVsParam, pVsResultArea)
    If pViStatus = 0 Then
'(* _Zget_record_company_3.._ *)
          Call WOLK_GetDBResultValue(pVsResultArea(), "CO_PHONE_NO", pVsTmpData)
          aVoDBEntity.company_co_phone_no = pVsTmpData
          Call WOLK_GetDBResultValue(pVsResultArea(), "COMP_NAME_ID", pVsTmpData)
          aVoDBEntity.company_comp_name_id = pVsTmpData
'(* _..Zget_record_company_3_ *)
'(* _Zget_record_company_4.._ *)

'(* _..Zget_record_company_4_ *)
    End If
    custmaso_GetRel_company = pViStatus
End Function
'(* _..Zget_record_company%_ *)
'(* _..Zget_record_SR_%_ *)

Public Function custmaso_SaveRecord(ByVal aVbInsert As Boolean, aVoDBEntity As Object) As Integer
    Dim pVsStmt As String
    Dim pVsQuote As String
    Dim pVsParam() As String
    Dim pVsDateOk As String
    Dim pVvResult As Variant
'(* _Zsave_record_DECL.._ *)
    Dim pVscustomer_comp_name_id As String
    Dim pVscustomer_customer_id As String
    Dim pVscustomer_cu_address As String
    Dim pVscustomer_cu_country As String
    Dim pVscustomer_cu_first_name As String
    Dim pVscustomer_cu_last_name As String
    Dim pVscustomer_cu_note As String
    Dim pVscustomer_cu_phone_no As String
    Dim pVscustomer_cu_postal_code As String
    Dim pVscustomer_cu_street As String
    Dim pVscustomer_cu_total_amount As String
'(* _..Zsave_record_DECL_ *)
'(* _Zsave_record_MOVE.._ *)
    pVscustomer_comp_name_id = aVoDBEntity.customer_comp_name_id
    If pVscustomer_comp_name_id = "" Then pVscustomer_comp_name_id = " "
    pVscustomer_customer_id = aVoDBEntity.customer_customer_id
    If pVscustomer_customer_id = "" Then pVscustomer_customer_id = " "
    pVscustomer_cu_address = aVoDBEntity.customer_cu_address
    If pVscustomer_cu_address = "" Then pVscustomer_cu_address = " "
    pVscustomer_cu_country = aVoDBEntity.customer_cu_country
    If pVscustomer_cu_country = "" Then pVscustomer_cu_country = " "
    pVscustomer_cu_first_name = aVoDBEntity.customer_cu_first_name
    If pVscustomer_cu_first_name = "" Then pVscustomer_cu_first_name = " "
    pVscustomer_cu_last_name = aVoDBEntity.customer_cu_last_name
    If pVscustomer_cu_last_name = "" Then pVscustomer_cu_last_name = " "
    pVscustomer_cu_note = aVoDBEntity.customer_cu_note
    If pVscustomer_cu_note = "" Then pVscustomer_cu_note = " "
    pVscustomer_cu_phone_no = aVoDBEntity.customer_cu_phone_no
    If pVscustomer_cu_phone_no = "" Then pVscustomer_cu_phone_no = " "
    pVscustomer_cu_postal_code = aVoDBEntity.customer_cu_postal_code
    If pVscustomer_cu_postal_code = "" Then pVscustomer_cu_postal_code = " "
    pVscustomer_cu_street = aVoDBEntity.customer_cu_street
    If pVscustomer_cu_street = "" Then pVscustomer_cu_street = " "
    pVscustomer_cu_total_amount = aVoDBEntity.customer_cu_total_amount
'(* _..Zsave_record_MOVE_ *)
    pVsQuote = ODBC_getQuoteChar()
    If aVbInsert Then
        pVsStmt = "INSERT INTO " & Trim$(pVsQuote) & "customer" & Trim$(pVsQuote) & " ("
'(* _Zsave_record_INSERT1.._ *)
         pVsStmt = pVsStmt & Trim$(pVsQuote) & "comp_name_id" & Trim$(pVsQuote)
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "customer_id" & Trim$(pVsQuote)
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_address" & Trim$(pVsQuote)
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_country" & Trim$(pVsQuote)
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_first_name" & Trim$(pVsQuote)
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_last_name" & Trim$(pVsQuote)
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_note" & Trim$(pVsQuote)
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_phone_no" & Trim$(pVsQuote)
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_postal_code" & Trim$(pVsQuote)
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_street" & Trim$(pVsQuote)
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_total_amount" & Trim$(pVsQuote)
'(* _..Zsave_record_INSERT1_ *)
        pVsStmt = pVsStmt & ") VALUES ("
'(* _Zsave_record_INSERT2.._ *)
         ReDim pVsParam(1 To 11)
         pVsParam(1) = pVscustomer_comp_name_id
         pVsParam(1) = pVsParam(1) & "*|*SQL_CHAR%|%25"
         pVsStmt = pVsStmt & "?"
         pVsParam(2) = pVscustomer_customer_id
         pVsParam(2) = pVsParam(2) & "*|*SQL_CHAR%|%10"
         pVsStmt = pVsStmt & ", ?"
         pVsParam(3) = pVscustomer_cu_address
         pVsParam(3) = pVsParam(3) & "*|*SQL_CHAR%|%25"
         pVsStmt = pVsStmt & ", ?"
         pVsParam(4) = pVscustomer_cu_country
         pVsParam(4) = pVsParam(4) & "*|*SQL_CHAR%|%3"
         pVsStmt = pVsStmt & ", ?"
         pVsParam(5) = pVscustomer_cu_first_name
         pVsParam(5) = pVsParam(5) & "*|*SQL_CHAR%|%15"
         pVsStmt = pVsStmt & ", ?"
         pVsParam(6) = pVscustomer_cu_last_name
         pVsParam(6) = pVsParam(6) & "*|*SQL_CHAR%|%20"
         pVsStmt = pVsStmt & ", ?"
         pVsParam(7) = pVscustomer_cu_note
         pVsParam(7) = pVsParam(7) & "*|*SQL_CHAR%|%20"
         pVsStmt = pVsStmt & ", ?"
         pVsParam(8) = pVscustomer_cu_phone_no
         pVsParam(8) = pVsParam(8) & "*|*SQL_CHAR%|%16"
         pVsStmt = pVsStmt & ", ?"
         pVsParam(9) = pVscustomer_cu_postal_code
         pVsParam(9) = pVsParam(9) & "*|*SQL_CHAR%|%10"
         pVsStmt = pVsStmt & ", ?"
         pVsParam(10) = pVscustomer_cu_street
         pVsParam(10) = pVsParam(10) & "*|*SQL_CHAR%|%25"
         pVsStmt = pVsStmt & ", ?"
         pVsParam(11) = pVscustomer_cu_total_amount
         pVsParam(11) = pVsParam(11) & "*|*SQL_INTEGER%|%4"
         pVsStmt = pVsStmt & ", ?"
'(* _..Zsave_record_INSERT2_ *)
        pVsStmt = pVsStmt & ")"
    Else
        pVsStmt = "UPDATE " & Trim$(pVsQuote) & "customer" & Trim$(pVsQuote) & " SET "
'(* _Zsave_record_UPDATE1.._ *)
         ReDim pVsParam(1 To 10)
         pVsParam(1) = pVscustomer_cu_first_name
         pVsParam(1) = pVsParam(1) & "*|*SQL_CHAR%|%15"
         pVsStmt = pVsStmt & Trim$(pVsQuote) & "cu_first_name" & Trim$(pVsQuote) & " = ?"
         pVsParam(2) = pVscustomer_cu_last_name
         pVsParam(2) = pVsParam(2) & "*|*SQL_CHAR%|%20"
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_last_name" & Trim$(pVsQuote) & " = ?"
         pVsParam(3) = pVscustomer_comp_name_id
         pVsParam(3) = pVsParam(3) & "*|*SQL_CHAR%|%25"
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "comp_name_id" & Trim$(pVsQuote) & " = ?"
         pVsParam(4) = pVscustomer_cu_phone_no
         pVsParam(4) = pVsParam(4) & "*|*SQL_CHAR%|%16"
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_phone_no" & Trim$(pVsQuote) & " = ?"
         pVsParam(5) = pVscustomer_cu_country
         pVsParam(5) = pVsParam(5) & "*|*SQL_CHAR%|%3"
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_country" & Trim$(pVsQuote) & " = ?"
         pVsParam(6) = pVscustomer_cu_street
         pVsParam(6) = pVsParam(6) & "*|*SQL_CHAR%|%25"
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_street" & Trim$(pVsQuote) & " = ?"
         pVsParam(7) = pVscustomer_cu_address
         pVsParam(7) = pVsParam(7) & "*|*SQL_CHAR%|%25"
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_address" & Trim$(pVsQuote) & " = ?"
         pVsParam(8) = pVscustomer_cu_postal_code
         pVsParam(8) = pVsParam(8) & "*|*SQL_CHAR%|%10"
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_postal_code" & Trim$(pVsQuote) & " = ?"
         pVsParam(9) = pVscustomer_cu_note
         pVsParam(9) = pVsParam(9) & "*|*SQL_CHAR%|%20"
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_note" & Trim$(pVsQuote) & " = ?"
         pVsParam(10) = pVscustomer_cu_total_amount
         pVsParam(10) = pVsParam(10) & "*|*SQL_INTEGER%|%4"
         pVsStmt = pVsStmt & ", " & Trim$(pVsQuote) & "cu_total_amount" & Trim$(pVsQuote) & " = ?"
'(* _..Zsave_record_UPDATE1_ *)
        pVsStmt = pVsStmt & " WHERE "
'(* _Zsave_record_UPDATE2.._ *)
         ReDim Preserve pVsParam(1 To 11)
         pVsParam(11) = pVscustomer_customer_id
         pVsParam(11) = pVsParam(11) & "*|*SQL_CHAR%|%10"
         pVsStmt = pVsStmt & Trim$(pVsQuote) & "customer_id" & Trim$(pVsQuote) & " = ?"
'(* _..Zsave_record_UPDATE2_ *)
    End If
    custmaso_SaveRecord = ODBC_execSQLWithParams(mVcStmtHandleCol("Main" & CStr(mViStmtColKey)), pVsStmt, pVsParam, pVvResult)
End Function

' Related-table saves: one function per saved related table.
'(* _Zsave_record_SR_ *)

Public Function custmaso_TableName(ByVal aVbLong As Boolean) As String
    If aVbLong Then
        custmaso_TableName = "customer"
    Else
        custmaso_TableName = "customer"
    End If
End Function
