#include "shell/batchcopyrun.h"

#include "platform/pluginlibrary.h"

KvBatchCopyRun::KvBatchCopyRun(bool& running, int& abortState, bool exitAfterRun, KvBatchCopyFrameHooks hooks)
    : m_running(running), m_abortState(abortState), m_exitAfterRun(exitAfterRun), m_hooks(std::move(hooks))
{
    m_abortState = 0;
    m_running = true;
    if (m_hooks.enableBars)
        m_hooks.enableBars(false);
    if (m_hooks.openProgress)
        m_hooks.openProgress();
}

KvBatchCopyRun::~KvBatchCopyRun()
{
    try {
        End();
    } catch (...) {
        // The flags are back whatever a hook threw; nothing leaves a destructor.
        m_running = false;
    }
}

void KvBatchCopyRun::SetFilter(std::unique_ptr<PluginLibrary> filter)
{
    m_filter = std::move(filter);
}

void KvBatchCopyRun::End()
{
    if (m_ended)
        return;
    m_ended = true;
    // The flag first: whatever a hook below does, the frame no longer sees a run.
    m_running = false;
    if (m_hooks.closeProgress)
        m_hooks.closeProgress();
    if (m_hooks.enableBars)
        m_hooks.enableBars(true);
    if (m_filter) {
        if (m_filter->Shutdown())
            m_filter->Shutdown()();
        m_filter.reset();
    }
    const bool exit = m_abortState == 2 || m_abortState == 3 || m_exitAfterRun;
    if (exit && m_hooks.postAppExit)
        m_hooks.postAppExit();
}

KvHookSlot<KvBatchCopyBody>& BatchCopyBodySlot()
{
    static KvHookSlot<KvBatchCopyBody> slot;
    return slot;
}
