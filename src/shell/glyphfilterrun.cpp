/*
 * Takes a glyph through one run of a filter library. RunGlyphFilter loads the library, gives a
 * copy of the current glyph's points to RunFilterOnOutline, and changes the glyph only when the
 * answer is Applied. OpenFilterSettings loads the library on its own and calls nothing but its
 * settings. The library object is local to each call, so nothing of it is kept between runs.
 */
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

KvFilterOutcome RunFilterOnOutline(const PluginLibrary& library, const KvFilterMetrics& m,
                                   std::vector<CGlyphPoint>& points, QWidget* parent)
{
    if (!library.IsLoaded())
        return KvFilterOutcome::NotRun;
    // The pre-run settings are optional: without the export the run goes on, while a return of 0
    // ends it before Initialize, when no Shutdown is due yet.
    if (library.SetEnvironmentPrevDo() && library.SetEnvironmentPrevDo()(parent, m.unitsPerEm) == 0)
        return KvFilterOutcome::NotRun;
    // All three are looked up before the first is called, so a library that could not be shut down
    // is never initialized.
    if (!library.Initialize() || !library.Convert() || !library.Shutdown())
        return KvFilterOutcome::NotRun;

    if (library.Initialize()(kFilterInitializeVersion, kFilterInitializeScale) == 0) {
        ShowFilterErrorMessage(library);
        return KvFilterOutcome::Failed;
    }
    const KvFilterOutcome outcome = ConvertOutlineWithFilter(library, m, points, true);
    // Reached whatever the conversion came to, so each successful Initialize is paired with one
    // Shutdown.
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
    // The snapshot is given the glyph after its points have been replaced.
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
