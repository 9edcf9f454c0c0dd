Option Explicit
Dim total, i
Sub Main
  For i = 1 To 10
    total = total + i
  Next
  MsgBox "çáåv " & total
End Sub
