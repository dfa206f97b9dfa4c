Attribute VB_Name = "CUSTLSTO"
'-----------------------------------------------------------------
' Database module of the select-table module custlst: one page of
' the rows of customer read through ODBC into the entity object.
'-----------------------------------------------------------------
Option Explicit

Private Const mCsCUSTLSTTable As String = "customer"
Private mVlSkipRows As Long

Public Function custlstd_GetPage(aVoDBEntity As Object, ByVal aVsMethod As String, ByVal aViPageSize As Integer) As Integer
    Dim pVsStmt As String
    Dim pVsParam() As String
    Dim pVsResultArea() As String
    Dim pVsColNames() As String
    Dim pVsQuote As String
    Dim pVsTmpData As String
    Dim pVsDateOk As String
    Dim pVsItemName As String
    Dim pViColumnNr As Integer
    Dim pViColIndx As Integer
    Dim pViRowIndx As Integer
    Dim pViNrRows As Integer
    Dim pViRc As Integer
    pVsQuote = gVsDBQuoteChar
'(* _Zinit_INIT.._ *)

'(* _..Zinit_INIT_ *)
    pVsStmt = "SELECT "
'(* _Zget_page_SELECT.._ *)
    pVsStmt = pVsStmt & "customer." & Trim$(pVsQuote) & "customer_id" & Trim$(pVsQuote)
    pVsStmt = pVsStmt & ",customer." & Trim$(pVsQuote) & "cu_address" & Trim$(pVsQuote)
    pVsStmt = pVsStmt & ",customer." & Trim$(pVsQuote) & "cu_first_name" & Trim$(pVsQuote)
    pVsStmt = pVsStmt & ",customer." & Trim$(pVsQuote) & "cu_last_name" & Trim$(pVsQuote)
    pVsStmt = pVsStmt & ",customer." & Trim$(pVsQuote) & "cu_phone_no" & Trim$(pVsQuote)
'(* _..Zget_page_SELECT_ *)
    pVsStmt = pVsStmt & " FROM " & Trim$(pVsQuote) & "customer" & Trim$(pVsQuote) & " customer"
'(* _Zget_page_FROM_REL.._ *)

'(* _..Zget_page_FROM_REL_ *)
    pVsStmt = pVsStmt & " WHERE "
'(* _Zget_page_WHERE.._ *)
    ReDim pVsParam(1 To 1)
    pVsParam(1) = aVoDBEntity.F_customer_cu_last_name
    pVsParam(1) = pVsParam(1) & "%"
    pVsParam(1) = pVsParam(1) & "*|*SQL_CHAR%|%20"
    pVsStmt = pVsStmt & "customer." & Trim$(pVsQuote) & "cu_last_name" & Trim$(pVsQuote) & " LIKE ?"
'(* _..Zget_page_WHERE_ *)
    pVsStmt = pVsStmt & " ORDER BY "
'(* _Zget_page_ORDERBY.._ *)
    pVsStmt = pVsStmt & "customer." & Trim$(pVsQuote) & "cu_last_name" & Trim$(pVsQuote)
    pVsStmt = pVsStmt & ", customer." & Trim$(pVsQuote) & "customer_id" & Trim$(pVsQuote)
'(* _..Zget_page_ORDERBY_ *)
    If aVsMethod = "FPAGE" Then mVlSkipRows = 0
    pViRc = ODBC_GetPage(pVsStmt, pVsParam(), mVlSkipRows, aViPageSize, pVsColNames(), pVsResultArea(), pViNrRows)
    custlstd_GetPage = pViRc
    If pViRc <> 0 Then Exit Function
    Call aVoDBEntity.RedimProperties(pViNrRows)
    For pViColIndx = 1 To UBound(pVsColNames)
        pVsItemName = ""
        Select Case UCase$(pVsColNames(pViColIndx))
'(* _Zget_page_CONV.._ *)
        Case "CUSTOMER_ID"
          pViColumnNr = pViColIndx
          pVsItemName = "customer_customer_id"
        Case "CU_ADDRESS"
          pViColumnNr = pViColIndx
          pVsItemName = "customer_cu_address"
        Case "CU_FIRST_NAME"
          pViColumnNr = pViColIndx
          pVsItemName = "customer_cu_first_name"
        Case "CU_LAST_NAME"
          pViColumnNr = pViColIndx
          pVsItemName = "customer_cu_last_name"
        Case "CU_PHONE_NO"
          pViColumnNr = pViColIndx
          pVsItemName = "customer_cu_phone_no"
'(* _..Zget_page_CONV_ *)
        End Select
        If pVsItemName <> "" Then
            For pViRowIndx = 1 To pViNrRows
              Select Case pVsItemName
'(* _Zget_page_CONV2.._ *)

               Case "customer_customer_id"
                 aVoDBEntity.SetValueInRow "customer", "customer_id", pViRowIndx, RTrim$(pVsResultArea(pViColumnNr, pViRowIndx))
               Case "customer_cu_address"
                 aVoDBEntity.SetValueInRow "customer", "cu_address", pViRowIndx, RTrim$(pVsResultArea(pViColumnNr, pViRowIndx))
               Case "customer_cu_first_name"
                 aVoDBEntity.SetValueInRow "customer", "cu_first_name", pViRowIndx, RTrim$(pVsResultArea(pViColumnNr, pViRowIndx))
               Case "customer_cu_last_name"
                 aVoDBEntity.SetValueInRow "customer", "cu_last_name", pViRowIndx, RTrim$(pVsResultArea(pViColumnNr, pViRowIndx))
               Case "customer_cu_phone_no"
                 aVoDBEntity.SetValueInRow "customer", "cu_phone_no", pViRowIndx, RTrim$(pVsResultArea(pViColumnNr, pViRowIndx))
'(* _..Zget_page_CONV2_ *)
              End Select
            Next pViRowIndx
        End If
    Next pViColIndx
    mVlSkipRows = mVlSkipRows + pViNrRows
End Function
