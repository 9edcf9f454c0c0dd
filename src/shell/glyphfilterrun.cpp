#include "shell/glyphfilterrun.h"

#include "document/chardata.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "editview/selectiontransform.h"
#include "platform/codepage932.h"
#include "platform/host.h"
#include "platform/pluginlibrary.h"
#include "shell/pluginlist.h"

#include <QWidget>

namespace {

// The interface version and unit passed to FLT_Initialize.
constexpr int kInitializeVersion = 14;
constexpr int kInitializeScale = 100;

void ShowFilterMessage(const PluginLibrary& library)
{
    if (!library.GetLastErrorMessage())
        return;
    const char* message = library.GetLastErrorMessage()();
    if (!message || !*message)
        return;
    CurrentHost().MessageBox(Cp932ToUnicodeLossy(QByteArrayView(message)), KvHost::Buttons::Ok,
                             KvHost::Icon::Warning);
}

} // namespace

std::vector<FLT_POINT> PackFilterPoints(const std::vector<CGlyphPoint>& points, bool withSelection)
{
    std::vector<FLT_POINT> out;
    out.reserve(points.size());
    size_t contourEnd = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const CGlyphPoint& p = points[i];
        uint16_t flags = 0;
        if (p.IsContourStart()) {
            size_t end = i + 1;
            while (end < points.size() && !points[end].IsContourEnd())
                ++end;
            if (end >= points.size())
                end = i + 1;   // no end yet: the contour is unfinished
            if (end - i < 2)
                break;
            contourEnd = end;
            flags = FLT_PT_START | FLT_PT_ONCURVE;
        } else if (i == 0 || i > contourEnd) {
            // A point outside any contour (no start before it) ends the packing.
            break;
        }
        if (p.IsOnCurve())
            flags |= FLT_PT_ONCURVE;
        if (withSelection && (p.flags & kPointSelected))
            flags |= FLT_PT_SELECTED;
        out.push_back(FLT_POINT{p.x, p.y, flags});
    }
    return out;
}

bool IsFilterResultUsable(const FLT_POINT* points, int count)
{
    if (!points || count < 3)
        return false;
    // The first point starts a contour whatever its flags; each later start, and the
    // last point, must lie at least two positions after the current start.
    int start = 0;
    for (int i = 1; i < count; ++i) {
        if ((points[i].flags & FLT_PT_START) || i == count - 1) {
            if (i - start < 2)
                return false;
            start = i;
        }
    }
    return true;
}

std::vector<CGlyphPoint> UnpackFilterPoints(const FLT_POINT* points, int count, bool withSelection)
{
    std::vector<CGlyphPoint> out;
    if (!points || count <= 0)
        return out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const FLT_POINT& r = points[i];
        uint16_t flags = 0;
        if (i == 0) {
            flags = kPointContourStart | kPointOnCurve;
        } else {
            if (r.flags & FLT_PT_START) {
                out.back().flags |= kPointContourEnd;
                flags = kPointContourStart | kPointOnCurve;
            }
            if (r.flags & FLT_PT_ONCURVE)
                flags |= kPointOnCurve;
        }
        if (withSelection && (r.flags & FLT_PT_SELECTED))
            flags |= kPointSelected;
        out.emplace_back(r.x, r.y, flags);
    }
    out.back().flags |= kPointContourEnd;
    return out;
}

KvFilterOutcome RunFilterOnOutline(const PluginLibrary& library, const KvFilterMetrics& m,
                                   std::vector<CGlyphPoint>& points, QWidget* parent)
{
    if (!library.IsLoaded())
        return KvFilterOutcome::NotRun;
    if (library.SetEnvironmentPrevDo() && library.SetEnvironmentPrevDo()(parent, m.unitsPerEm) == 0)
        return KvFilterOutcome::NotRun;
    if (!library.Initialize() || !library.Convert() || !library.Shutdown())
        return KvFilterOutcome::NotRun;

    const std::vector<FLT_POINT> packed = PackFilterPoints(points, true);
    if (library.Initialize()(kInitializeVersion, kInitializeScale) == 0) {
        ShowFilterMessage(library);
        return KvFilterOutcome::Failed;
    }
    FLT_POINT* result = nullptr;
    int resultCount = 0;
    if (library.Convert()(m.unitsPerEm, m.ascent, m.descent, m.advance, packed.empty() ? nullptr : packed.data(),
                          int(packed.size()), &result, &resultCount)
        == 0) {
        ShowFilterMessage(library);
        library.Shutdown()();
        return KvFilterOutcome::Failed;
    }
    KvFilterOutcome outcome = KvFilterOutcome::Dropped;
    if (resultCount >= 0 && IsFilterResultUsable(result, resultCount)) {
        // Copied before the filter frees its array.
        points = UnpackFilterPoints(result, resultCount, true);
        outcome = KvFilterOutcome::Applied;
    }
    library.Shutdown()();
    return outcome;
}

KvFilterOutcome RunGlyphFilter(CKanvelView& view, const DynamicMenuDef& filter, QWidget* parent)
{
    PluginLibrary library;
    if (!library.Load(filter.path))
        return KvFilterOutcome::NotRun;
    CKanvelDoc& doc = view.Document();
    CCharData& character = view.CurrentChar();
    KvFilterMetrics metrics;
    metrics.unitsPerEm = doc.m_head.unitsPerEm;
    metrics.ascent = doc.m_nAscent;
    metrics.descent = doc.m_nDescent;
    metrics.advance = doc.GetAdvanceWidth(character.m_nGlyphIndex);

    std::vector<CGlyphPoint> points = character.m_arrPoints;
    const KvFilterOutcome outcome = RunFilterOnOutline(library, metrics, points, parent);
    if (outcome != KvFilterOutcome::Applied)
        return outcome;

    character.m_arrPoints = std::move(points);
    character.m_nToolMode = kToolSelect;
    character.m_bModified = 1;
    doc.ClearActiveViewDragCopies();
    view.Selection().UpdateSelectionBox(true);
    view.PushUndoSnapshot(character);
    view.viewport()->update();
    RefreshActiveGridView();
    return outcome;
}

bool OpenFilterSettings(const DynamicMenuDef& filter, uint16_t unitsPerEm, QWidget* parent)
{
    PluginLibrary library;
    if (!library.Load(filter.path) || !library.Has(PluginLibrary::Function::SetEnvironment))
        return false;
    library.CallSetEnvironment(parent, unitsPerEm);
    return true;
}
