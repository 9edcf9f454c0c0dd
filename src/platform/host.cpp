/*
 * Keeps the installed host as a plain pointer, with a standard-error host as the fallback, so
 * callers need no null check. The pointer is not owned: an installed host must outlive its use.
 */
#include "platform/host.h"

#include <cstdio>

namespace {

class StderrHost final : public KvHost {
public:
    int MessageBox(const QString& text, Buttons buttons, Icon, const QString&) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        switch (buttons) {
        case Buttons::YesNo:
        case Buttons::YesNoCancel: return IdYes;
        case Buttons::RetryCancel: return IdCancel;
        default: return IdOk;
        }
    }
};

StderrHost g_stderrHost;
KvHost* g_host = nullptr;

} // namespace

KvHost& CurrentHost()
{
    return g_host ? *g_host : g_stderrHost;
}

KvHost* SetCurrentHost(KvHost* host)
{
    KvHost* previous = g_host;
    g_host = host;
    return previous;
}
