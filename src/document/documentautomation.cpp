/*
 * Forwards both functions to one file-local slot, so that all callers share the same installed
 * host or the defaults.
 */
#include "document/documentautomation.h"

#include "platform/serviceslot.h"

namespace {

KvServiceSlot<KvDocumentAutomation> g_automation;

} // namespace

KvDocumentAutomation& CurrentDocumentAutomation()
{
    return g_automation.Current();
}

KvDocumentAutomation* SetDocumentAutomation(KvDocumentAutomation* automation)
{
    return g_automation.Install(automation);
}
