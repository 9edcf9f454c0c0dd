Sub Main
Do
s = s & s & "x"
Loop
End Sub
