/*
 * Keeps one process-wide slot for the installed view, reached through both free functions, and
 * starts a new instance by way of StartNewInstance.
 */
#include "platform/otherinstances.h"

#include "platform/instancelauncher.h"
#include "platform/serviceslot.h"

namespace {

KvServiceSlot<KvOtherInstances> g_instances;

} // namespace

bool KvOtherInstances::StartInstanceWithFile(const QString& path)
{
    return StartNewInstance(path);
}

KvOtherInstances& CurrentOtherInstances()
{
    return g_instances.Current();
}

KvOtherInstances* SetOtherInstances(KvOtherInstances* instances)
{
    return g_instances.Install(instances);
}
