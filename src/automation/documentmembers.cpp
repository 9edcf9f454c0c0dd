// The document object's members for metrics, codes, navigation and files.

#include "automation/applicationobject.h"
#include "automation/automationerrors.h"
#include "automation/documentobject.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "framework/pump.h"
#include "platform/host.h"
#include "shell/charopen.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/outlinewindows.h"

#include <QMdiSubWindow>

namespace {

inline constexpr int kMaxAdvance = 30000;

// Every edit of the document counts as saved (or given up): the view states, the
// glyph store, the font information and the embedded bitmaps.
void ClearDocumentModified(CKanvelDoc& doc)
{
    for (CViewData& view : doc.m_arrViewData)
        view.m_charData.m_bModified = 0;
    for (CCharTblData& record : doc.m_arrCharTbl)
        record.m_bModified = 0;
    doc.m_bFontInfoModified = 0;
    for (CEmbeddedBitmapCharData& record : doc.m_arrEmbeddedBitmaps) {
        for (CEmbeddedBitmapData& data : record.m_arrStrikes)
            data.m_bModified = 0;
    }
}

// A save writes complete contours only, and the document refuses one that would drop
// a contour still open. A macro's save gets that refusal as the error the object gives
// for an open contour, which the macro may handle, instead of a message box that stops
// it; the document stays modified.
void RefuseOpenContours(const CKanvelDoc& doc)
{
    if (!doc.UnclosedOutlineRefusal().isEmpty())
        RaiseAutomationError(2003);
}

CChildFrame* FirstFrameOf(CMainFrame* frame, const CKanvelDoc& doc)
{
    if (!frame)
        return nullptr;
    for (QMdiSubWindow* sub : frame->MdiClient()->subWindowList()) {
        auto* child = qobject_cast<CChildFrame*>(sub->widget());
        if (child && &child->FontDocument().Doc() == &doc)
            return child;
    }
    return nullptr;
}

// File > Close of the document, within the member's call: when it returns the
// document is gone and its object raises on every later call, so a macro goes on with
// no document rather than with one it asked to close. A document still modified is
// asked about (the members clear the marks of what they give up first). Its windows
// go first, then the document, as the program's end closes them.
void CloseDocumentNow(CMainFrame* frame, CKanvelDoc* doc)
{
    if (!frame || frame->m_pOutlineDoc != doc)
        return;
    CChildFrame* child = FirstFrameOf(frame, *doc);
    if (!child)
        return;
    KvFontDocument& document = child->FontDocument();
    if (!document.SaveModified() || !document.Template())
        return;
    CloseFontDocument(document);
}

} // namespace

void KvDocumentObject::SetAscent(int16_t value)
{
    CKanvelDoc& doc = Doc();
    if (!doc.IsMadeByProgram())
        RaiseAutomationError(2013);
    const int em = doc.m_head.unitsPerEm;
    if (value < em / 2 || value > em)
        RaiseAutomationError(2010);
    doc.m_nAscent = value;
    doc.m_os2.usWinAscent = uint16_t(value);
    doc.m_os2.sTypoAscender = value;
    doc.m_hhea.ascender = value;
    doc.m_bFontInfoModified = 1;
    if (CKanvelView* v = EditView())
        v->viewport()->update();
}

void KvDocumentObject::SetDescent(int16_t value)
{
    CKanvelDoc& doc = Doc();
    if (!doc.IsMadeByProgram())
        RaiseAutomationError(2013);
    const int em = doc.m_head.unitsPerEm;
    if (value < 0 || value > em / 2)
        RaiseAutomationError(2010);
    doc.m_nDescent = value;
    doc.m_os2.usWinDescent = uint16_t(value);
    doc.m_os2.sTypoDescender = int16_t(-value);
    doc.m_hhea.descender = int16_t(-value);
    doc.m_bFontInfoModified = 1;
    if (CKanvelView* v = EditView())
        v->viewport()->update();
}

void KvDocumentObject::SetWidth(int16_t value)
{
    CKanvelView* v = EditView();
    if (!v)
        return;
    CCharData& c = v->CurrentChar();
    if (IsEudcFont() || c.m_bWidthLock)
        RaiseAutomationError(2005);
    if (uint16_t(value) > kMaxAdvance)   // read unsigned: negative values are refused too
        RaiseAutomationError(2010);
    c.m_nAdvanceWidth = value;
    Doc().SetAdvanceWidth(c.m_nGlyphIndex, uint16_t(value));
    if (!c.m_bVertCenterLock && Doc().m_prefs.bVertCenterIsHalfWidth)
        c.m_nVertCenter = int16_t(value / 2);
    MarkChanged(*v);
}

void KvDocumentObject::SetVerticalCenter(int16_t value)
{
    CKanvelView* v = EditView();
    if (!v)
        return;
    CCharData& c = v->CurrentChar();
    if (IsEudcFont() || c.m_bWidthLock || c.m_bVertCenterLock)
        RaiseAutomationError(2005);
    if (value < 1)
        return;
    const bool halfWidth = Doc().m_prefs.bVertCenterIsHalfWidth != 0;
    // The width that follows the centre keeps the width setter's limit.
    if (halfWidth && 2 * int(value) > kMaxAdvance)
        RaiseAutomationError(2010);
    if (halfWidth) {
        c.m_nAdvanceWidth = int16_t(2 * value);
        Doc().SetAdvanceWidth(c.m_nGlyphIndex, uint16_t(2 * value));
    }
    c.m_nVertCenter = value;
    MarkChanged(*v);
}

void KvDocumentObject::SetLeftRightSideBearing(int16_t left, int16_t right, bool moveCenter)
{
    CKanvelView* v = EditView();
    if (!v)
        return;
    CCharData& c = v->CurrentChar();
    if (IsEudcFont() || c.m_bWidthLock)
        RaiseAutomationError(2005);
    if (c.m_arrPoints.empty())
        RaiseAutomationError(2007);
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    Doc().GetViewOutlineBounds(v->ViewDataIndex(), xMin, yMin, xMax, yMax);
    // Worked out wide: a width or a coordinate that would wrap is refused.
    const int width = int(xMax) - xMin + left + right;
    const int shift = int(left) - xMin;
    if (width < 0 || width > kMaxAdvance)
        RaiseAutomationError(2010);
    for (const CGlyphPoint& p : c.m_arrPoints) {
        const int x = p.x + shift;
        if (x < INT16_MIN || x > INT16_MAX)
            RaiseAutomationError(2010);
    }
    const bool ownCentre = !c.m_bVertCenterLock;
    int centre = c.m_nVertCenter;
    if (ownCentre) {
        if (Doc().m_prefs.bVertCenterIsHalfWidth)
            centre = width / 2;
        else if (moveCenter)
            centre += shift;
        if (centre < INT16_MIN || centre > INT16_MAX)
            RaiseAutomationError(2010);
    }
    c.m_nAdvanceWidth = int16_t(width);
    Doc().SetAdvanceWidth(c.m_nGlyphIndex, uint16_t(width));
    c.m_nVertCenter = int16_t(centre);
    if (shift != 0) {
        for (CGlyphPoint& p : c.m_arrPoints)
            p.x = int16_t(p.x + shift);
    }
    MarkChanged(*v);
}

void KvDocumentObject::SetTopBottomSideBearing(int16_t top, int16_t bottom)
{
    CKanvelView* v = EditView();
    if (!v)
        return;
    CCharData& c = v->CurrentChar();
    if (IsEudcFont() || c.m_bVertMetricsLock)
        RaiseAutomationError(2005);
    if (c.m_arrPoints.empty())
        RaiseAutomationError(2007);
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    CKanvelDoc& doc = Doc();
    doc.GetViewOutlineBounds(v->ViewDataIndex(), xMin, yMin, xMax, yMax);
    const int height = int(yMax) - yMin + top + bottom;
    if (height < 0 || height > UINT16_MAX)
        RaiseAutomationError(2010);
    // Refused, not wrapped: a top or bottom line outside the character's range.
    const int topLine = int(yMax) + top;
    const int bottomDepth = int(bottom) - yMin;
    if (topLine < INT16_MIN || topLine > INT16_MAX || bottomDepth < INT16_MIN || bottomDepth > INT16_MAX)
        RaiseAutomationError(2010);
    const uint16_t glyph = doc.FindGlyphIndex(uint32_t(c.m_nCode), uint32_t(c.m_nVariationSelector), c.m_nCodeType, true);
    doc.SetTopSideBearing(glyph, top);
    doc.SetAdvanceHeight(glyph, uint16_t(height));
    // The top line stands the top side bearing above the outline's top, the bottom
    // line the advance height below the top line: the bearings read back as given.
    doc.SetViewVerticalSideBearings(v->ViewDataIndex(), uint32_t(c.m_nCode), uint32_t(c.m_nVariationSelector),
                                    c.m_nCodeType, c.m_bVertical != 0, yMax);
    MarkChanged(*v);
}

int32_t KvDocumentObject::GetCode(int16_t codeType, QVariant* vertical)
{
    CKanvelView* v = EditView();
    if (!v)
        return 0;
    const int32_t kind = CodeKindOfAutomationType(codeType);
    CKanvelDoc& doc = Doc();
    const CCharData& c = v->CurrentChar();
    const uint32_t code = uint32_t(c.m_nCode);
    uint32_t result = 0;
    if (kind == kCodeTypeShiftJIS)
        result = doc.CodeToShiftJIS(code, c.m_nCodeType, doc.m_nFontKind);
    else if (kind == kCodeTypeJIS)
        result = doc.CodeToJIS(code, c.m_nCodeType, doc.m_nFontKind);
    else
        result = doc.CodeToUnicode(code, c.m_nCodeType, doc.m_nFontKind);
    if (vertical)
        *vertical = QVariant(c.m_bVertical != 0);
    return int32_t(result);
}

bool KvDocumentObject::IsRegisteredCode(int16_t codeType, int32_t code, bool vertical)
{
    CKanvelDoc& doc = Doc();
    const int32_t kind = CodeKindOfAutomationType(codeType);
    if (!doc.HasGlyphForCode(uint32_t(code), 0, kind))
        return false;
    if (vertical) {
        const uint16_t glyph = doc.FindGlyphIndex(uint32_t(code), 0, kind, false);
        if (!doc.HasVerticalGlyph(glyph))
            return false;
        if (!doc.m_prefs.EditVert && !doc.HasVerticalForm(uint32_t(code), kind, doc.m_nFontKind))
            return false;
    }
    return doc.HasOutlineForCode(uint32_t(code), 0, kind, vertical);
}

int32_t KvDocumentObject::GetNoRegisteredEUDCCode()
{
    CKanvelDoc& doc = Doc();
    if (!IsEudcFont())
        RaiseAutomationError(2012);
    for (uint32_t code = 0xF040; code <= 0xF9FC; ++code) {
        if (doc.HasGlyphForCode(code, 0, kCodeTypeShiftJIS) && !doc.HasOutlineForCode(code, 0, kCodeTypeShiftJIS, false))
            return int32_t(code);
    }
    return 0;
}

void KvDocumentObject::SetCode(int16_t codeType, int32_t code, bool vertical, bool newWindow)
{
    CKanvelView* v = EditView();
    if (!v)
        return;
    CheckStop();
    int32_t kind = 0;
    try {
        kind = CodeKindOfAutomationType(codeType);
    } catch (const KvAutomationError&) {
        PeekAndPump();
        throw;
    }
    CKanvelDoc& doc = Doc();
    bool valid = doc.HasGlyphForCode(uint32_t(code), 0, kind);
    if (valid && vertical) {
        const uint16_t glyph = doc.FindGlyphIndex(uint32_t(code), 0, kind, false);
        valid = doc.HasVerticalGlyph(glyph)
                && (doc.m_prefs.EditVert || doc.HasVerticalForm(uint32_t(code), kind, doc.m_nFontKind));
    }
    if (!valid) {
        PeekAndPump();
        RaiseAutomationError(2006);
    }
    doc.CommitAndRefreshGridView();
    CChildFrame* active = ActiveOutlineFrame();
    if (active) {
        KvCharRequest request;
        request.code = code;
        request.variationSelector = 0;
        request.codeKind = kind;
        request.vertical = vertical;
        OpenCharInEditor(active->FontDocument(), newWindow, request, active);
    }
    PeekAndPump();
}

void KvDocumentObject::SetUnicodeIVS(int32_t base, int32_t selector, bool newWindow)
{
    CKanvelView* v = EditView();
    if (!v)
        return;
    CheckStop();
    CKanvelDoc& doc = Doc();
    if (!doc.HasGlyphForCode(uint32_t(base), uint32_t(selector), kCodeTypeUnicode)) {
        PeekAndPump();
        RaiseAutomationError(2006);
    }
    doc.CommitAndRefreshGridView();
    if (CChildFrame* active = ActiveOutlineFrame()) {
        KvCharRequest request;
        request.code = base;
        request.variationSelector = selector;
        request.codeKind = kCodeTypeUnicode;
        OpenCharInEditor(active->FontDocument(), newWindow, request, active);
    }
    PeekAndPump();
}

void KvDocumentObject::ViewStep(bool forward)
{
    CKanvelView* v = EditView();
    if (!v)
        return;
    CheckStop();
    Doc().CommitAndRefreshGridView();
    // The window's step without its message: at the end the macro gets 2009, which it
    // may handle, instead of a box that stops the run.
    CChildFrame* active = ActiveOutlineFrame();
    const bool moved = active && active->StepCharSilently(forward) == CChildFrame::StepResult::Moved;
    PeekAndPump();
    if (!moved)
        RaiseAutomationError(2009);
}

void KvDocumentObject::Save()
{
    if (!EditView())
        return;
    CKanvelDoc& doc = Doc();
    if (!doc.IsMadeByProgram())
        RaiseAutomationError(2013);
    if (doc.m_bInstalledFont || doc.m_bProtectedLocation)
        RaiseAutomationError(2020);
    RefuseOpenContours(doc);
    // The save has said why in its own message; the macro must not go on as if saved.
    if (!doc.OnFileSave())
        RaiseAutomationError(kAutoErrSaveFailed);
}

void KvDocumentObject::SaveAs(const QString& path)
{
    if (!EditView())
        return;
    CKanvelDoc& doc = Doc();
    // A gaiji font keeps its linked file: saving it elsewhere is refused, not ignored.
    if (IsEudcFont())
        RaiseAutomationError(kAutoErrEudcSaveAs);
    if (!doc.IsMadeByProgram())
        RaiseAutomationError(2013);
    RefuseOpenContours(doc);
    if (!doc.DoSave(path, true))
        RaiseAutomationError(kAutoErrSaveFailed);   // said in the save's own message; the marks stay
    if (CMainFrame* frame = Frame(); frame && frame->IsCharTableWndOpen())
        QMetaObject::invokeMethod(frame, [frame] { frame->CloseCharTableWnd(); }, Qt::QueuedConnection);
    doc.m_bInstalledFont = 0;
    doc.m_bProtectedLocation = 0;
}

void KvDocumentObject::Close(bool save, const QString& path)
{
    if (!EditView())
        return;
    CKanvelDoc& doc = Doc();
    if (!save) {
        ClearDocumentModified(doc);
    } else if (doc.IsModified() && doc.IsMadeByProgram()) {
        if (!path.isEmpty()) {
            SaveAs(path);
        } else {
            RefuseOpenContours(doc);
            // A save that failed keeps the font open with its edits.
            if (!doc.OnFileSave())
                RaiseAutomationError(kAutoErrSaveFailed);
        }
    }
    CloseDocumentNow(Frame(), &doc);
}

int32_t KvDocumentObject::CloseAskSave()
{
    if (!EditView())
        return 0;
    CKanvelDoc& doc = Doc();
    int32_t result = 0;
    CMainFrame* frame = Frame();
    if (doc.IsModified() && doc.IsMadeByProgram()) {
        if (frame) {
            frame->raise();
            frame->activateWindow();
        }
        const int answer = CurrentHost().MessageBox(QStringLiteral("ﾃﾞｰﾀが変更されています。保存しますか？"),
                                                    KvHost::Buttons::YesNoCancel, KvHost::Icon::Question);
        if (answer == KvHost::IdCancel)
            return 3;
        if (answer == KvHost::IdYes) {
            if (doc.m_bInstalledFont || doc.m_bProtectedLocation)
                RaiseAutomationError(2020);
            RefuseOpenContours(doc);
            doc.OnFileSave();
            // A save that failed or was refused keeps the edits and the window.
            if (doc.IsModified())
                return 3;
            result = 1;
        } else {
            result = 2;
        }
    }
    ClearDocumentModified(doc);
    CloseDocumentNow(frame, &doc);
    return result;
}

void KvDocumentObject::Activate()
{
    CKanvelDoc& doc = Doc();
    if (CChildFrame* child = FirstFrameOf(Frame(), doc)) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget())) {
            sub->show();
            Frame()->MdiClient()->setActiveSubWindow(sub);
        }
    }
}
