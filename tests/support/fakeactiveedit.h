#pragma once
// An edit window for the document's commands: editing state 0 of a document (its own,
// or the test's), counting what the commands ask of the window and of its point table,
// with the point a click addressed and the table's editor as the test sets them. For
// the tests that link the edit views (test_gui).

#include "document/kanveldoc.h"
#include "editview/activeedit.h"
#include "editview/selectiontransform.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class FakeActiveEdit final : public KvActiveEdit {
public:
    // On a document of its own, without a font.
    FakeActiveEdit() : m_ownDoc(std::make_unique<CKanvelDoc>()), m_doc(*m_ownDoc) { ResetUndo(); }
    explicit FakeActiveEdit(CKanvelDoc& doc) : m_doc(doc) { ResetUndo(); }
    FakeActiveEdit(const FakeActiveEdit&) = delete;
    FakeActiveEdit& operator=(const FakeActiveEdit&) = delete;

    CKanvelDoc& Doc() override { return m_doc; }
    CViewData& ViewData() override { return m_doc.m_arrViewData[0]; }
    void PushUndoSnapshot() override
    {
        ::PushUndoSnapshot(ViewData(), Char());
        ++m_snapshots;
        if (m_onSnapshot)
            m_onSnapshot();
    }
    void Repaint() override { ++m_repaints; }
    void CommitGridEdit() override { ++m_gridCommits; }
    void RefreshGrid(bool commitEdit) override
    {
        m_gridCommits += commitEdit ? 1 : 0;
        ++m_gridRefreshes;
    }
    bool IsGridCellEditing() const override { return m_cellEditing; }
    void SimulateGridDeleteKey() override { ++m_deleteKeys; }
    int TargetPointIndex() const override { return m_target; }
    bool EditPointInGrid(int index) override
    {
        m_gridEditedRow = index;
        return m_gridShown;
    }

    // The outline as the glyph opened: no undo step, none counted.
    void SetPoints(std::vector<CGlyphPoint> points)
    {
        Char().m_arrPoints = std::move(points);
        ResetUndo();
    }
    void ResetUndo()
    {
        m_doc.ResetViewUndo(0);
        m_snapshots = 0;
    }
    std::vector<CGlyphPoint>& Points() { return Char().m_arrPoints; }

    // An edit window that stands for this one, for a provider that hands out owned
    // windows.
    std::unique_ptr<KvActiveEdit> Handle()
    {
        struct Forward final : KvActiveEdit {
            explicit Forward(FakeActiveEdit& edit) : e(edit) {}
            CKanvelDoc& Doc() override { return e.Doc(); }
            CViewData& ViewData() override { return e.ViewData(); }
            void PushUndoSnapshot() override { e.PushUndoSnapshot(); }
            void Repaint() override { e.Repaint(); }
            void FocusView() override { e.FocusView(); }
            void UpdateToolCursor() override { e.UpdateToolCursor(); }
            void CommitGridEdit() override { e.CommitGridEdit(); }
            void RefreshGrid(bool commitEdit) override { e.RefreshGrid(commitEdit); }
            bool IsGridCellEditing() const override { return e.IsGridCellEditing(); }
            void SimulateGridDeleteKey() override { e.SimulateGridDeleteKey(); }
            int TargetPointIndex() const override { return e.TargetPointIndex(); }
            bool EditPointInGrid(int index) override { return e.EditPointInGrid(index); }
            FakeActiveEdit& e;
        };
        return std::make_unique<Forward>(*this);
    }

private:
    std::unique_ptr<CKanvelDoc> m_ownDoc;

public:
    CKanvelDoc& m_doc;
    // Answers.
    bool m_cellEditing = false;
    int m_target = -1;                  // the point a click addressed
    bool m_gridShown = false;           // whether the frame shows the point table
    std::function<void()> m_onSnapshot; // called after each undo step
    // Records.
    int m_snapshots = 0;
    int m_repaints = 0;
    int m_gridCommits = 0;
    int m_gridRefreshes = 0;
    int m_deleteKeys = 0;
    int m_gridEditedRow = -1;
};
