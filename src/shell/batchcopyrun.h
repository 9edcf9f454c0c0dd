#pragma once
// The main frame's side of one batch copy: the running flag and the abort state, the
// bars disabled and a progress dialog shown for the run, and the end of the run,
// which gives all of them back whatever way the run ends (normally, cancelled, the
// main window closed, the session ending, or an error thrown out of the copy).
// Leaving any of them set would keep the main window from ever closing: it would go
// on asking whether to stop a copy that no longer runs.
//
// The copy itself (its dialog, the fonts, the glyph transfer) is given as a body
// that polls AbortState() between characters.

#include "platform/serviceslot.h"

#include <QString>

#include <functional>
#include <memory>

class PluginLibrary;

// What the run needs of the frame; a test gives fakes.
struct KvBatchCopyFrameHooks {
    std::function<void(bool enable)> enableBars;
    std::function<void()> openProgress;    // the progress dialog with its cancel button
    std::function<void()> closeProgress;
    std::function<void()> postAppExit;     // queued: the program ends once the run has unwound
};

class KvBatchCopyRun {
public:
    // Starts a run: running set, abort state 0, bars disabled, progress shown.
    // exitAfterRun: the instance was started for this copy alone and ends with it.
    KvBatchCopyRun(bool& running, int& abortState, bool exitAfterRun, KvBatchCopyFrameHooks hooks);
    ~KvBatchCopyRun();
    KvBatchCopyRun(const KvBatchCopyRun&) = delete;
    KvBatchCopyRun& operator=(const KvBatchCopyRun&) = delete;

    // 0 none, 1 cancelled, 2 the main window was closed, 3 the session ends.
    int AbortState() const { return m_abortState; }
    bool IsEnded() const { return m_ended; }
    // The glyph filter loaded for the run: shut down (when it exports FLT_Shutdown)
    // and freed when the run ends.
    void SetFilter(std::unique_ptr<PluginLibrary> filter);
    PluginLibrary* Filter() const { return m_filter.get(); }

    // Ends the run (once; the destructor ends a run not ended yet): the progress
    // dialog closes, the bars come back, the running flag clears, the filter is shut
    // down and freed; the program is asked to end when the main window was closed or
    // the session ends during the run, or when the instance was started for the copy.
    // The program only ever ends itself: a session that ends goes on without it.
    void End();

private:
    bool& m_running;
    int& m_abortState;
    bool m_exitAfterRun;
    KvBatchCopyFrameHooks m_hooks;
    std::unique_ptr<PluginLibrary> m_filter;
    bool m_ended = false;
};

// The batch copy itself, installed by the copy's own module: it runs inside a
// KvBatchCopyRun. A file error or memory exhaustion it throws ends the run and is
// reported by the command.
using KvBatchCopyBody = std::function<void(KvBatchCopyRun& run)>;
KvHookSlot<KvBatchCopyBody>& BatchCopyBodySlot();
