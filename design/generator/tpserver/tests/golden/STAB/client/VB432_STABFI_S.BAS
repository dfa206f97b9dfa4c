Attribute VB_Name = "CUSTLSTT"
'-----------------------------------------------------------------
' TP client module of the select-table module custlst: one page of
' rows fetched from the TP server custlst (QYX01, NTX12, TXX02) into the
' rows of the entity object. The text workspace carries the
' selection values and the rows of the page.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Private Const mCsTpService As String = "custlst"

' One row of a page, as the server's workspace lays it out.
Private Type tcustlstPage
'(* _ZDECLARATIONS_COMBUF.._ *)
    tVscustomer_customer_id As String * 10
    tVscustomer_cu_address As String * 25
    tVscustomer_cu_first_name As String * 15
    tVscustomer_cu_last_name As String * 20
    tVscustomer_cu_phone_no As String * 16
'(* _..ZDECLARATIONS_COMBUF_ *)
End Type

Private Type tcustlstAscWksp
    tVsTpFunction As String * 8
    tVsTpStatus As String * 15
    tVsTpPage As String * 4
    tVsTpRows As String * 4
'(* _ZDECLARATIONS_SEL_VALUES.._ *)
    F_customer_cu_last_name As String * 20
'(* _..ZDECLARATIONS_SEL_VALUES_ *)
'(* _ZDECLARATIONS_PSIZE.._ *)
    tVscustlstPageInfo As String * 4300
'(* _..ZDECLARATIONS_PSIZE_ *)
End Type

Private mVucustlstAscWksp As tcustlstAscWksp
Private mVucustlstPage As tcustlstPage
Private mVicustlstPageNo As Integer

Public Function custlstd_GetPage(aVoDBEntity As Object, ByVal aVsMethod As String, ByVal aViPageSize As Integer) As Integer
    Dim pViRc As Integer
    Dim pViRowIndx As Integer
    Dim pViNrRows As Integer
    Dim pViRecPos As Integer
    Dim pVsPageRecord As String
    Dim pVsTmpData As String
    Dim pVsDateOk As String
'(* _Zget_page_SEL_VALUES.._ *)
    mVucustlstAscWksp.F_customer_cu_last_name = String(Len(mVucustlstAscWksp.F_customer_cu_last_name), "%")
    Mid$(mVucustlstAscWksp.F_customer_cu_last_name, 1, Len(aVoDBEntity.F_customer_cu_last_name)) = aVoDBEntity.F_customer_cu_last_name
'(* _..Zget_page_SEL_VALUES_ *)
    Select Case aVsMethod
        Case "FIRST"
            mVicustlstPageNo = 1
        Case "NEXT"
            mVicustlstPageNo = mVicustlstPageNo + 1
        Case "PREV"
            If mVicustlstPageNo > 1 Then mVicustlstPageNo = mVicustlstPageNo - 1
    End Select
    mVucustlstAscWksp.tVsTpFunction = aVsMethod
    mVucustlstAscWksp.tVsTpPage = Format$(mVicustlstPageNo, "0000")
    mVucustlstAscWksp.tVsTpRows = Format$(aViPageSize, "0000")
    pViRc = TPC_Call(mCsTpService, mVucustlstAscWksp, Len(mVucustlstAscWksp))
    custlstd_GetPage = pViRc
    If pViRc <> 0 Then Exit Function
    pViNrRows = Val(mVucustlstAscWksp.tVsTpRows)
    Call aVoDBEntity.RedimProperties(pViNrRows)
    For pViRowIndx = 1 To pViNrRows
        pVsPageRecord = Mid$(mVucustlstAscWksp.tVscustlstPageInfo, (pViRowIndx - 1) * Len(mVucustlstPage) + 1, Len(mVucustlstPage))
        pViRecPos = 1
'(* _Zget_page_CONV.._ *)
              aVoDBEntity.SetValueInRow "customer", "customer_id", pViRowIndx, RTrim$(Mid(pVsPageRecord, pViRecPos, Len(mVucustlstPage.tVscustomer_customer_id)))
              pViRecPos = pViRecPos + Len(mVucustlstPage.tVscustomer_customer_id)
              aVoDBEntity.SetValueInRow "customer", "cu_address", pViRowIndx, RTrim$(Mid(pVsPageRecord, pViRecPos, Len(mVucustlstPage.tVscustomer_cu_address)))
              pViRecPos = pViRecPos + Len(mVucustlstPage.tVscustomer_cu_address)
              aVoDBEntity.SetValueInRow "customer", "cu_first_name", pViRowIndx, RTrim$(Mid(pVsPageRecord, pViRecPos, Len(mVucustlstPage.tVscustomer_cu_first_name)))
              pViRecPos = pViRecPos + Len(mVucustlstPage.tVscustomer_cu_first_name)
              aVoDBEntity.SetValueInRow "customer", "cu_last_name", pViRowIndx, RTrim$(Mid(pVsPageRecord, pViRecPos, Len(mVucustlstPage.tVscustomer_cu_last_name)))
              pViRecPos = pViRecPos + Len(mVucustlstPage.tVscustomer_cu_last_name)
              aVoDBEntity.SetValueInRow "customer", "cu_phone_no", pViRowIndx, RTrim$(Mid(pVsPageRecord, pViRecPos, Len(mVucustlstPage.tVscustomer_cu_phone_no)))
              pViRecPos = pViRecPos + Len(mVucustlstPage.tVscustomer_cu_phone_no)
'(* _..Zget_page_CONV_ *)
    Next pViRowIndx
End Function
