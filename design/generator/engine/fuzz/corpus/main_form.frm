VERSION 4.00
Begin VB.Form Z_MTAB_A80_Zb_form 
   BorderStyle     =   1  'Fixed Single
   Caption         =   "Master Table"
   ClientHeight    =   5400
   ClientLeft      =   1095
   ClientTop       =   1500
   ClientWidth     =   8535
   Height          =   5805
   KeyPreview      =   -1  'True
   Left            =   1035
   LinkTopic       =   "Z_MTAB_A80_Zb_form"
   MaxButton       =   0   'False
   ScaleHeight     =   5400
   ScaleWidth      =   8535
   Tag             =   "0"
   Top             =   1155
   Width           =   8655
   Begin Threed.SSFrame key_frame 
      Height          =   1215
      Left            =   120
      TabIndex        =   0
      Top             =   120
      Width           =   8295
      _Version        =   65536
      _ExtentX        =   14631
      _ExtentY        =   2143
      _StockProps     =   14
      Caption         =   "Key"
      ForeColor       =   0
      Begin VB.TextBox Z_KNAME_FORM_Z 
         Height          =   285
         Left            =   2160
         MaxLength       =   10
         TabIndex        =   1
         Tag             =   "K"
         Top             =   360
         Width           =   1695
      End
      Begin VB.Label t_Z_KNAME_FORM_Z 
         Caption         =   "Key field"
         Height          =   255
         Left            =   240
         TabIndex        =   2
         Top             =   390
         Width           =   1815
      End
   End
End
Attribute VB_Name = "Z_MTAB_A80_Zb_form"
Attribute VB_Creatable = False
Attribute VB_Exposed = False
'-----------------------------------------------------------------
' MTABVB_B.FRM - main form of the master-table module Z_MTAB_A80_Z
' Generated code stands between the marker lines; lines outside
' them are kept when the module is generated again.
'-----------------------------------------------------------------
Option Explicit

'(* _ZDECLARATIONS_MESSAGES.._ *)
Const MSG_RECORD_SAVED = 1
'(* _..ZDECLARATIONS_MESSAGES_ *)
'(* _ZDECLARATIONS_INS_OK.._ *)
Const INS_OK = True
'(* _Zchk_childs_TEST_TEMPLATE.._ *)
    iStatus = 0
    If iStatus <> 0 Then Exit Sub
'(* _..Zchk_childs_TEST_TEMPLATE_ *)
Private Sub Z_KNAME_FORM_Z_Change()
    If bLoading Then Exit Sub
'(* _Zupcase_Z_KNAME_FORM_Z_.._ *)
    Z_KNAME_FORM_Z.Text = UCase$(Z_KNAME_FORM_Z.Text)
'(* _..Zupcase_Z_KNAME_FORM_Z_ *)
End Sub
Private Sub Z_KNAME_FORM_Z_GotFocus()
'(* _Zpre_Z_KNAME_FORM_Z_SELECTED.._ *)
    Z_KNAME_FORM_Z.SelStart = 0
    Z_KNAME_FORM_Z.SelLength = Len(Z_KNAME_FORM_Z.Text)
'(* _..Zpre_Z_KNAME_FORM_Z_SELECTED_ *)
'(* _Zpre_Z_KNAME_FORM_Z_VALIDATE.._ *)
'(* _..Zpre_Z_KNAME_FORM_Z_VALIDATE_ *)
'(* _Zpre_Z_KNAME_FORM_Z_HELP.._ *)
'(* _..Zpre_Z_KNAME_FORM_Z_HELP_ *)
'(* _Zpre_Z_KNAME_FORM_Z_FUNC.._ *)
'(* _..Zpre_Z_KNAME_FORM_Z_FUNC_ *)
End Sub
Private Sub Z_KNAME_FORM_Z_LostFocus()
    Dim iOk As Integer
    iOk = True
'(* _Zpost_Z_KNAME_FORM_Z_TEST_TEMPLATE.._ *)
    If Z_KNAME_FORM_Z.Text = "" Then iOk = False
'(* _..Zpost_Z_KNAME_FORM_Z_TEST_TEMPLATE_ *)
'(* _Zpost_Z_KNAME_FORM_Z_CHECK_DATATYPE*_ *)
'(* _..Zpost_Z_KNAME_FORM_Z_CHECK_DATATYPE%_ *)
'(* _Zpost_Z_KNAME_FORM_Z_VALIDATION*_ *)
'(* _..Zpost_Z_KNAME_FORM_Z_VALIDATION%_ *)
'(* _Zpost_Z_KNAME_FORM_Z_CALC.._ *)
'(* _..Zpost_Z_KNAME_FORM_Z_CALC_ *)
    If Not iOk Then Z_KNAME_FORM_Z.SetFocus
End Sub
