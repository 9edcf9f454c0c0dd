#pragma once
// Helpers of the command tests: outlines written as contours of points, the checks of
// a well-formed outline, and an edit window for the commands given by a fake.

#include "document/kanveldoc.h"
#include "editview/activeedit.h"
#include "editview/selectiontransform.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace commandtest {

inline constexpr uint16_t kOn = kPointOnCurve;
inline constexpr uint16_t kSel = kPointSelected;

struct P {
    int x, y;
    uint16_t flags = kOn;
};

// Contours from lists of points; the start and end flags are added (the last contour
// left open when asked).
inline std::vector<CGlyphPoint> Glyph(std::initializer_list<std::initializer_list<P>> contours,
                                      bool lastOpen = false)
{
    std::vector<CGlyphPoint> points;
    size_t c = 0;
    for (const auto& contour : contours) {
        ++c;
        size_t i = 0;
        for (const P& p : contour) {
            uint16_t f = p.flags;
            if (i == 0)
                f |= kPointContourStart;
            if (i + 1 == contour.size() && !(lastOpen && c == contours.size()))
                f |= kPointContourEnd;
            points.emplace_back(int16_t(p.x), int16_t(p.y), f);
            ++i;
        }
    }
    return points;
}

inline void SelectAll(std::vector<CGlyphPoint>& points)
{
    for (CGlyphPoint& p : points)
        p.flags |= kSel;
}

// Every contour: a start flag on its first point only, an end flag on its last only,
// at least three points. Fatal, so that a loop over many outlines can stop at the
// first broken one.
inline void ExpectWellFormed(const std::vector<CGlyphPoint>& points)
{
    size_t first = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        ASSERT_EQ(points[i].IsContourStart(), i == first) << "point " << i;
        if (points[i].IsContourEnd()) {
            ASSERT_GE(i - first + 1, 3u) << "contour at " << first;
            first = i + 1;
        }
    }
    ASSERT_EQ(first, points.size()) << "the last contour has no end";
}

// An edit window for the commands: one editing state of a document without a font,
// counting what the commands ask of the window and of its point table.
class FakeEdit final : public KvActiveEdit {
public:
    FakeEdit() { ResetUndo(); }
    CKanvelDoc& Doc() override { return m_doc; }
    CViewData& ViewData() override { return m_doc.m_arrViewData[0]; }
    void PushUndoSnapshot() override
    {
        ::PushUndoSnapshot(ViewData(), Char());
        ++m_snapshots;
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

    CKanvelDoc m_doc;
    int m_snapshots = 0;
    int m_repaints = 0;
    int m_gridCommits = 0;
    int m_gridRefreshes = 0;
    int m_deleteKeys = 0;
    bool m_cellEditing = false;
};

} // namespace commandtest
