// A square contour in the character shown in the active edit window.
function Main() {
    var doc = Application.ActiveDocument;
    if (doc == null)
        return;
    var em = doc.UnitsPerEm;
    var lo = Math.round(em / 8), hi = em - lo;
    doc.AddPoint(lo, lo, 3);
    doc.AddPoint(lo, hi, 1);
    doc.AddPoint(hi, hi, 1);
    doc.AddPoint(hi, lo, 5);
}
