Attribute VB_Name = "STABVB_T"
'-----------------------------------------------------------------
' TP client module of the select-table module Z_STAB_A80_Z: one page of
' rows fetched from the TP server Z_STAB_A80_LONG_Z (QYX01, NTX12, TXX02) into the
' rows of the entity object. The text workspace carries the
' selection values and the rows of the page.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Private Const mCsTpService As String = "Z_STAB_A80_LONG_Z"

' One row of a page, as the server's workspace lays it out.
Private Type tZ_STAB_A80_ZPage
'(* _ZDECLARATIONS_COMBUF.._ *)
'(* _..ZDECLARATIONS_COMBUF_ *)
End Type

Private Type tZ_STAB_A80_ZAscWksp
    tVsTpFunction As String * 8
    tVsTpStatus As String * 15
    tVsTpPage As String * 4
    tVsTpRows As String * 4
'(* _ZDECLARATIONS_SEL_VALUES.._ *)
'(* _..ZDECLARATIONS_SEL_VALUES_ *)
'(* _ZDECLARATIONS_PSIZE.._ *)
'(* _..ZDECLARATIONS_PSIZE_ *)
End Type

Private mVuZ_STAB_A80_ZAscWksp As tZ_STAB_A80_ZAscWksp
Private mVuZ_STAB_A80_ZPage As tZ_STAB_A80_ZPage
Private mViZ_STAB_A80_ZPageNo As Integer

Public Function Z_STAB_A80_Zd_GetPage(aVoDBEntity As Object, ByVal aVsMethod As String, ByVal aViPageSize As Integer) As Integer
    Dim pViRc As Integer
    Dim pViRowIndx As Integer
    Dim pViNrRows As Integer
    Dim pViRecPos As Integer
    Dim pVsPageRecord As String
    Dim pVsTmpData As String
    Dim pVsDateOk As String
'(* _Zget_page_SEL_VALUES.._ *)
'(* _..Zget_page_SEL_VALUES_ *)
'(* _Zget_page_TEST_TEMPLATE1.._ *)
    pViNrRows = 0
'(* _..Zget_page_TEST_TEMPLATE1_ *)
    Select Case aVsMethod
        Case "FIRST"
            mViZ_STAB_A80_ZPageNo = 1
        Case "NEXT"
            mViZ_STAB_A80_ZPageNo = mViZ_STAB_A80_ZPageNo + 1
        Case "PREV"
            If mViZ_STAB_A80_ZPageNo > 1 Then mViZ_STAB_A80_ZPageNo = mViZ_STAB_A80_ZPageNo - 1
    End Select
    mVuZ_STAB_A80_ZAscWksp.tVsTpFunction = aVsMethod
    mVuZ_STAB_A80_ZAscWksp.tVsTpPage = Format$(mViZ_STAB_A80_ZPageNo, "0000")
    mVuZ_STAB_A80_ZAscWksp.tVsTpRows = Format$(aViPageSize, "0000")
    pViRc = TPC_Call(mCsTpService, mVuZ_STAB_A80_ZAscWksp, Len(mVuZ_STAB_A80_ZAscWksp))
    Z_STAB_A80_Zd_GetPage = pViRc
    If pViRc <> 0 Then Exit Function
    pViNrRows = Val(mVuZ_STAB_A80_ZAscWksp.tVsTpRows)
    Call aVoDBEntity.RedimProperties(pViNrRows)
    For pViRowIndx = 1 To pViNrRows
        pVsPageRecord = Mid$(mVuZ_STAB_A80_ZAscWksp.tVsZ_STAB_A80_ZPageInfo, (pViRowIndx - 1) * Len(mVuZ_STAB_A80_ZPage) + 1, Len(mVuZ_STAB_A80_ZPage))
        pViRecPos = 1
'(* _Zget_page_CONV.._ *)
'(* _..Zget_page_CONV_ *)
    Next pViRowIndx
'(* _Zget_page_TEST_TEMPLATE2.._ *)
    Debug.Print pViNrRows
'(* _..Zget_page_TEST_TEMPLATE2_ *)
End Function
