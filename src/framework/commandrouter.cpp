/*
 * Finds who answers for a command by walking the chain of targets that the provider supplies at
 * each call. Update takes the state from the first target that claims the id, and Execute runs the
 * command only if that state is enabled. The active child, view and document are found through the
 * same chain.
 */
#include "framework/commandrouter.h"

#include "framework/mdichild.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/stringtable.h"

#include <new>
#include <utility>

namespace {

constexpr int kIdsOutOfMemory = 10028;      // "メモリが足りません。"
constexpr int kIdsCommandFailed = 61705;    // the command could not be carried out

} // namespace

KvCommandRouter::ChainProvider KvCommandRouter::SetChainProvider(ChainProvider provider)
{
    return std::exchange(m_provider, std::move(provider));
}

KvCommandRouter::Chain KvCommandRouter::CurrentChain() const
{
    // Without a provider the chain is empty: updates answer disabled, Execute returns false and
    // there is no active child.
    return m_provider ? m_provider() : Chain{};
}

KvMdiChild* KvCommandRouter::ActiveChild() const
{
    for (KvCommandTarget* target : CurrentChain()) {
        // dynamic_cast of a null entry gives null, so empty places in the chain are passed over.
        if (auto* child = dynamic_cast<KvMdiChild*>(target))
            return child;
    }
    return nullptr;
}

KvCommandTarget* KvCommandRouter::ActiveView() const
{
    const KvMdiChild* child = ActiveChild();
    return child ? child->ActiveView() : nullptr;
}

KvDocument* KvCommandRouter::ActiveDocument() const
{
    const KvMdiChild* child = ActiveChild();
    return child ? child->Document() : nullptr;
}

KvCmdUI KvCommandRouter::Update(int id) const
{
    for (KvCommandTarget* target : CurrentChain()) {
        if (!target)
            continue;
        // Each target gets a fresh state, so changes made by one that then declines do not reach
        // the next.
        KvCmdUI ui(id);
        if (target->OnUpdate(ui))
            return ui;
    }
    KvCmdUI none(id);
    none.Enable(false);
    return none;
}

bool KvCommandRouter::Execute(int id)
{
    KvHost& host = CurrentHost();
    try {
        // The state is asked again because the action may still show the one from the last update
        // pass. False can mean disabled, unclaimed or failed.
        if (!Update(id).IsEnabled())
            return false;
        for (KvCommandTarget* target : CurrentChain()) {
            if (target && target->OnCommand(id))
                return true;
        }
    } catch (const FileException& e) {
        ReportFileAccessError(e);
    } catch (const MemoryException&) {
        host.MessageBox(KvLoadString(kIdsOutOfMemory), KvHost::Buttons::Ok, KvHost::Icon::Error);
    } catch (const std::bad_alloc&) {
        host.MessageBox(KvLoadString(kIdsOutOfMemory), KvHost::Buttons::Ok, KvHost::Icon::Error);
    } catch (const std::exception&) {
        host.MessageBox(KvLoadString(kIdsCommandFailed), KvHost::Buttons::Ok, KvHost::Icon::Error);
    }
    return false;
}

KvCommandRouter& CommandRouter()
{
    static KvCommandRouter router;
    return router;
}
