Attribute VB_Name = "Z_MTAB_A80_Zt"
'-----------------------------------------------------------------
' TP client module of the master-table module Z_MTAB_A80_Z
' (Z_MTAB_A80_LONG_Z): the entity object's record travels to the
' TP server program in the ASCII workspace record.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Public Const gCsMTABVB_TPModule As String = "Z_MTAB_A80_LONG_Z"
Private Const mCsTpService As String = "ZxMTABxA90xZ"

Private Type tZ_MTAB_A80_ZAscWksp
    tVsTpFunction As String * 8
    tVsTpStatus As String * 15
'(* _ZDECLARATIONS_ASCIIWKSP.._ *)
    tVsZ_TNAME_Z_Z_CNAME_Z As String * 10
'(* _..ZDECLARATIONS_ASCIIWKSP_ *)
End Type

Private mVuZ_MTAB_A80_ZAscWksp As tZ_MTAB_A80_ZAscWksp

Private Function Z_MTAB_A80_Zt_Call(ByVal aVsFunction As String) As Integer
    mVuZ_MTAB_A80_ZAscWksp.tVsTpFunction = aVsFunction
    ' The server is reached through the router in one transaction.
    Z_MTAB_A80_Zt_Call = SRV_Transact(mCsTpService, mVuZ_MTAB_A80_ZAscWksp, Len(mVuZ_MTAB_A80_ZAscWksp))
End Function

Public Function Z_MTAB_A80_Zt_GetRecord(ByVal aVsReadMode As String, aVoDBEntity As Object) As Integer
    Dim pViStatus As Integer
    Dim pVsTmpData As String
    Dim pVsDateOk As String
    Call Z_MTAB_A80_Zt_MoveTo(aVoDBEntity)
'(* _Zget_record_TEST_TEMPLATE.._ *)
    Debug.Print "Z_MTAB_A80_Zt_GetRecord " & aVsReadMode
'(* _..Zget_record_TEST_TEMPLATE_ *)
    pViStatus = Z_MTAB_A80_Zt_Call(aVsReadMode)
    If pViStatus = 0 Then
'(* _Zmovefrom_MOVE2.._ *)
    aVoDBEntity.Z_TNAME_Z_Z_CNAME_Z = RTrim$(mVuZ_MTAB_A80_ZAscWksp.tVsZ_TNAME_Z_Z_CNAME_Z)
'(* _..Zmovefrom_MOVE2_ *)
    End If
    Z_MTAB_A80_Zt_GetRecord = pViStatus
End Function

Public Function Z_MTAB_A80_Zt_GetRelated(ByVal aVsTable As String, aVoDBEntity As Object) As Integer
    Dim pViStatus As Integer
    Call Z_MTAB_A80_Zt_MoveTo(aVoDBEntity)
    pViStatus = Z_MTAB_A80_Zt_Call("REL" & UCase$(aVsTable))
    If pViStatus = 0 Then
        If aVsTable <> "" Then
            Select Case LCase$(aVsTable)
'(* _Zget_record_DEFVAL_REL.._ *)
'(* _..Zget_record_DEFVAL_REL_ *)
            End Select
        End If
    End If
    Z_MTAB_A80_Zt_GetRelated = pViStatus
End Function

Public Function Z_MTAB_A80_Zt_ChkChilds(aVoDBEntity As Object) As Integer
    Dim pViStatus As Integer
    Call Z_MTAB_A80_Zt_MoveTo(aVoDBEntity)
'(* _Zchk_childs_TEST_TEMPLATE.._ *)
    Debug.Print "Z_MTAB_A80_Zt_ChkChilds"
'(* _..Zchk_childs_TEST_TEMPLATE_ *)
    pViStatus = Z_MTAB_A80_Zt_Call("CHKCHILD")
    Z_MTAB_A80_Zt_ChkChilds = pViStatus
End Function

Public Function Z_MTAB_A80_Zt_SaveRecord(ByVal aVbInsert As Boolean, aVoDBEntity As Object) As Integer
    Dim pViStatus As Integer
    Call Z_MTAB_A80_Zt_MoveTo(aVoDBEntity)
'(* _Zsave_record_TEST_TEMPLATE.._ *)
    Debug.Print "Z_MTAB_A80_Zt_SaveRecord " & aVbInsert
'(* _..Zsave_record_TEST_TEMPLATE_ *)
    If aVbInsert Then
        pViStatus = Z_MTAB_A80_Zt_Call("INSERT")
    Else
        pViStatus = Z_MTAB_A80_Zt_Call("UPDATE")
    End If
    Z_MTAB_A80_Zt_SaveRecord = pViStatus
End Function

Public Function Z_MTAB_A80_Zt_DeleteRecord(aVoDBEntity As Object) As Integer
    Dim pViStatus As Integer
    Call Z_MTAB_A80_Zt_MoveTo(aVoDBEntity)
'(* _Zdelete_record_TEST_TEMPLATE.._ *)
    Debug.Print "Z_MTAB_A80_Zt_DeleteRecord"
'(* _..Zdelete_record_TEST_TEMPLATE_ *)
    pViStatus = Z_MTAB_A80_Zt_Call("DELETE")
    Z_MTAB_A80_Zt_DeleteRecord = pViStatus
End Function

Private Sub Z_MTAB_A80_Zt_MoveTo(aVoDBEntity As Object)
    Dim pVsTmpData As String
    Dim pVsDateOk As String
'(* _Zmoveto_MOVE.._ *)
    mVuZ_MTAB_A80_ZAscWksp.tVsZ_TNAME_Z_Z_CNAME_Z = aVoDBEntity.Z_TNAME_Z_Z_CNAME_Z
'(* _..Zmoveto_MOVE_ *)
End Sub
