#include "document/documentframe.h"

#include "platform/instancelauncher.h"

namespace {

KvDocumentFrame g_defaultFrame;
KvDocumentFrame* g_frame = nullptr;

} // namespace

bool KvDocumentFrame::StartInstanceWithFile(const QString& path)
{
    return StartNewInstance(path);
}

KvDocumentFrame& CurrentDocumentFrame()
{
    return g_frame ? *g_frame : g_defaultFrame;
}

KvDocumentFrame* SetDocumentFrame(KvDocumentFrame* frame)
{
    KvDocumentFrame* previous = g_frame;
    g_frame = frame;
    return previous;
}
