Attribute VB_Name = "STABFI_T"
'-----------------------------------------------------------------
' TP client module of the select-table module Z_STABFI_A80_Z: one page of
' rows fetched from the TP server Z_STABFI_A80_LONG_Z (QYP01). The request
' record Z_STABFI_A80_Z_noio of a form instance carries the selection
' values; the server answers with the rows of the page in it.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Const TP_SERVICE = "Z_STABFI_A80_LONG_Z"

' One row of a page, as the server's workspace lays it out.
Type Z_STABFI_A80_Z_page_rec
'(* _ZDECLARATIONS_COMBUF.._ *)
'(* _..ZDECLARATIONS_COMBUF_ *)
End Type

Type Z_STABFI_A80_Z_noio_rec
     tp_function As String * 8
     tp_status As String * 15
     tp_page As String * 4
     tp_rows As String * 4
'(* _ZDECLARATIONS_SEL_VALUES.._ *)
'(* _..ZDECLARATIONS_SEL_VALUES_ *)
'(* _ZDECLARATIONS_PSIZE.._ *)
'(* _..ZDECLARATIONS_PSIZE_ *)
End Type

Global Z_STABFI_A80_Z_noio(1 To 10) As Z_STABFI_A80_Z_noio_rec
Global Z_STABFI_A80_Z_page As Z_STABFI_A80_Z_page_rec
Dim Z_STABFI_A80_Z_page_no(1 To 10) As Integer

Function Z_STABFI_A80_Zd_GetPage (p_curr_indx%, p_method$, rowsPerPage As Integer) As Integer
    Dim pViRc As Integer
    Dim indx As Integer
    Dim noOfRows As Integer
    Dim t_page_record As String
    Dim t_recpos As Integer
    Dim t_tmp_data As String
    Dim t_date_ok As Integer
'(* _Zget_page_SEL_VALUES.._ *)
'(* _..Zget_page_SEL_VALUES_ *)
    Select Case p_method
        Case "FIRST"
            Z_STABFI_A80_Z_page_no(p_curr_indx) = 1
        Case "NEXT"
            Z_STABFI_A80_Z_page_no(p_curr_indx) = Z_STABFI_A80_Z_page_no(p_curr_indx) + 1
        Case "PREV"
            If Z_STABFI_A80_Z_page_no(p_curr_indx) > 1 Then Z_STABFI_A80_Z_page_no(p_curr_indx) = Z_STABFI_A80_Z_page_no(p_curr_indx) - 1
    End Select
    Z_STABFI_A80_Z_noio(p_curr_indx).tp_function = p_method
    Z_STABFI_A80_Z_noio(p_curr_indx).tp_page = Format$(Z_STABFI_A80_Z_page_no(p_curr_indx), "0000")
    Z_STABFI_A80_Z_noio(p_curr_indx).tp_rows = Format$(rowsPerPage, "0000")
    pViRc = QYP_Call(TP_SERVICE, Z_STABFI_A80_Z_noio(p_curr_indx), Len(Z_STABFI_A80_Z_noio(p_curr_indx)))
    Z_STABFI_A80_Zd_GetPage = pViRc
    If pViRc <> 0 Then Exit Function
    noOfRows = Val(Z_STABFI_A80_Z_noio(p_curr_indx).tp_rows)
    If noOfRows < 1 Then Exit Function
'(* _Zget_page_DIM_ARR.._ *)
'(* _..Zget_page_DIM_ARR_ *)
    For indx = 1 To noOfRows
       t_page_record = Mid$(Z_STABFI_A80_Z_noio(p_curr_indx).Z_STABFI_A80_Z_page_info, (indx - 1) * Len(Z_STABFI_A80_Z_page) + 1, Len(Z_STABFI_A80_Z_page))
       t_recpos = 1
'(* _Zget_page_CONV.._ *)
'(* _..Zget_page_CONV_ *)
    Next indx
End Function
