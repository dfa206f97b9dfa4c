Attribute VB_Name = "custmasc"
'-----------------------------------------------------------------
' Control module of the master-table module custmas: the
' entity object that holds the record, the texts of the module,
' the checks before a delete and the data passed to and from
' other modules.
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

Public Const gCsCUSTMAS_Program As String = "CUSTMAS"

' The record of the module and its fields.
Public ocustmas As New custmasd
Public gVccustmasFields As New Collection

' Design of the last generation, read back by the next one.
'(* _ZDECLARATIONS_RELTAB.._ *)
'SR01|company|1|N|company|
'(* _..ZDECLARATIONS_RELTAB_ *)
'(* _ZDECLARATIONS_FIELDS.._ *)
'customer|customer_id|customer_customer_id|0|K|Y|TBOX|A|IF|N|Y|10|NONE|NONE|NONE|
'customer|cu_first_name|customer_cu_first_name|0|I|Y|TBOX|A|IF|N|Y|15|NONE|NONE|NONE|
'customer|cu_last_name|customer_cu_last_name|0|I|Y|TBOX|A|IF|N|Y|20|NONE|NONE|NONE|
'customer|comp_name_id|customer_comp_name_id|0|I|Y|TBOX|A|CHK|N|Y|25|NONE|NONE|NONE|
'company|co_phone_no|company_co_phone_no|0|V|Y|TBOX|A|NONE|N|N|16|NONE|NONE|NONE|
'customer|cu_phone_no|customer_cu_phone_no|0|I|Y|TBOX|A|IF|N|Y|16|NONE|NONE|NONE|
'customer|cu_country|customer_cu_country|0|I|Y|COMB|A|LOV|N|Y|3|NONE|NONE|NONE|
'customer|cu_street|customer_cu_street|1|I|Y|TBOX|A|IF|N|Y|25|NONE|NONE|NONE|
'customer|cu_address|customer_cu_address|1|I|Y|TBOX|A|IF|N|Y|25|NONE|NONE|NONE|
'customer|cu_postal_code|customer_cu_postal_code|1|I|Y|TBOX|A|IF|N|Y|10|NONE|NONE|NONE|
'customer|cu_note|customer_cu_note|1|I|Y|TBOX|A|NONE|N|Y|20|NONE|NONE|NONE|
'customer|cu_total_amount|customer_cu_total_amount|1|I|Y|TBOX|N|NONE|N|Y|10|"#######0.00"|"#######0.00"|NONE|
'(* _..ZDECLARATIONS_FIELDS_ *)
'(* _ZDECLARATIONS_EXTFORMS.._ *)
'Y|N|N|N|N|N|N|N|
'(* _..ZDECLARATIONS_EXTFORMS_ *)
'(* _ZDECLARATIONS_CMDBUTTNS.._ *)
'Y|N|N|N|N|N|N|N|
'(* _..ZDECLARATIONS_CMDBUTTNS_ *)
'(* _ZDECLARATIONS_MESSAGES.._ *)
     Private mVscustmas_mess05 As String
     Private mVscustmas_mess06 As String
     Private mVscustmas_mess12 As String
     Private mVscustmas_mess15 As String
     Private mVscustmas_mess16 As String
     Private mVscustmas_mess19 As String
     Private mVscustmas_mess20 As String
     Private mVscustmas_mess50 As String
     Private mVscustmas_mess51 As String
     Private mVscustmas_mess52 As String
     Private mVscustmas_mess53 As String
     Private mVscustmas_mess54 As String
     Private mVscustmas_mess55 As String
     Private mVscustmas_mess56 As String
     Private mVscustmas_mess57 As String
     Private mVscustmas_mess58 As String
     Private mVscustmas_mess59 As String
     Private mVscustmas_mess60 As String
     Private mVscustmas_mess61 As String
     Private mVscustmas_mess62 As String
     Private mVscustmas_mess63 As String
     Private mVscustmas_mess64 As String
     Private mVscustmas_mess65 As String
     Private mVscustmas_mess66 As String
     Private mVscustmas_mess67 As String
     Private mVscustmas_mess68 As String
     Private mVscustmas_mess69 As String
     Private mVscustmas_mess70 As String
     Private mVscustmas_mess71 As String
     Private mVscustmas_mess72 As String
     Private mVscustmas_mess73 As String
     Private mVscustmas_mess74 As String
     Private mVscustmas_mess75 As String
     Private mVscustmas_mess76 As String
     Private mVscustmas_mess77 As String
     Private mVscustmas_mess78 As String
     Private mVscustmas_mess79 As String
     Private mVscustmas_mess80 As String
     Private mVscustmas_mess81 As String
     Private mVscustmas_mess82 As String
     Private mVscustmas_mess83 As String
     Private mVscustmas_mess84 As String
     Private mVscustmas_mess85 As String
     Private mVscustmas_mess86 As String
     Private mVscustmas_mess87 As String
     Private mVscustmas_mess88 As String
     Private mVscustmas_mess89 As String
     Private mVscustmas_mess90 As String
     Private mVscustmas_mess91 As String
     Private mVscustmas_mess92 As String
     Private mVscustmas_mess99 As String
'(* _..ZDECLARATIONS_MESSAGES_ *)
'(* _ZDECLARATIONS_SUBRELTAB.._ *)
'reservation|reservation|
'(* _..ZDECLARATIONS_SUBRELTAB_ *)

Public Sub custmasc_InitText()
'(* _ZInitText_UserLanguage.._ *)
'(* _..ZInitText_UserLanguage_ *)
'(* _ZInitText_BasicLanguage2.._ *)
      mVscustmas_mess05 = "No customer with this identity."
      mVscustmas_mess06 = "Record already exists."
      mVscustmas_mess12 = "Record changed by another user."
      mVscustmas_mess15 = "Do you want to save your changes?"
      mVscustmas_mess16 = "A value is required in this field."
      mVscustmas_mess19 = "No more records."
      mVscustmas_mess20 = "The record has been saved."
      mVscustmas_mess50 = "Procedure:"
      mVscustmas_mess51 = "Method GetRecordMatch failed."
      mVscustmas_mess52 = "Method GetFirstRecord failed."
      mVscustmas_mess53 = "Method GetPreviousRecord failed."
      mVscustmas_mess54 = "Method GetNextRecord failed."
      mVscustmas_mess55 = "Method GetLastRecord failed."
      mVscustmas_mess56 = "Method ReadRelatedTable failed."
      mVscustmas_mess57 = "Method DeleteRecord failed."
      mVscustmas_mess58 = "Method UpdateRecord failed."
      mVscustmas_mess59 = "Method CheckChildTables failed."
      mVscustmas_mess60 = "Method InsertRecord failed."
      mVscustmas_mess61 = "Method GetFirstPage failed."
      mVscustmas_mess62 = "Method GetNextPage failed."
      mVscustmas_mess63 = "Invalid field value."
      mVscustmas_mess64 = "Invalid reference to a Collection Item."
      mVscustmas_mess65 = "Connection 'DBServerConn' already set."
      mVscustmas_mess66 = "Connection 'DBServerConn' not set."
      mVscustmas_mess67 = "Method ServerConnect failed."
      mVscustmas_mess68 = "Method ServerDisconnect failed."
      mVscustmas_mess69 = "Middleware DBMware already set."
      mVscustmas_mess70 = "Middleware DBMware not set."
      mVscustmas_mess71 = "Invalid row index."
      mVscustmas_mess72 = "Invalid column name."
      mVscustmas_mess73 = "Invalid table name."
      mVscustmas_mess74 = "Invalid internal date format, must be '"
      mVscustmas_mess75 = "Invalid internal numeric format."
      mVscustmas_mess76 = "DescribeError failed in StmtGetHandle."
      mVscustmas_mess77 = "Environment Handle:"
      mVscustmas_mess78 = "Driver Handle:"
      mVscustmas_mess79 = "Statement Handle:"
      mVscustmas_mess80 = "Invalid Environment Handle."
      mVscustmas_mess81 = "Invalid Driver Handle."
      mVscustmas_mess82 = "Invalid Statement Handle."
      mVscustmas_mess83 = "Method GetRecordLatest failed."
      mVscustmas_mess84 = "  Click a cell or EditAttributes to edit"
      mVscustmas_mess85 = "Click a cell or doubleclick to edit."
      mVscustmas_mess86 = "This cell is display only."
      mVscustmas_mess87 = "The record could not be updated."
      mVscustmas_mess88 = "The record could not be inserted."
      mVscustmas_mess89 = "Go on entering new records?"
      mVscustmas_mess90 = "A stored key cannot be changed."
      mVscustmas_mess91 = "Leave the new record without saving it?"
      mVscustmas_mess92 = "Leave the record without saving changes?"
      mVscustmas_mess99 = "Unexpected error."
'(* _..ZInitText_BasicLanguage2_ *)
End Sub

Public Sub custmasc_InitFields()
    Set gVccustmasFields = New Collection
    With gVccustmasFields
'(* _Zfield_col_ADD.._ *)
         gVoDictField.GetDictionaryProp "customer", "comp_name_id", pVvDictFieldPropArray()
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("ActComButton1")) = True
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("TabKey")) = "attr_frame"
         .Add "customer", "comp_name_id", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "customer", "customer_id", pVvDictFieldPropArray()
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("FieldType")) = "Pkey"
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("ActComButton1")) = True
         .Add "customer", "customer_id", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "customer", "cu_address", pVvDictFieldPropArray()
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("ActComButton1")) = True
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("TabKey")) = "ext1_frame"
         .Add "customer", "cu_address", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "customer", "cu_country", pVvDictFieldPropArray()
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("ControlType")) = "ComboBox"
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("ActComButton1")) = True
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("TabKey")) = "attr_frame"
         .Add "customer", "cu_country", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "customer", "cu_first_name", pVvDictFieldPropArray()
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("ActComButton1")) = True
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("TabKey")) = "attr_frame"
         .Add "customer", "cu_first_name", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "customer", "cu_last_name", pVvDictFieldPropArray()
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("ActComButton1")) = True
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("TabKey")) = "attr_frame"
         .Add "customer", "cu_last_name", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "customer", "cu_note", pVvDictFieldPropArray()
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("ActComButton1")) = True
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("TabKey")) = "ext1_frame"
         .Add "customer", "cu_note", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "customer", "cu_phone_no", pVvDictFieldPropArray()
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("ActComButton1")) = True
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("TabKey")) = "attr_frame"
         .Add "customer", "cu_phone_no", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "customer", "cu_postal_code", pVvDictFieldPropArray()
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("ActComButton1")) = True
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("TabKey")) = "ext1_frame"
         .Add "customer", "cu_postal_code", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "customer", "cu_street", pVvDictFieldPropArray()
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("ActComButton1")) = True
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("TabKey")) = "ext1_frame"
         .Add "customer", "cu_street", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "customer", "cu_total_amount", pVvDictFieldPropArray()
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("ActComButton1")) = True
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("TabKey")) = "ext1_frame"
         .Add "customer", "cu_total_amount", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "company", "co_phone_no", pVvDictFieldPropArray()
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("BtableColumn")) = False
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("FieldType")) = "Display"
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("ActComButton1")) = True
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("TabKey")) = "attr_frame"
         .Add "company", "co_phone_no", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "company", "comp_name_id", pVvDictFieldPropArray()
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("BtableColumn")) = False
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("FieldType")) = "Reference"
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("Visible")) = False
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("ControlType")) = "NONE"
         .Add "company", "comp_name_id", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")

         gVoDictField.GetDictionaryProp "reservation", "reservation_id", pVvDictFieldPropArray()
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("BtableColumn")) = False
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("FieldType")) = "Reference"
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("Visible")) = False
         pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item("ControlType")) = "NONE"
         .Add "reservation", "reservation_id", pVvDictFieldPropArray(), pVvDMFieldPropArray()
         Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, "SetDef")
'(* _..Zfield_col_ADD_ *)
    End With
End Sub

Public Sub custmasc_Calculate()
'(* _Zcalculate_CALC.._ *)

'(* _..Zcalculate_CALC_ *)
End Sub

Public Function custmasc_ChkDelOk(ByVal aViCurrIndx As Integer, aVsMessage As String) As Boolean
    Dim pVbCheckOk As Boolean
    Dim pVbDeleteOk As Boolean
    Dim pVoDMFields As Object
    Set pVoDMFields = ocustmas.Fields
    pVbCheckOk = True
    pVbDeleteOk = True
'(* _Zchk_del_ok_CHECK.._ *)
    gVoDictField.ChkDeleteOk "customer", pVoDMFields, pVbCheckOk
'(* _..Zchk_del_ok_CHECK_ *)
    If pVbCheckOk Then
'(* _Zchk_del_ok_CHK_CHILD.._ *)
       Call custmasc_ChkChild(aViCurrIndx, pVbDeleteOk, aVsMessage)
'(* _..Zchk_del_ok_CHK_CHILD_ *)
    End If
    Set pVoDMFields = Nothing
    custmasc_ChkDelOk = pVbCheckOk And pVbDeleteOk
End Function

Public Sub custmasc_ChkChild(ByVal aViCurrIndx As Integer, aVbDeleteOk As Boolean, aVsMessage As String)
    aVbDeleteOk = (custmaso.custmaso_ChkChilds(ocustmas) = 0)
    If Not aVbDeleteOk Then aVsMessage = "Child records exist."
End Sub

Public Sub custmasc_DataEntryDelivered()
    Dim pVsValue As String
    Dim pVoDMFields As Object
    Set pVoDMFields = ocustmas.Fields
    Dim pVoCommField As Object
    For Each pVoCommField In gVoCommData.Fields
        With pVoCommField
            Select Case .FieldKey
'(* _Zdata_entry_DELIVERED.._ *)

'(* _..Zdata_entry_DELIVERED_ *)
            End Select
        End With
    Next pVoCommField
    Set pVoDMFields = Nothing
End Sub

Public Sub custmasc_DataExit()
    Dim pVsValue As String
    Dim pVoDMFields As Object
    Set pVoDMFields = ocustmas.Fields
    With gVoCommData
        Select Case .CallingModule
'(* _Zdata_exit_RETURN.._ *)

'(* _..Zdata_exit_RETURN_ *)
        End Select
    End With
    Set pVoDMFields = Nothing
End Sub

Public Sub custmasc_ReceiveData(ByVal aVsCaller As String)
    Dim pVoCommField As Object
    For Each pVoCommField In gVoCommData.Fields
        With pVoCommField
            Select Case .FieldKey
'(* _Zreceive_data_RECEIVE.._ *)
                Case "customer_customer_id"
                  pVoDMFields.Item("customer_customer_id").FormData = .FieldValue
'(* _..Zreceive_data_RECEIVE_ *)
            End Select
        End With
    Next pVoCommField
End Sub

Public Sub custmasc_SendData(ByVal aVsCalled As String)
    With gVoCommData
        Select Case aVsCalled
'(* _Zsend_data_SEND.._ *)

'(* _..Zsend_data_SEND_ *)
        End Select
    End With
End Sub

Public Function custmasc_GetRecord(ByVal aViEditMode As Integer, ByVal aViReadMode As Integer, _
        ByVal aViCurrIndx As Integer, ByVal aVsTable As String, aVsMessage As String, aViErrCode As Integer) As Integer
    Dim pViStatus As Integer
    Call custmasb_form.MoveFromForm
    If aViReadMode = gCiREAD_RELATED Then
        pViStatus = ocustmas.GetRecord("RELATED " & aVsTable)
    Else
        pViStatus = ocustmas.GetRecord(CStr(aViReadMode))
    End If
    If pViStatus = 0 Then
        Call custmasc_Calculate
        Call custmasb_form.MoveToForm
    Else
        aViErrCode = pViStatus
        aVsMessage = "Record not found."
    End If
    custmasc_GetRecord = pViStatus
End Function

Public Function custmasc_GetVal(ByVal aVsName As String) As String
    custmasc_GetVal = ocustmas.GetProperty(aVsName)
End Function
