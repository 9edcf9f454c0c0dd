#pragma once
// A progress the user may cancel: a host that can show one (the program's, with the
// batch commands' progress dialog and its Cancel button) implements this beside
// KvHost. Long reads ask the current host for it and fall back to the plain progress
// of KvHost, never cancelled, when it has none.

#include "platform/host.h"

#include <QString>

class KvCancellableProgress {
public:
    virtual ~KvCancellableProgress() = default;
    // Shows the progress window titled text in place of the plain progress; KvHost's
    // SetProgress (0..100) and EndProgress go to it, and Pump handles its events.
    virtual void BeginCancellableProgress(const QString& text) = 0;
    // Cancel was pressed since the window opened.
    virtual bool ProgressCancelled() const = 0;
};

// The current host's cancellable progress, or null when it has none.
inline KvCancellableProgress* CurrentCancellableProgress()
{
    return dynamic_cast<KvCancellableProgress*>(&CurrentHost());
}
