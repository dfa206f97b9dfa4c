VERSION 4.00
Begin VB.Form f
   Caption = "x"
   Begin Threed.SSFrame frame_opt_pay
      Begin Threed.SSOption opt_pay
         Caption = "a"
         Index = 0
         TabIndex = 3
      End
   End
End
Sub a()
End Sub
