Attribute VB_Name = "CUSTLSTC"
'-----------------------------------------------------------------
' Control module of the select-table module custlst: activation,
' texts and field collections of each form instance.
'-----------------------------------------------------------------
Option Explicit

'(* _ZDECLARATIONS_RELTAB.._ *)

'(* _..ZDECLARATIONS_RELTAB_ *)
'(* _ZDECLARATIONS_FIELDS.._ *)
'tsel|cu_last_name|F_customer_cu_last_name|0|I|Y|TBOX|A|IF|N|Y|20|NONE|NONE|NONE|
'(* _..ZDECLARATIONS_FIELDS_ *)
'(* _ZDECLARATIONS_MESSAGES.._ *)
     Private mVscustlst_mess01 As String
     Private mVscustlst_mess05 As String
     Private mVscustlst_mess15 As String
     Private mVscustlst_mess19 As String
     Private mVscustlst_mess20 As String
     Private mVscustlst_mess50 As String
     Private mVscustlst_mess51 As String
     Private mVscustlst_mess52 As String
     Private mVscustlst_mess53 As String
     Private mVscustlst_mess54 As String
     Private mVscustlst_mess55 As String
     Private mVscustlst_mess56 As String
     Private mVscustlst_mess57 As String
     Private mVscustlst_mess58 As String
     Private mVscustlst_mess59 As String
     Private mVscustlst_mess60 As String
     Private mVscustlst_mess61 As String
     Private mVscustlst_mess62 As String
     Private mVscustlst_mess63 As String
     Private mVscustlst_mess64 As String
     Private mVscustlst_mess65 As String
     Private mVscustlst_mess66 As String
     Private mVscustlst_mess67 As String
     Private mVscustlst_mess68 As String
     Private mVscustlst_mess69 As String
     Private mVscustlst_mess70 As String
     Private mVscustlst_mess71 As String
     Private mVscustlst_mess72 As String
     Private mVscustlst_mess73 As String
     Private mVscustlst_mess74 As String
     Private mVscustlst_mess75 As String
     Private mVscustlst_mess76 As String
     Private mVscustlst_mess77 As String
     Private mVscustlst_mess78 As String
     Private mVscustlst_mess79 As String
     Private mVscustlst_mess80 As String
     Private mVscustlst_mess81 As String
     Private mVscustlst_mess82 As String
     Private mVscustlst_mess83 As String
     Private mVscustlst_mess84 As String
     Private mVscustlst_mess85 As String
     Private mVscustlst_mess86 As String
     Private mVscustlst_mess92 As String
     Private mVscustlst_mess99 As String
'(* _..ZDECLARATIONS_MESSAGES_ *)

Private mViNrInstances As Integer
Private mVcMTABFieldColIndex As New Collection
Public gVcCUSTLSTC_DMFieldsCol As Collection

Public Sub custlstc_Activate(ByVal aVsCallingModule As String, ByVal aViCallingIndx As Integer, ByVal aVsCaption As String, ByVal aViLeft As Integer, ByVal aViTop As Integer)
    Dim pViMTABFieldColIndex As Integer
    mViNrInstances = mViNrInstances + 1
'(* _ZupdateMTAB_ACTIVATE.._ *)

'(* _..ZupdateMTAB_ACTIVATE_ *)
    Call custlstc_DataEntry(mViNrInstances)
End Sub

Public Sub custlstc_Deactivate(ByVal aViCurrIndx As Integer)
'(* _ZupdateMTAB_DEACTIVATE.._ *)

'(* _..ZupdateMTAB_DEACTIVATE_ *)
End Sub

Public Sub custlstc_RemoveMTABFields(ByVal aViMTABFieldColIndex As Integer, ByVal aViCurrIndx As Integer)
    Dim pVoDMFields As Object
'(* _ZupdateMTAB_REMOVE_FIELDS.._ *)

'(* _..ZupdateMTAB_REMOVE_FIELDS_ *)
End Sub

Public Sub custlstc_InitText()
'(* _ZInitText_UserLanguage.._ *)
'(* _..ZInitText_UserLanguage_ *)
'(* _ZInitText_BasicLanguage2.._ *)
      mVscustlst_mess01 = "No records match the selection."
      mVscustlst_mess05 = "Record not found."
      mVscustlst_mess15 = "Do you want to save your changes?"
      mVscustlst_mess19 = "No more records."
      mVscustlst_mess20 = "The record has been saved."
      mVscustlst_mess50 = "Procedure:"
      mVscustlst_mess51 = "Method GetRecordMatch failed."
      mVscustlst_mess52 = "Method GetFirstRecord failed."
      mVscustlst_mess53 = "Method GetPreviousRecord failed."
      mVscustlst_mess54 = "Method GetNextRecord failed."
      mVscustlst_mess55 = "Method GetLastRecord failed."
      mVscustlst_mess56 = "Method ReadRelatedTable failed."
      mVscustlst_mess57 = "Method DeleteRecord failed."
      mVscustlst_mess58 = "Method UpdateRecord failed."
      mVscustlst_mess59 = "Method CheckChildTables failed."
      mVscustlst_mess60 = "Method InsertRecord failed."
      mVscustlst_mess61 = "Method GetFirstPage failed."
      mVscustlst_mess62 = "Method GetNextPage failed."
      mVscustlst_mess63 = "Invalid field value."
      mVscustlst_mess64 = "Invalid reference to a Collection Item."
      mVscustlst_mess65 = "Connection 'DBServerConn' already set."
      mVscustlst_mess66 = "Connection 'DBServerConn' not set."
      mVscustlst_mess67 = "Method ServerConnect failed."
      mVscustlst_mess68 = "Method ServerDisconnect failed."
      mVscustlst_mess69 = "Middleware DBMware already set."
      mVscustlst_mess70 = "Middleware DBMware not set."
      mVscustlst_mess71 = "Invalid row index."
      mVscustlst_mess72 = "Invalid column name."
      mVscustlst_mess73 = "Invalid table name."
      mVscustlst_mess74 = "Invalid internal date format, must be '"
      mVscustlst_mess75 = "Invalid internal numeric format."
      mVscustlst_mess76 = "DescribeError failed in StmtGetHandle."
      mVscustlst_mess77 = "Environment Handle:"
      mVscustlst_mess78 = "Driver Handle:"
      mVscustlst_mess79 = "Statement Handle:"
      mVscustlst_mess80 = "Invalid Environment Handle."
      mVscustlst_mess81 = "Invalid Driver Handle."
      mVscustlst_mess82 = "Invalid Statement Handle."
      mVscustlst_mess83 = "Method GetRecordLatest failed."
      mVscustlst_mess84 = "  Click a cell or EditAttributes to edit"
      mVscustlst_mess85 = "Click a cell or doubleclick to edit."
      mVscustlst_mess86 = "This cell is display only."
      mVscustlst_mess92 = "Leave the record without saving changes?"
      mVscustlst_mess99 = "Unexpected error."
'(* _..ZInitText_BasicLanguage2_ *)
End Sub

Public Sub custlstc_DataEntry(ByVal aViCurrIndx As Integer)
    Dim pVoCommField As Object
    For Each pVoCommField In gVoCommData.Fields
        With pVoCommField
            Select Case .FieldKey
'(* _Zdata_entry_DELIVERED.._ *)

'(* _..Zdata_entry_DELIVERED_ *)
            End Select
        End With
    Next pVoCommField
End Sub

Public Sub custlstc_DataExit(ByVal aViCurrIndx As Integer)
    With gVoCommData
        Select Case .CallingModule
'(* _Zdata_exit_RETURN.._ *)
         Case "custmasB"  ' M_TAB, Customer maintenance
           pVsValue = pVoDMGridFields.Item("customer_customer_id").RowValue(aViCurrRow)
           .Add "customer", "customer_id", pVsValue
'(* _..Zdata_exit_RETURN_ *)
        End Select
    End With
End Sub

Public Sub custlstc_AddFields(pVoDMSelFields As Object, pVoDMGridFields As Object)
'(* _Zselfield_col_ADD.._ *)
         gVoDictField.GetDictionaryProp "customer", "cu_last_name", pVvDictFieldPropArray()
         .Add "F_customer", "cu_last_name", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         .Add "T_customer", "cu_last_name", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")
'(* _..Zselfield_col_ADD_ *)
'(* _Zgridfield_col_ADD.._ *)
         gVoDictField.GetDictionaryProp "customer", "customer_id", pVvDictFieldPropArray()
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("FieldType")) = "Display"
         .Add "customer", "customer_id", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "customer", "cu_address", pVvDictFieldPropArray()
         .Add "customer", "cu_address", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "customer", "cu_first_name", pVvDictFieldPropArray()
         .Add "customer", "cu_first_name", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "customer", "cu_last_name", pVvDictFieldPropArray()
         .Add "customer", "cu_last_name", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "customer", "cu_phone_no", pVvDictFieldPropArray()
         .Add "customer", "cu_phone_no", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")
'(* _..Zgridfield_col_ADD_ *)
End Sub

Public Sub custlstc_ReceiveData(ByVal aViCurrIndx As Integer)
    Dim pVoCommField As Object
    For Each pVoCommField In gVoCommData.Fields
        With pVoCommField
            Select Case .FieldKey
'(* _Zreceive_data_RECEIVE.._ *)

'(* _..Zreceive_data_RECEIVE_ *)
            End Select
        End With
    Next pVoCommField
End Sub

Public Sub custlstc_SendData(ByVal aViCurrIndx As Integer, ByVal aViCurrRow As Integer, ByVal aVsCalledModule As String)
    With gVoCommData
        Select Case aVsCalledModule
'(* _Zsend_data_SEND.._ *)

'(* _..Zsend_data_SEND_ *)
        End Select
    End With
End Sub
