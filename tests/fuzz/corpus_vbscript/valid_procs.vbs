Function Fact(n)
If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)
End Function
Sub Main
Dim a(3, 2)
ReDim b(2)
ReDim Preserve b(4)
b(4) = Fact(6) & Chr(&H82A0)
Select Case b(4)
Case "720あ": MsgBox "ok"
Case Is > 3, 5 To 9
Case Else
End Select
With Nothing
End With
End Sub
