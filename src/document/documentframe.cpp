/*
 * Keeps one file-local frame slot, which both the lookup and the installation go through.
 */
#include "document/documentframe.h"

#include "platform/serviceslot.h"

namespace {

KvServiceSlot<KvDocumentFrame> g_frame;

} // namespace

KvDocumentFrame& CurrentDocumentFrame()
{
    return g_frame.Current();
}

KvDocumentFrame* SetDocumentFrame(KvDocumentFrame* frame)
{
    return g_frame.Install(frame);
}
