Attribute VB_Name = "STABVB_T"
'-----------------------------------------------------------------
' TP client module of the select-table module Z_STAB_A80_Z: one page of
' rows fetched from the TP server Z_STAB_A80_LONG_Z (QYX01, NTX12, TXX02).
'-----------------------------------------------------------------
Option Explicit

Private Const mCsZxSTABxA90xZService As String = "Z_STAB_A80_LONG_Z"

'(* _ZDECLARATIONS_COMBUF.._ *)
'(* _..ZDECLARATIONS_COMBUF_ *)
'(* _ZDECLARATIONS_SEL_VALUES.._ *)
'(* _..ZDECLARATIONS_SEL_VALUES_ *)
'(* _ZDECLARATIONS_PSIZE.._ *)
'(* _..ZDECLARATIONS_PSIZE_ *)

Function Z_STAB_A80_Zd_GetPage (p_curr_indx%, p_method$, rowsPerPage As Integer) As Integer
    Dim pViRc As Integer
    Dim indx As Integer
    Dim noOfRows As Integer
'(* _Zget_page_SEL_VALUES.._ *)
'(* _..Zget_page_SEL_VALUES_ *)
    pViRc = TPC_Call(mCsZxSTABxA90xZService, p_method, noOfRows)
    Z_STAB_A80_Zd_GetPage = pViRc
    If pViRc <> 0 Then Exit Function
'(* _Zget_page_DIM_ARR.._ *)
'(* _..Zget_page_DIM_ARR_ *)
    For indx = 1 To noOfRows
'(* _Zget_page_CONV.._ *)
'(* _..Zget_page_CONV_ *)
    Next indx
End Function
