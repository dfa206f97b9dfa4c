Attribute VB_Name = "STABFI_O"
'-----------------------------------------------------------------
' Database module of the select-table module Z_STABFI_A80_Z: one page of
' the rows of _A04_ read through ODBC into the entity object.
'-----------------------------------------------------------------
Option Explicit

Private Const mCsZxSTABFIxA90xZTable As String = "_A04M_"
Private mVlSkipRows As Long

Public Function Z_STABFI_A80_Zd_GetPage(aVoDBEntity As Object, ByVal aVsMethod As String, ByVal aViPageSize As Integer) As Integer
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
'(* _..Zget_page_SELECT_ *)
    pVsStmt = pVsStmt & " FROM " & Trim$(pVsQuote) & "_A04_" & Trim$(pVsQuote) & " _A04M_"
'(* _Zget_page_FROM_REL.._ *)
'(* _..Zget_page_FROM_REL_ *)
    pVsStmt = pVsStmt & " WHERE "
'(* _Zget_page_WHERE.._ *)
'(* _..Zget_page_WHERE_ *)
    pVsStmt = pVsStmt & " ORDER BY "
'(* _Zget_page_ORDERBY.._ *)
'(* _..Zget_page_ORDERBY_ *)
'(* _Zget_page_TEST_TEMPLATE1.._ *)
    pVsStmt = "SELECT * FROM _A04_"
'(* _..Zget_page_TEST_TEMPLATE1_ *)
    If aVsMethod = "FPAGE" Then mVlSkipRows = 0
    pViRc = ODBC_GetPage(pVsStmt, pVsParam(), mVlSkipRows, aViPageSize, pVsColNames(), pVsResultArea(), pViNrRows)
    Z_STABFI_A80_Zd_GetPage = pViRc
    If pViRc <> 0 Then Exit Function
    Call aVoDBEntity.RedimProperties(pViNrRows)
    For pViColIndx = 1 To UBound(pVsColNames)
        pVsItemName = ""
        Select Case UCase$(pVsColNames(pViColIndx))
'(* _Zget_page_CONV.._ *)
'(* _..Zget_page_CONV_ *)
        End Select
        If pVsItemName <> "" Then
            For pViRowIndx = 1 To pViNrRows
              Select Case pVsItemName
'(* _Zget_page_CONV2.._ *)
'(* _..Zget_page_CONV2_ *)
              End Select
            Next pViRowIndx
        End If
    Next pViColIndx
'(* _Zget_page_TEST_TEMPLATE2.._ *)
    Debug.Print pVsStmt
'(* _..Zget_page_TEST_TEMPLATE2_ *)
    mVlSkipRows = mVlSkipRows + pViNrRows
End Function
