/*
 * Holds the program's single host pointer, which is swapped but never deleted here.
 */
#include "shell/macrocommandhost.h"

namespace {
KvMacroCommandHost* g_macroCommandHost = nullptr;
}

KvMacroCommandHost* CurrentMacroCommandHost()
{
    return g_macroCommandHost;
}

KvMacroCommandHost* SetMacroCommandHost(KvMacroCommandHost* host)
{
    // Read before the overwrite, so callers can restore it.
    KvMacroCommandHost* previous = g_macroCommandHost;
    g_macroCommandHost = host;
    return previous;
}
