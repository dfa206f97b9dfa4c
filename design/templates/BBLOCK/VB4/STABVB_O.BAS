Attribute VB_Name = "STABVB_O"
'-----------------------------------------------------------------
' Database module of the select-table module Z_STAB_A80_Z: one page of
' the rows of _A04_ read through ODBC.
'-----------------------------------------------------------------
Option Explicit

Const ZxSTABxA90xZ_TABLE = "_A04M_"

Function Z_STAB_A80_Zd_GetPage (p_curr_indx%, p_method$, rowsPerPage As Integer) As Integer
    Static t_skip_rows As Long
    Dim stmt As String
    Dim par() As String
    Dim result() As String
    Dim rc As Integer
    Dim noOfRows As Integer
    Dim indx As Integer
    Dim t_date_ok As Integer
'(* _Zinit_INIT.._ *)
'(* _..Zinit_INIT_ *)
    stmt = "SELECT "
'(* _Zget_page_SELECT.._ *)
'(* _..Zget_page_SELECT_ *)
    stmt = stmt & " FROM " & Trim$(dbase_quotechar) & "_A04_" & Trim$(dbase_quotechar) & " _A04M_"
'(* _Zget_page_FROM_REL.._ *)
'(* _..Zget_page_FROM_REL_ *)
    stmt = stmt & " WHERE "
'(* _Zget_page_WHERE.._ *)
'(* _..Zget_page_WHERE_ *)
    stmt = stmt & " ORDER BY "
'(* _Zget_page_ORDERBY.._ *)
'(* _..Zget_page_ORDERBY_ *)
    If p_method = "FPAGE" Then t_skip_rows = 0
    rc = ODBC_getPage(stmt, par(), t_skip_rows, rowsPerPage, result())
    Z_STAB_A80_Zd_GetPage = rc
    If rc <> 0 Then Exit Function
'(* _Zget_page_CONV.._ *)
'(* _..Zget_page_CONV_ *)
'(* _Zget_page_NO_OF_ROWS.._ *)
'(* _..Zget_page_NO_OF_ROWS_ *)
    For indx = 1 To noOfRows
'(* _Zget_page_CONV2.._ *)
'(* _..Zget_page_CONV2_ *)
    Next indx
    t_skip_rows = t_skip_rows + noOfRows
End Function
