// Walks the characters from the one shown, ten steps, and stops at the end of the
// font or when the user chooses Tools > Stop macro.
function Main() {
    var doc = Application.ActiveDocument;
    if (doc == null)
        return;
    for (var i = 0; i < 10; ++i) {
        Application.PeekAndPumpMessage();
        try {
            doc.ViewNextCode();
        } catch (e) {
            if (e.number == 2009 || e.number == 3000)
                return;
            throw e;
        }
    }
}
