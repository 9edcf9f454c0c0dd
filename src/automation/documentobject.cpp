/*
 * Holds the dispatch table through which scripts drive an open font, together with the checks its
 * handlers share. A call enters at Serve, which first confirms that the document is still
 * attached; the base class then serves the member's row from the table. A row either answers
 * directly from the document or the active outline view, or forwards to one of the object's
 * private methods. The helpers near the top translate between script values and stored ones, for
 * code types and for point flags. Failures leave through RaiseAutomationError, and several
 * functions rely on it not returning.
 */
#include "automation/documentobject.h"

#include "automation/applicationobject.h"
#include "automation/automationerrors.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "framework/activechildtracker.h"
#include "framework/mdichild.h"
#include "framework/pump.h"
#include "shell/childframe.h"
#include "shell/mainframe.h"

namespace {
using P = KvParamInfo;
using T = KvAutoType;
using K = KvMemberKind;
// The true flag marks an output parameter: the handler writes the result back into the call's
// argument slot.
const P kOutI2{T::I2, true};
const P kOutVar{T::Variant, true};
} // namespace

// The default branch has no return value, so it depends on RaiseAutomationError leaving the
// function.
int32_t CodeKindOfAutomationType(int16_t codeType)
{
    switch (codeType) {
    case 0:
        return kCodeTypeShiftJIS;
    case 1:
        return kCodeTypeJIS;
    case 2:
        return kCodeTypeUnicode;
    default:
        RaiseAutomationError(2011);
    }
}

// Start wins over end, and bits above 4 are ignored. An input of 6 (start and end) is stored as an
// on-curve start with the end mark dropped.
uint16_t StoredPointFlags(int16_t flags)
{
    // A start point is forced on-curve whether or not bit 1 was given, so a script that writes 2
    // reads back 3.
    if (flags & 2)
        return kPointContourStart | kPointOnCurve;
    // An end point keeps the caller's choice: 5 is stored as end and on-curve, 4 as an off-curve
    // end.
    if (flags & 4)
        return uint16_t(kPointContourEnd | ((flags & 1) ? kPointOnCurve : 0));
    return (flags & 1) ? kPointOnCurve : 0;
}

// Not an exact inverse of StoredPointFlags: each bit is tested on its own, so a stored point
// carrying all three marks reports 7, a combination the other direction never produces.
int16_t AutomationPointFlags(uint16_t stored)
{
    int16_t flags = 0;
    if (stored & kPointOnCurve)
        flags |= 1;
    if (stored & kPointContourStart)
        flags |= 2;
    if (stored & kPointContourEnd)
        flags |= 4;
    return flags;
}

// Neither the application nor the document is owned. Detach has to be called before the document
// is destroyed, because the raw pointer cannot notice that by itself.
KvDocumentObject::KvDocumentObject(KvApplicationObject& application, CKanvelDoc& doc)
    : m_application(application), m_pDoc(&doc)
{
}

const KvMemberTable& KvDocumentObject::Members() const
{
    return MemberTable();
}

// The pointer is null only after Detach. Reach the document through here rather than through
// m_pDoc, so that a closed document raises instead of being dereferenced.
CKanvelDoc& KvDocumentObject::Doc() const
{
    if (!m_pDoc)
        RaiseAutomationError(kAutoErrDocumentClosed);
    return *m_pDoc;
}

// Asked of the application on each use, not cached. The result can be null, and the callers here
// test for it.
CMainFrame* KvDocumentObject::Frame() const
{
    return m_application.Frame();
}

CKanvelView* KvDocumentObject::EditView() const
{
    // Called only for its check: a closed document raises even when no window is active, instead
    // of looking like the quiet no-window case.
    Doc();
    CMainFrame* frame = Frame();
    // A missing frame or tracker counts as having no active child, so the caller gets null and no
    // error.
    KvMdiChild* child = frame && frame->ActiveChildTracker() ? frame->ActiveChildTracker()->ActiveChild() : nullptr;
    if (!child)
        return nullptr;
    // The cast tells an outline window from the other child kinds. Another kind raises, so a
    // script can distinguish the wrong window from no window.
    auto* outline = dynamic_cast<CChildFrame*>(child);
    if (!outline)
        RaiseAutomationError(2014);
    return outline->GetActiveOutlineView();
}

// There are three outcomes: state 2 raises, an accepted state returns true, and anything else
// returns false so the member quietly does nothing. In state 0, for example, UnSelectAll passes
// zeroToo as false and leaves the selection alone.
bool KvDocumentObject::PassContourGate(bool zeroToo) const
{
    const int32_t state = Doc().GetLastContourState();
    if (state == 2)
        RaiseAutomationError(2003);
    return state == 1 || (zeroToo && state == 0);
}

// Polls the frame's stop request and, when it is set, ends the running call with error 3000. The
// flag is not cleared here.
void KvDocumentObject::CheckStop() const
{
    CMainFrame* frame = Frame();
    if (frame && frame->m_bMacroStopRequest) {
        PeekAndPump();
        RaiseAutomationError(3000);
    }
}

bool KvDocumentObject::IsEudcFont() const
{
    CMainFrame* frame = Frame();
    return frame && frame->IsEudcMode();
}

// Flags the view's current character as modified. Pass repaint as false when making several
// changes in a row, then refresh once at the end.
void KvDocumentObject::MarkChanged(CKanvelView& view, bool repaint) const
{
    view.CurrentChar().m_bModified = 1;
    if (repaint) {
        view.viewport()->update();
        RefreshActiveGridView();
    }
}

// The check belongs here because some rows, such as Application and Print, never touch the
// document and would otherwise still succeed after it closed.
QVariant KvDocumentObject::Serve(const KvMemberInfo& member, KvMemberCall& call)
{
    Doc();   // every member of a closed document's object raises
    return KvAutomationObject::Serve(member, call);
}

namespace {

// A short as the I2 type gives it.
QVariant Short(int value)
{
    // Values outside the 16-bit range wrap: 40000 comes out as -25536.
    return QVariant::fromValue<short>(int16_t(value));
}

} // namespace

// The table is a function-local static, built on the first call and shared by all document
// objects, so handlers receive the object as an argument and must not capture one. Inserting or
// reordering rows shifts the ids of those after them.
const KvMemberTable& KvDocumentObject::MemberTable()
{
    using D = KvDocumentObject;
    using C = KvMemberCall;
    // Fixes the object type for the rows below. Handlers may return nothing, a plain value or a
    // QVariant.
    const auto row = [](const char* name, K kind, T result, std::vector<P> params, auto serve) {
        return KvMemberRow<D>(name, kind, result, std::move(params), serve);
    };
    const auto application = [](D&, C&) { return QVariant::fromValue<KvAutoObjectPtr>(CurrentApplicationObject()); };
    // The side bearings of the character being edited (0 left, 1 right, 2 top, 3
    // bottom); 0 with no edit window.
    const auto bearing = [](D& d, int side) {
        CKanvelView* v = d.EditView();
        if (!v)
            return Short(0);
        int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        d.Doc().GetViewOutlineBounds(v->ViewDataIndex(), xMin, yMin, xMax, yMax);
        const CCharData& c = v->CurrentChar();
        // The sums are done in int and narrowed only by Short. With an advance of 1000, xMin 50
        // and xMax 900, left is 50 and right is 100. m_nVertBottom is added because it counts
        // downwards: yMin -100 with m_nVertBottom 120 gives a bottom of 20.
        const int values[] = {xMin, c.m_nAdvanceWidth - xMax, c.m_nVertTop - yMax, yMin + c.m_nVertBottom};
        return Short(values[side]);
    };
    // A point's value (0 x, 1 y, 2 flags).
    const auto pointValue = [](D& d, C& c, int which) {
        // Preset to 0 and the result of GetPoint is ignored, so a missing index reads as 0, the
        // same as a real point with that value.
        int16_t values[3] = {0, 0, 0};
        d.GetPoint(c.I4(0), values[0], values[1], values[2]);
        return Short(values[which]);
    };
    const auto command = [](int commandId, bool zeroToo, bool gate = true) {
        // Captures by value because the handler lives in the static table long after this helper's
        // parameters are gone. Among the rows below, only Paste accepts state 0 and only
        // NormalizePathDirection turns the gate off.
        return [=](D& d, C&) { d.RunGatedCommand(commandId, zeroToo, gate); };
    };
    // A row a member, in dispatch-id order (scripts rely on the ids).
    static const KvMemberTable table = {
        row("Name", K::ReadOnlyProperty, T::Bstr, {}, [](D& d, C&) {
            const QString& path = d.Doc().GetPathName();
            // Without a slash lastIndexOf gives -1, so mid starts at 0 and the whole string is the
            // name.
            return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        }),
        row("FullName", K::ReadOnlyProperty, T::Bstr, {}, [](D& d, C&) { return d.Doc().GetPathName(); }),
        row("Path", K::ReadOnlyProperty, T::Bstr, {}, [](D& d, C&) {
            const QString& path = d.Doc().GetPathName();
            const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
            // "/fonts/a.ttf" gives "/fonts"; a string with no slash is returned whole.
            return slash < 0 ? path : path.left(slash);
        }),
        row("Application", K::ReadOnlyProperty, T::Dispatch, {}, application),
        row("Parent", K::ReadOnlyProperty, T::Dispatch, {}, application),
        row("Saved", K::ReadOnlyProperty, T::Bool, {}, [](D& d, C&) { return !d.Doc().IsModified(); }),
        row("Width", K::Property, T::I2, {}, [](D& d, C& c) {
            // One handler serves both directions: a put forwards the new value and returns an
            // empty variant, a get falls through to the read below.
            if (c.IsPut()) {
                d.SetWidth(c.I2(0));
                return QVariant();
            }
            CKanvelView* v = d.EditView();
            return Short(v ? v->CurrentChar().m_nAdvanceWidth : 0);
        }),
        row("LeftSideBearing", K::ReadOnlyProperty, T::I2, {}, [bearing](D& d, C&) { return bearing(d, 0); }),
        row("RightSideBearing", K::ReadOnlyProperty, T::I2, {}, [bearing](D& d, C&) { return bearing(d, 1); }),
        row("TopSideBearing", K::ReadOnlyProperty, T::I2, {}, [bearing](D& d, C&) { return bearing(d, 2); }),
        row("BottomSideBearing", K::ReadOnlyProperty, T::I2, {}, [bearing](D& d, C&) { return bearing(d, 3); }),
        row("VerticalCenter", K::Property, T::I2, {}, [](D& d, C& c) {
            if (c.IsPut()) {
                d.SetVerticalCenter(c.I2(0));
                return QVariant();
            }
            CKanvelView* v = d.EditView();
            return Short(v ? v->CurrentChar().m_nVertCenter : 0);
        }),
        row("TotalPoint", K::ReadOnlyProperty, T::I4, {}, [](D& d, C&) {
            CKanvelView* v = d.EditView();
            return v ? int32_t(v->CurrentChar().m_arrPoints.size()) : 0;
        }),
        row("UnitsPerEm", K::ReadOnlyProperty, T::I2, {}, [](D& d, C&) { return Short(d.Doc().m_head.unitsPerEm); }),
        row("Ascent", K::Property, T::I2, {}, [](D& d, C& c) {
            if (c.IsPut()) {
                d.SetAscent(c.I2(0));
                return QVariant();
            }
            // Ascent and Descent are read from the document, not from a character, so they answer
            // without an edit window.
            return Short(d.Doc().m_nAscent);
        }),
        row("Descent", K::Property, T::I2, {}, [](D& d, C& c) {
            if (c.IsPut()) {
                d.SetDescent(c.I2(0));
                return QVariant();
            }
            return Short(d.Doc().m_nDescent);
        }),
        row("SetCode", K::Method, T::None, {P{T::I2}, P{T::I4}, P{T::Bool}},
            [](D& d, C& c) { d.SetCode(c.I2(0), c.I4(1), c.Bool(2), false); }),
        row("ViewNextCode", K::Method, T::None, {}, [](D& d, C&) { d.ViewStep(true); }),
        row("ViewPreviousCode", K::Method, T::None, {}, [](D& d, C&) { d.ViewStep(false); }),
        row("Save", K::Method, T::None, {}, [](D& d, C&) { d.Save(); }),
        row("SaveAs", K::Method, T::None, {P{T::Bstr}}, [](D& d, C& c) { d.SaveAs(c.Str(0)); }),
        row("Close", K::Method, T::None, {P{T::Bool}, P{T::Bstr}}, [](D& d, C& c) { d.Close(c.Bool(0), c.Str(1)); }),
        // Accepted; nothing is printed.
        row("Print", K::Method, T::None, {P{T::I2}, P{T::I2}, P{T::I2}}, [](D&, C&) {}),
        row("Activate", K::Method, T::None, {}, [](D& d, C&) { d.Activate(); }),
        row("AddPoint", K::Method, T::None, {P{T::I2}, P{T::I2}, P{T::I2}},
            [](D& d, C& c) { d.AddPoint(c.I2(0), c.I2(1), c.I2(2)); }),
        // The outputs keep what they held when there is no such point.
        row("GetPoint", K::Method, T::None, {P{T::I4}, kOutI2, kOutI2, kOutI2}, [](D& d, C& c) {
            int16_t x = 0, y = 0, flags = 0;
            if (d.GetPoint(c.I4(0), x, y, flags)) {
                // Slot 0 holds the index passed in, so the outputs start at slot 1.
                c.args[1] = Short(x);
                c.args[2] = Short(y);
                c.args[3] = Short(flags);
            }
        }),
        row("MovePoint", K::Method, T::None, {P{T::I4}, P{T::I2}, P{T::I2}},
            [](D& d, C& c) { d.MovePoint(c.I4(0), c.I2(1), c.I2(2)); }),
        row("MoveSelectedPoint", K::Method, T::None, {P{T::I2}, P{T::I2}},
            [](D& d, C& c) { d.MoveSelectedPoint(c.I2(0), c.I2(1)); }),
        row("SelectAll", K::Method, T::None, {}, command(kvcmd::kEditSelectAll, false)),
        row("Select", K::Method, T::None, {P{T::I4}, P{T::I4}}, [](D& d, C& c) { d.Select(c.I4(0), c.I4(1)); }),
        row("UnSelectAll", K::Method, T::None, {}, [](D& d, C&) {
            CKanvelView* v = d.EditView();
            // The view is tested first, so with no edit window the gate is not consulted and an
            // open contour does not raise.
            if (v && d.PassContourGate(false)) {
                v->ClearPointSelection();
                // Selection is not a change to the character, so this repaints directly instead of
                // calling MarkChanged, which would set the modified flag.
                v->viewport()->update();
                RefreshActiveGridView();
            }
        }),
        row("SetLeftRightSideBearing", K::Method, T::None, {P{T::I2}, P{T::I2}, P{T::Bool}},
            [](D& d, C& c) { d.SetLeftRightSideBearing(c.I2(0), c.I2(1), c.Bool(2)); }),
        row("SetTopBottomSideBearing", K::Method, T::None, {P{T::I2}, P{T::I2}},
            [](D& d, C& c) { d.SetTopBottomSideBearing(c.I2(0), c.I2(1)); }),
        row("Cut", K::Method, T::None, {}, command(kvcmd::kEditCut, false)),
        row("Copy", K::Method, T::None, {}, command(kvcmd::kEditCopy, false)),
        row("Paste", K::Method, T::None, {}, command(kvcmd::kEditPaste, true)),
        row("Delete", K::Method, T::None, {}, command(kvcmd::kEditDelete, false)),
        row("Reverse", K::Method, T::None, {}, command(kvcmd::kEditReverse, false)),
        row("ImportBMPFile", K::Method, T::None, {P{T::Bstr}}, [](D& d, C& c) { d.ImportBmp(c.Str(0)); }),
        row("ImportCSVFile", K::Method, T::None, {P{T::Bstr}}, [](D& d, C& c) { d.ImportCsv(c.Str(0)); }),
        row("ExportCSVFile", K::Method, T::None, {P{T::Bstr}, P{T::Bool}},
            [](D& d, C& c) { d.ExportCsv(c.Str(0), c.Bool(1)); }),
        row("DoFilter", K::Method, T::None, {P{T::Bstr}}, [](D& d, C& c) { d.DoFilter(c.Str(0)); }),
        row("IsRegisteredCode", K::Method, T::Bool, {P{T::I2}, P{T::I4}, P{T::Bool}},
            [](D& d, C& c) { return d.IsRegisteredCode(c.I2(0), c.I4(1), c.Bool(2)); }),
        row("GetNoRegisteredEUDCCode", K::Method, T::I4, {}, [](D& d, C&) { return d.GetNoRegisteredEUDCCode(); }),
        row("SetCode2", K::Method, T::None, {P{T::I2}, P{T::I4}, P{T::Bool}, P{T::Bool}},
            [](D& d, C& c) { d.SetCode(c.I2(0), c.I4(1), c.Bool(2), c.Bool(3)); }),
        row("CloseAskSave", K::Method, T::I4, {}, [](D& d, C&) { return d.CloseAskSave(); }),
        row("DeleteOverlapOutline", K::Method, T::None, {}, [](D& d, C&) { d.DeleteOverlapOutline(); }),
        row("GetCode", K::Method, T::I4, {P{T::I2}, kOutVar}, [](D& d, C& c) { return d.GetCode(c.I2(0), &c.args[1]); }),
        // The outputs are always written, 0 when there is no such point.
        row("GetPoint2", K::Method, T::None, {P{T::I4}, kOutVar, kOutVar, kOutVar}, [](D& d, C& c) {
            int16_t x = 0, y = 0, flags = 0;
            d.GetPoint(c.I4(0), x, y, flags);
            c.args[1] = Short(x);
            c.args[2] = Short(y);
            c.args[3] = Short(flags);
        }),
        row("PasteFont", K::Method, T::None, {P{T::Bstr}, P{T::I2}, P{T::I4}},
            [](D& d, C& c) { d.PasteFont(c.Str(0), c.I2(1), c.I4(2)); }),
        row("NormalizePathDirection", K::Method, T::None, {}, command(kvcmd::kEditFixDirection, false, false)),
        row("ImportEnhMetaFile", K::Method, T::None, {P{T::Bstr}, P{T::I2}},
            [](D& d, C& c) { d.ImportEnhMetaFile(c.Str(0), c.I2(1)); }),
        row("Scaling", K::Method, T::None, {P{T::I2}, P{T::I2}, P{T::I2}, P{T::I2}},
            [](D& d, C& c) { d.Scaling(c.I2(0), c.I2(1), c.I2(2), c.I2(3)); }),
        row("MoveSelectedPointToCenter", K::Method, T::None, {P{T::Bool}, P{T::Bool}},
            [](D& d, C& c) { d.MoveSelectedPointToCenter(c.Bool(0), c.Bool(1)); }),
        row("DeleteNoise", K::Method, T::None, {P{T::I4}}, [](D& d, C& c) { d.DeleteNoise(c.I4(0)); }),
        row("GetPointX", K::Method, T::I2, {P{T::I4}}, [pointValue](D& d, C& c) { return pointValue(d, c, 0); }),
        row("GetPointY", K::Method, T::I2, {P{T::I4}}, [pointValue](D& d, C& c) { return pointValue(d, c, 1); }),
        row("GetPointFlags", K::Method, T::I2, {P{T::I4}}, [pointValue](D& d, C& c) { return pointValue(d, c, 2); }),
        row("GetCode2", K::Method, T::I4, {P{T::I2}}, [](D& d, C& c) { return d.GetCode(c.I2(0), nullptr); }),
        row("IsVertical", K::Method, T::Bool, {}, [](D& d, C&) {
            // Returns early so that GetCode is not asked without an edit window; a window of
            // another kind has already raised 2014 by then.
            if (!d.EditView())
                return false;
            QVariant vertical;
            // Called for its second output only; the code itself is discarded. Type 2 is Unicode,
            // and a variant left unset converts to false.
            d.GetCode(2, &vertical);
            return vertical.toBool();
        }),
        row("SetUnicodeIVS", K::Method, T::None, {P{T::I4}, P{T::I4}, P{T::Bool}},
            [](D& d, C& c) { d.SetUnicodeIVS(c.I4(0), c.I4(1), c.Bool(2)); }),
    };
    return table;
}
