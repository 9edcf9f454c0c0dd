x = 1 _
_
: : : Rem
[weird name] = 5 : MsgBox [weird name]
