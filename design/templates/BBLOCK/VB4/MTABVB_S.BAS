Attribute VB_Name = "Z_MTAB_A80_Zt"
'-----------------------------------------------------------------
' TP client module of the master-table module Z_MTAB_A80_Z
' (Z_MTAB_A80_LONG_Z): the record travels to the TP server program in
' the workspace record Z_MTAB_A80_Z_noio, one per form instance.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Global Const gsMTABVB_TP_MODULE = "Z_MTAB_A80_LONG_Z"
Const TP_SERVICE = "ZxMTABxA90xZ"

Type Z_MTAB_A80_Z_noio_rec
     tp_function As String * 8
     tp_status As String * 15
'(* _ZDECLARATIONS_NOIOWKSP.._ *)
     Z_KNAME_FORM_Z As String * 10
'(* _..ZDECLARATIONS_NOIOWKSP_ *)
End Type

Global Z_MTAB_A80_Z_noio() As Z_MTAB_A80_Z_noio_rec

Function Z_MTAB_A80_Zt_Call(ByVal p_function As String, ByVal p_curr_indx As Integer) As Integer
    Z_MTAB_A80_Z_noio(p_curr_indx).tp_function = p_function
    ' The server is reached through the router in one transaction.
    Z_MTAB_A80_Zt_Call = SRV_Transact(TP_SERVICE, Z_MTAB_A80_Z_noio(p_curr_indx), Len(Z_MTAB_A80_Z_noio(p_curr_indx)))
End Function

Function Z_MTAB_A80_Zt_ReadCurrent(ByVal p_curr_indx As Integer) As Integer
    Dim t_ok As Integer
    Dim t_tmp_data As String
    Dim t_date_ok As Integer
    Dim t_status As Integer
    Call Z_MTAB_A80_Zt_MoveTo(p_curr_indx)
    t_status = Z_MTAB_A80_Zt_Call("MATCH", p_curr_indx)
    If t_status = 0 Then
'(* _Zmovefrom_MOVE1.._ *)
       t_ok = Z_MTAB_A80_Zc_PutVal("CURR", "Z_TNAME_Z", "Z_KNAME_FORM_Z", p_curr_indx, RTrim$(Z_MTAB_A80_Z_noio(p_curr_indx).Z_KNAME_FORM_Z))
'(* _..Zmovefrom_MOVE1_ *)
    End If
    Z_MTAB_A80_Zt_ReadCurrent = t_status
End Function

Function Z_MTAB_A80_Zt_GetRecord(ByVal p_read_mode As String, ByVal p_curr_indx As Integer) As Integer
    Dim t_ok As Integer
    Dim t_tmp_data As String
    Dim t_date_ok As Integer
    Dim t_status As Integer
    Call Z_MTAB_A80_Zt_MoveTo(p_curr_indx)
    t_status = Z_MTAB_A80_Zt_Call(p_read_mode, p_curr_indx)
    If t_status = 0 Then
'(* _Zmovefrom_MOVE2.._ *)
'(* _..Zmovefrom_MOVE2_ *)
    End If
    Z_MTAB_A80_Zt_GetRecord = t_status
End Function

Function Z_MTAB_A80_Zt_GetRelated(ByVal p_table As String, ByVal p_curr_indx As Integer) As Integer
    Dim t_ok As Integer
    Dim t_status As Integer
    Call Z_MTAB_A80_Zt_MoveTo(p_curr_indx)
    t_status = Z_MTAB_A80_Zt_Call("REL" & UCase$(p_table), p_curr_indx)
    If t_status = 0 Then
        If p_table <> "" Then
            Select Case p_table
'(* _Zget_record_DEFVAL_REL.._ *)
'(* _..Zget_record_DEFVAL_REL_ *)
            End Select
        End If
    End If
    Z_MTAB_A80_Zt_GetRelated = t_status
End Function

Function Z_MTAB_A80_Zt_SaveRecord(ByVal p_insert As Integer, ByVal p_curr_indx As Integer) As Integer
    Call Z_MTAB_A80_Zt_MoveTo(p_curr_indx)
    If p_insert Then
        Z_MTAB_A80_Zt_SaveRecord = Z_MTAB_A80_Zt_Call("INSERT", p_curr_indx)
    Else
        Z_MTAB_A80_Zt_SaveRecord = Z_MTAB_A80_Zt_Call("UPDATE", p_curr_indx)
    End If
End Function

Function Z_MTAB_A80_Zt_DeleteRecord(ByVal p_curr_indx As Integer) As Integer
    Call Z_MTAB_A80_Zt_MoveTo(p_curr_indx)
    Z_MTAB_A80_Zt_DeleteRecord = Z_MTAB_A80_Zt_Call("DELETE", p_curr_indx)
End Function

Sub Z_MTAB_A80_Zt_MoveTo(ByVal p_curr_indx As Integer)
    Dim t_tmp_data As String
    Dim t_date_ok As Integer
'(* _Zmoveto_MOVE.._ *)
    Z_MTAB_A80_Z_noio(p_curr_indx).Z_KNAME_FORM_Z = Z_MTAB_A80_Zc_GetVal("DATA", "Z_TNAME_Z", "Z_KNAME_FORM_Z", p_curr_indx)
'(* _..Zmoveto_MOVE_ *)
End Sub
