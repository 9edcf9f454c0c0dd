#pragma once
// The automation object of the open font: metrics, codes, navigation, points,
// selection, the outline editor's commands, import and export, saving and closing.
// The members that act on the character being edited (the edit members) work on the
// main frame's active outline edit window: with no active window they do nothing
// (getters give 0), with another kind of window active they raise 2014.
//
// The object outlives neither its document's memory nor its own validity: once the
// document is closed every call raises an error instead of reaching it.

#include "automation/automationobject.h"

#include <memory>

class CKanvelDoc;
class CKanvelView;
class CMainFrame;
class KvApplicationObject;

class KvDocumentObject final : public KvAutomationObject {
public:
    KvDocumentObject(KvApplicationObject& application, CKanvelDoc& doc);

    const KvMemberTable& Members() const override;
    static const KvMemberTable& MemberTable();

    CKanvelDoc* Document() const { return m_pDoc; }
    // The document went: later calls raise an error.
    void Detach() { m_pDoc = nullptr; }

protected:
    QVariant Serve(const KvMemberInfo& member, KvMemberCall& call) override;

private:
    CKanvelDoc& Doc() const;
    CMainFrame* Frame() const;
    // The active edit window's view; null with no active child; 2014 for another kind.
    CKanvelView* EditView() const;
    // The contour gate: 2003 for an open last contour; true when the member acts
    // (state 1, and state 0 when zeroToo).
    bool PassContourGate(bool zeroToo) const;
    void CheckStop() const;
    void MarkChanged(CKanvelView& view, bool repaint = true) const;
    bool IsEudcFont() const;

    // Members by group (documentmembers.cpp, pointmembers.cpp).
    void SetAscent(int16_t value);
    void SetDescent(int16_t value);
    void SetWidth(int16_t value);
    void SetVerticalCenter(int16_t value);
    void SetLeftRightSideBearing(int16_t left, int16_t right, bool moveCenter);
    void SetTopBottomSideBearing(int16_t top, int16_t bottom);
    int32_t GetCode(int16_t codeType, QVariant* vertical);
    bool IsRegisteredCode(int16_t codeType, int32_t code, bool vertical);
    int32_t GetNoRegisteredEUDCCode();
    void SetCode(int16_t codeType, int32_t code, bool vertical, bool newWindow);
    void SetUnicodeIVS(int32_t base, int32_t selector, bool newWindow);
    void ViewStep(bool forward);
    void Save();
    void SaveAs(const QString& path);
    void Close(bool save, const QString& path);
    int32_t CloseAskSave();
    void Activate();

    void AddPoint(int16_t x, int16_t y, int16_t flags);
    bool GetPoint(int32_t index, int16_t& x, int16_t& y, int16_t& flags);
    void MovePoint(int32_t index, int16_t x, int16_t y);
    void MoveSelectedPoint(int16_t dx, int16_t dy);
    void Select(int32_t first, int32_t last);
    void RunGatedCommand(int commandId, bool zeroToo, bool gate = true);
    void Scaling(int16_t cx, int16_t cy, int16_t px, int16_t py);
    void DeleteNoise(int32_t threshold);
    // Overlap removal as the window's command does it; an outline the removal refuses
    // as not filling the glyph's area raises kAutoErrOverlapRefused.
    void DeleteOverlapOutline();
    void MoveSelectedPointToCenter(bool horizontal, bool vertical);
    void ImportCsv(const QString& path);
    void ExportCsv(const QString& path, bool withWidth);
    void ImportBmp(const QString& path);
    void ImportEnhMetaFile(const QString& path, int16_t scale);
    void PasteFont(const QString& face, int16_t codeType, int32_t code);
    void DoFilter(const QString& name);

    KvApplicationObject& m_application;
    CKanvelDoc* m_pDoc;
};

// Automation code types (0 Shift-JIS, 1 JIS, 2 Unicode) as the document's code kinds
// (1, 2, 3); raises 2011 for another value.
int32_t CodeKindOfAutomationType(int16_t codeType);

// The stored point flags of an automation point's flags (1 on-curve, 2 start, 4 end),
// and the automation flags a stored point reports.
uint16_t StoredPointFlags(int16_t flags);
int16_t AutomationPointFlags(uint16_t stored);
