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
const P kOutI2{T::I2, true};
const P kOutVar{T::Variant, true};
} // namespace

const KvMemberTable& KvDocumentObject::MemberTable()
{
    static const KvMemberTable table = {
        {"Name", K::ReadOnlyProperty, T::Bstr, {}},
        {"FullName", K::ReadOnlyProperty, T::Bstr, {}},
        {"Path", K::ReadOnlyProperty, T::Bstr, {}},
        {"Application", K::ReadOnlyProperty, T::Dispatch, {}},
        {"Parent", K::ReadOnlyProperty, T::Dispatch, {}},
        {"Saved", K::ReadOnlyProperty, T::Bool, {}},
        {"Width", K::Property, T::I2, {}},
        {"LeftSideBearing", K::ReadOnlyProperty, T::I2, {}},
        {"RightSideBearing", K::ReadOnlyProperty, T::I2, {}},
        {"TopSideBearing", K::ReadOnlyProperty, T::I2, {}},
        {"BottomSideBearing", K::ReadOnlyProperty, T::I2, {}},
        {"VerticalCenter", K::Property, T::I2, {}},
        {"TotalPoint", K::ReadOnlyProperty, T::I4, {}},
        {"UnitsPerEm", K::ReadOnlyProperty, T::I2, {}},
        {"Ascent", K::Property, T::I2, {}},
        {"Descent", K::Property, T::I2, {}},
        {"SetCode", K::Method, T::None, {P{T::I2}, P{T::I4}, P{T::Bool}}},
        {"ViewNextCode", K::Method, T::None, {}},
        {"ViewPreviousCode", K::Method, T::None, {}},
        {"Save", K::Method, T::None, {}},
        {"SaveAs", K::Method, T::None, {P{T::Bstr}}},
        {"Close", K::Method, T::None, {P{T::Bool}, P{T::Bstr}}},
        {"Print", K::Method, T::None, {P{T::I2}, P{T::I2}, P{T::I2}}},
        {"Activate", K::Method, T::None, {}},
        {"AddPoint", K::Method, T::None, {P{T::I2}, P{T::I2}, P{T::I2}}},
        {"GetPoint", K::Method, T::None, {P{T::I4}, kOutI2, kOutI2, kOutI2}},
        {"MovePoint", K::Method, T::None, {P{T::I4}, P{T::I2}, P{T::I2}}},
        {"MoveSelectedPoint", K::Method, T::None, {P{T::I2}, P{T::I2}}},
        {"SelectAll", K::Method, T::None, {}},
        {"Select", K::Method, T::None, {P{T::I4}, P{T::I4}}},
        {"UnSelectAll", K::Method, T::None, {}},
        {"SetLeftRightSideBearing", K::Method, T::None, {P{T::I2}, P{T::I2}, P{T::Bool}}},
        {"SetTopBottomSideBearing", K::Method, T::None, {P{T::I2}, P{T::I2}}},
        {"Cut", K::Method, T::None, {}},
        {"Copy", K::Method, T::None, {}},
        {"Paste", K::Method, T::None, {}},
        {"Delete", K::Method, T::None, {}},
        {"Reverse", K::Method, T::None, {}},
        {"ImportBMPFile", K::Method, T::None, {P{T::Bstr}}},
        {"ImportCSVFile", K::Method, T::None, {P{T::Bstr}}},
        {"ExportCSVFile", K::Method, T::None, {P{T::Bstr}, P{T::Bool}}},
        {"DoFilter", K::Method, T::None, {P{T::Bstr}}},
        {"IsRegisteredCode", K::Method, T::Bool, {P{T::I2}, P{T::I4}, P{T::Bool}}},
        {"GetNoRegisteredEUDCCode", K::Method, T::I4, {}},
        {"SetCode2", K::Method, T::None, {P{T::I2}, P{T::I4}, P{T::Bool}, P{T::Bool}}},
        {"CloseAskSave", K::Method, T::I4, {}},
        {"DeleteOverlapOutline", K::Method, T::None, {}},
        {"GetCode", K::Method, T::I4, {P{T::I2}, kOutVar}},
        {"GetPoint2", K::Method, T::None, {P{T::I4}, kOutVar, kOutVar, kOutVar}},
        {"PasteFont", K::Method, T::None, {P{T::Bstr}, P{T::I2}, P{T::I4}}},
        {"NormalizePathDirection", K::Method, T::None, {}},
        {"ImportEnhMetaFile", K::Method, T::None, {P{T::Bstr}, P{T::I2}}},
        {"Scaling", K::Method, T::None, {P{T::I2}, P{T::I2}, P{T::I2}, P{T::I2}}},
        {"MoveSelectedPointToCenter", K::Method, T::None, {P{T::Bool}, P{T::Bool}}},
        {"DeleteNoise", K::Method, T::None, {P{T::I4}}},
        {"GetPointX", K::Method, T::I2, {P{T::I4}}},
        {"GetPointY", K::Method, T::I2, {P{T::I4}}},
        {"GetPointFlags", K::Method, T::I2, {P{T::I4}}},
        {"GetCode2", K::Method, T::I4, {P{T::I2}}},
        {"IsVertical", K::Method, T::Bool, {}},
        {"SetUnicodeIVS", K::Method, T::None, {P{T::I4}, P{T::I4}, P{T::Bool}}},
    };
    return table;
}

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

uint16_t StoredPointFlags(int16_t flags)
{
    if (flags & 2)
        return kPointContourStart | kPointOnCurve;
    if (flags & 4)
        return uint16_t(kPointContourEnd | ((flags & 1) ? kPointOnCurve : 0));
    return (flags & 1) ? kPointOnCurve : 0;
}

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

KvDocumentObject::KvDocumentObject(KvApplicationObject& application, CKanvelDoc& doc)
    : m_application(application), m_pDoc(&doc)
{
}

const KvMemberTable& KvDocumentObject::Members() const
{
    return MemberTable();
}

CKanvelDoc& KvDocumentObject::Doc() const
{
    if (!m_pDoc)
        RaiseAutomationError(kAutoErrDocumentClosed);
    return *m_pDoc;
}

CMainFrame* KvDocumentObject::Frame() const
{
    return m_application.Frame();
}

CKanvelView* KvDocumentObject::EditView() const
{
    Doc();
    CMainFrame* frame = Frame();
    KvMdiChild* child = frame && frame->ActiveChildTracker() ? frame->ActiveChildTracker()->ActiveChild() : nullptr;
    if (!child)
        return nullptr;
    auto* outline = dynamic_cast<CChildFrame*>(child);
    if (!outline)
        RaiseAutomationError(2014);
    return outline->GetActiveOutlineView();
}

bool KvDocumentObject::PassContourGate(bool zeroToo) const
{
    const int32_t state = Doc().GetLastContourState();
    if (state == 2)
        RaiseAutomationError(2003);
    return state == 1 || (zeroToo && state == 0);
}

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

void KvDocumentObject::MarkChanged(CKanvelView& view, bool repaint) const
{
    view.CurrentChar().m_bModified = 1;
    if (repaint) {
        view.viewport()->update();
        RefreshActiveGridView();
    }
}

QVariant KvDocumentObject::Dispatch(int dispId, KvInvokeKind kind, std::vector<QVariant>& args)
{
    const bool put = kind == KvInvokeKind::Put;
    CKanvelDoc& doc = Doc();
    auto str = [&](size_t i) { return args[i].toString(); };
    auto i2 = [&](size_t i) { return int16_t(args[i].value<short>()); };
    auto i4 = [&](size_t i) { return int32_t(args[i].toInt()); };
    auto b = [&](size_t i) { return args[i].toBool(); };
    auto view = [this] { return EditView(); };
    switch (dispId) {
    case 1: {   // Name
        const QString& path = doc.GetPathName();
        return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    }
    case 2:
        return doc.GetPathName();
    case 3: {
        const QString& path = doc.GetPathName();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        return slash < 0 ? path : path.left(slash);
    }
    case 4:
    case 5: {
        std::shared_ptr<KvApplicationObject> application = CurrentApplicationObject();
        return QVariant::fromValue<KvAutoObjectPtr>(application);
    }
    case 6:
        return !doc.IsModified();
    case 7:   // Width
        if (put) {
            SetWidth(i2(0));
            return {};
        }
        if (CKanvelView* v = view())
            return QVariant::fromValue<short>(v->CurrentChar().m_nAdvanceWidth);
        return QVariant::fromValue<short>(0);
    case 8:
    case 9:
    case 10:
    case 11: {
        CKanvelView* v = view();
        if (!v)
            return QVariant::fromValue<short>(0);
        int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        doc.GetViewOutlineBounds(v->ViewDataIndex(), xMin, yMin, xMax, yMax);
        const CCharData& c = v->CurrentChar();
        const int values[] = {xMin, c.m_nAdvanceWidth - xMax, c.m_nVertTop - yMax, yMin + c.m_nVertBottom};
        return QVariant::fromValue<short>(int16_t(values[dispId - 8]));
    }
    case 12:
        if (put) {
            SetVerticalCenter(i2(0));
            return {};
        }
        if (CKanvelView* v = view())
            return QVariant::fromValue<short>(v->CurrentChar().m_nVertCenter);
        return QVariant::fromValue<short>(0);
    case 13:
        if (CKanvelView* v = view())
            return int32_t(v->CurrentChar().m_arrPoints.size());
        return 0;
    case 14:
        return QVariant::fromValue<short>(int16_t(doc.m_head.unitsPerEm));
    case 15:
        if (put) {
            SetAscent(i2(0));
            return {};
        }
        return QVariant::fromValue<short>(doc.m_nAscent);
    case 16:
        if (put) {
            SetDescent(i2(0));
            return {};
        }
        return QVariant::fromValue<short>(doc.m_nDescent);
    case 17:
        SetCode(i2(0), i4(1), b(2), false);
        return {};
    case 18:
    case 19:
        ViewStep(dispId == 18);
        return {};
    case 20:
        Save();
        return {};
    case 21:
        SaveAs(str(0));
        return {};
    case 22:
        Close(b(0), str(1));
        return {};
    case 23:   // Print: accepted, nothing happens
        return {};
    case 24:
        Activate();
        return {};
    case 25:
        AddPoint(i2(0), i2(1), i2(2));
        return {};
    case 26: {
        int16_t x = 0, y = 0, flags = 0;
        if (GetPoint(i4(0), x, y, flags)) {
            args[1] = QVariant::fromValue<short>(x);
            args[2] = QVariant::fromValue<short>(y);
            args[3] = QVariant::fromValue<short>(flags);
        }
        return {};
    }
    case 27:
        MovePoint(i4(0), i2(1), i2(2));
        return {};
    case 28:
        MoveSelectedPoint(i2(0), i2(1));
        return {};
    case 29:
        RunGatedCommand(kvcmd::kEditSelectAll, false);
        return {};
    case 30:
        Select(i4(0), i4(1));
        return {};
    case 31: {
        CKanvelView* v = view();
        if (v && PassContourGate(false)) {
            v->ClearPointSelection();
            v->viewport()->update();
            RefreshActiveGridView();
        }
        return {};
    }
    case 32:
        SetLeftRightSideBearing(i2(0), i2(1), b(2));
        return {};
    case 33:
        SetTopBottomSideBearing(i2(0), i2(1));
        return {};
    case 34:
        RunGatedCommand(kvcmd::kEditCut, false);
        return {};
    case 35:
        RunGatedCommand(kvcmd::kEditCopy, false);
        return {};
    case 36:
        RunGatedCommand(kvcmd::kEditPaste, true);
        return {};
    case 37:
        RunGatedCommand(kvcmd::kEditDelete, false);
        return {};
    case 38:
        RunGatedCommand(kvcmd::kEditReverse, false);
        return {};
    case 39:
        ImportBmp(str(0));
        return {};
    case 40:
        ImportCsv(str(0));
        return {};
    case 41:
        ExportCsv(str(0), b(1));
        return {};
    case 42:
        DoFilter(str(0));
        return {};
    case 43:
        return IsRegisteredCode(i2(0), i4(1), b(2));
    case 44:
        return GetNoRegisteredEUDCCode();
    case 45:
        SetCode(i2(0), i4(1), b(2), b(3));
        return {};
    case 46:
        return CloseAskSave();
    case 47:
        RunGatedCommand(kvcmd::kEditRemoveOverlap, false);
        return {};
    case 48:
        return GetCode(i2(0), &args[1]);
    case 49: {
        int16_t x = 0, y = 0, flags = 0;
        GetPoint(i4(0), x, y, flags);
        args[1] = QVariant::fromValue<short>(x);
        args[2] = QVariant::fromValue<short>(y);
        args[3] = QVariant::fromValue<short>(flags);
        return {};
    }
    case 50:
        PasteFont(str(0), i2(1), i4(2));
        return {};
    case 51:
        RunGatedCommand(kvcmd::kEditFixDirection, false, false);
        return {};
    case 52:
        ImportEnhMetaFile(str(0), i2(1));
        return {};
    case 53:
        Scaling(i2(0), i2(1), i2(2), i2(3));
        return {};
    case 54:
        MoveSelectedPointToCenter(b(0), b(1));
        return {};
    case 55:
        DeleteNoise(i4(0));
        return {};
    case 56:
    case 57:
    case 58: {
        int16_t values[3] = {0, 0, 0};
        GetPoint(i4(0), values[0], values[1], values[2]);
        return QVariant::fromValue<short>(values[dispId - 56]);
    }
    case 59:
        return GetCode(i2(0), nullptr);
    case 60: {
        if (!view())
            return false;
        QVariant vertical;
        GetCode(2, &vertical);
        return vertical.toBool();
    }
    case 61:
        SetUnicodeIVS(i4(0), i4(1), b(2));
        return {};
    default:
        break;
    }
    throw KvAutomationError(kAutoErrNoMember, QStringLiteral("オブジェクトでサポートされていないプロパティまたはメソッドです。"));
}
