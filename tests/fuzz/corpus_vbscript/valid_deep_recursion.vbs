Function R(n)
R = R(n + 1)
End Function
Sub Main
R 1
End Sub
