x = "unterminated
If x Then
For i = 1 To
Sub (
Class A
#1/2/#
&HZZ
