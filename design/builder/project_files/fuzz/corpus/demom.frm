VERSION 5.00
Begin VB.MDIForm DEMOM
End
Const CurrMware = "ODBC"
Const CurrVBversion = "VB5"
Const TbarMode = 2
Const ToolTips = "N"
Const ProjDescr = "Demo"
