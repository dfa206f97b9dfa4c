Attribute VB_Name = "CUSTLSTT"
'-----------------------------------------------------------------
' TP client module of the select-table module custlst: one page of
' rows fetched from the TP server custlst (QYP01). The request
' record custlst_noio of a form instance carries the selection
' values; the server answers with the rows of the page in it.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Const TP_SERVICE = "custlst"

' One row of a page, as the server's workspace lays it out.
Type custlst_page_rec
'(* _ZDECLARATIONS_COMBUF.._ *)
     customer_customer_id As String * 10
     customer_cu_address As String * 25
     customer_cu_first_name As String * 15
     customer_cu_last_name As String * 20
     customer_cu_phone_no As String * 16
'(* _..ZDECLARATIONS_COMBUF_ *)
End Type

Type custlst_noio_rec
     tp_function As String * 8
     tp_status As String * 15
     tp_page As String * 4
     tp_rows As String * 4
'(* _ZDECLARATIONS_SEL_VALUES.._ *)
     tsel_cu_last_name As String * 20
'(* _..ZDECLARATIONS_SEL_VALUES_ *)
'(* _ZDECLARATIONS_PSIZE.._ *)
     custlst_page_info As String * 4300
'(* _..ZDECLARATIONS_PSIZE_ *)
End Type

Global custlst_noio(1 To 10) As custlst_noio_rec
Global custlst_page As custlst_page_rec
Dim custlst_page_no(1 To 10) As Integer

Function custlstd_GetPage (p_curr_indx%, p_method$, rowsPerPage As Integer, ByVal tsel_cu_last_name As String, t_c_customer_customer_id() As String, t_c_customer_cu_address() As String, t_c_customer_cu_first_name() As String, t_c_customer_cu_last_name() As String, t_c_customer_cu_phone_no() As String) As Integer
    Dim pViRc As Integer
    Dim indx As Integer
    Dim noOfRows As Integer
    Dim t_page_record As String
    Dim t_recpos As Integer
    Dim t_tmp_data As String
    Dim t_date_ok As Integer
'(* _Zget_page_SEL_VALUES.._ *)
    custlst_noio(p_curr_indx).tsel_cu_last_name = String(Len(custlst_noio(p_curr_indx).tsel_cu_last_name), "%")
    Mid$(custlst_noio(p_curr_indx).tsel_cu_last_name, 1, Len(tsel_cu_last_name)) = tsel_cu_last_name
'(* _..Zget_page_SEL_VALUES_ *)
    Select Case p_method
        Case "FIRST"
            custlst_page_no(p_curr_indx) = 1
        Case "NEXT"
            custlst_page_no(p_curr_indx) = custlst_page_no(p_curr_indx) + 1
        Case "PREV"
            If custlst_page_no(p_curr_indx) > 1 Then custlst_page_no(p_curr_indx) = custlst_page_no(p_curr_indx) - 1
    End Select
    custlst_noio(p_curr_indx).tp_function = p_method
    custlst_noio(p_curr_indx).tp_page = Format$(custlst_page_no(p_curr_indx), "0000")
    custlst_noio(p_curr_indx).tp_rows = Format$(rowsPerPage, "0000")
    pViRc = QYP_Call(TP_SERVICE, custlst_noio(p_curr_indx), Len(custlst_noio(p_curr_indx)))
    custlstd_GetPage = pViRc
    If pViRc <> 0 Then Exit Function
    noOfRows = Val(custlst_noio(p_curr_indx).tp_rows)
    If noOfRows < 1 Then Exit Function
'(* _Zget_page_DIM_ARR.._ *)
       ReDim t_c_customer_customer_id(1 To noOfRows)
       ReDim t_c_customer_cu_address(1 To noOfRows)
       ReDim t_c_customer_cu_first_name(1 To noOfRows)
       ReDim t_c_customer_cu_last_name(1 To noOfRows)
       ReDim t_c_customer_cu_phone_no(1 To noOfRows)
'(* _..Zget_page_DIM_ARR_ *)
    For indx = 1 To noOfRows
       t_page_record = Mid$(custlst_noio(p_curr_indx).custlst_page_info, (indx - 1) * Len(custlst_page) + 1, Len(custlst_page))
       t_recpos = 1
'(* _Zget_page_CONV.._ *)
           t_c_customer_customer_id(indx) = RTrim$(Mid(t_page_record, t_recpos, Len(custlst_page.customer_customer_id)))
           t_recpos = t_recpos + Len(custlst_page.customer_customer_id)
           t_c_customer_cu_address(indx) = RTrim$(Mid(t_page_record, t_recpos, Len(custlst_page.customer_cu_address)))
           t_recpos = t_recpos + Len(custlst_page.customer_cu_address)
           t_c_customer_cu_first_name(indx) = RTrim$(Mid(t_page_record, t_recpos, Len(custlst_page.customer_cu_first_name)))
           t_recpos = t_recpos + Len(custlst_page.customer_cu_first_name)
           t_c_customer_cu_last_name(indx) = RTrim$(Mid(t_page_record, t_recpos, Len(custlst_page.customer_cu_last_name)))
           t_recpos = t_recpos + Len(custlst_page.customer_cu_last_name)
           t_c_customer_cu_phone_no(indx) = RTrim$(Mid(t_page_record, t_recpos, Len(custlst_page.customer_cu_phone_no)))
           t_recpos = t_recpos + Len(custlst_page.customer_cu_phone_no)
'(* _..Zget_page_CONV_ *)
    Next indx
End Function
