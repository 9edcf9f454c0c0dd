/*
 * Routes both the lookup and the replacement of the font services through one file-local slot.
 */
#include "platform/fontresources.h"

#include "platform/serviceslot.h"

namespace {

KvServiceSlot<KvFontResources> g_resources;

} // namespace

KvFontResources& CurrentFontResources()
{
    return g_resources.Current();
}

KvFontResources* SetFontResources(KvFontResources* resources)
{
    return g_resources.Install(resources);
}
