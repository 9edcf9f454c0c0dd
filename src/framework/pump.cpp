/*
 * Handles waiting events, then updates the command actions unless the application is quitting.
 */
#include "framework/pump.h"

#include "framework/commandregistry.h"

#include <QCoreApplication>

namespace {

bool g_quitting = false;

} // namespace

void SetApplicationQuitting(bool quitting)
{
    g_quitting = quitting;
}

bool IsApplicationQuitting()
{
    return g_quitting || QCoreApplication::closingDown();
}

bool PeekAndPump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Checked after the events, since one of them may have started the quitting.
    if (IsApplicationQuitting())
        return false;
    if (KvCommandRegistry* registry = CurrentCommandRegistry())
        registry->UpdateActions();
    return true;
}
