On Error Resume Next
x = 1 / 0
Err.Raise 5
If Err.Number <> 0 Then MsgBox Err.Description
On Error GoTo 0
Do While x < 5 : x = x + 1 : Loop
Do : Loop Until True
While False : Wend
For Each v In Array(1, "a", #2024-01-02#, Null, Empty, &HFF, &O17)
s = s & TypeName(v)
Next
