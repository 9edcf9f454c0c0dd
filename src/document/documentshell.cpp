/*
 * Holds a plain pointer to the installed shell, which is never deleted here.
 */
#include "document/documentshell.h"

namespace {

KvDocumentShell* g_shell = nullptr;

} // namespace

KvDocumentShell* CurrentDocumentShell()
{
    return g_shell;
}

KvDocumentShell* SetDocumentShell(KvDocumentShell* shell)
{
    KvDocumentShell* previous = g_shell;
    g_shell = shell;
    return previous;
}
