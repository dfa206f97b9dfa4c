Attribute VB_Name = "STABFI_T"
'-----------------------------------------------------------------
' TP client module of the select-table module Z_STABFI_A80_Z: one page of
' rows fetched from the TP server Z_STABFI_A80_LONG_Z (QYP01).
'-----------------------------------------------------------------
Option Explicit

Private Const mCsZxSTABFIxA90xZService As String = "Z_STABFI_A80_LONG_Z"

'(* _ZDECLARATIONS_COMBUF.._ *)
'(* _..ZDECLARATIONS_COMBUF_ *)
'(* _ZDECLARATIONS_SEL_VALUES.._ *)
'(* _..ZDECLARATIONS_SEL_VALUES_ *)
'(* _ZDECLARATIONS_PSIZE.._ *)
'(* _..ZDECLARATIONS_PSIZE_ *)

Public Function Z_STABFI_A80_Zd_GetPage(aVoDBEntity As Object, ByVal aVsMethod As String, ByVal aViPageSize As Integer) As Integer
    Dim pViRc As Integer
    Dim pViRowIndx As Integer
    Dim pViNrRows As Integer
'(* _Zget_page_SEL_VALUES.._ *)
'(* _..Zget_page_SEL_VALUES_ *)
'(* _Zget_page_TEST_TEMPLATE1.._ *)
    pViNrRows = 0
'(* _..Zget_page_TEST_TEMPLATE1_ *)
    pViRc = QYP_Call(mCsZxSTABFIxA90xZService, aVsMethod, pViNrRows)
    Z_STABFI_A80_Zd_GetPage = pViRc
    If pViRc <> 0 Then Exit Function
    Call aVoDBEntity.RedimProperties(pViNrRows)
    For pViRowIndx = 1 To pViNrRows
'(* _Zget_page_CONV.._ *)
'(* _..Zget_page_CONV_ *)
    Next pViRowIndx
'(* _Zget_page_TEST_TEMPLATE2.._ *)
    Debug.Print pViNrRows
'(* _..Zget_page_TEST_TEMPLATE2_ *)
End Function
