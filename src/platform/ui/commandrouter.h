#pragma once
// The routing of numeric command ids: a command goes along a chain of targets, in
// the order active view → its document → its child frame → main frame →
// application, and stops at the first target that handles it. The same chain
// answers the update question (enabled, checked, text); a command that no target
// answers is disabled, and a disabled command does not run.
//
// The main frame supplies the chain (it knows the active child); without a chain
// provider the chain is empty and every command is disabled.

#include "platform/ui/commandtarget.h"

#include <functional>
#include <vector>

class KvCommandRouter {
public:
    using Chain = std::vector<KvCommandTarget*>;
    using ChainProvider = std::function<Chain()>;

    // Installs the function that lists the chain at the moment of asking (null
    // entries are skipped). Returns the previous one.
    ChainProvider SetChainProvider(ChainProvider provider);
    Chain CurrentChain() const;

    // The state of the command: the answer of the first target of the chain that
    // answers; disabled when none does.
    KvCmdUI Update(int id) const;
    // Runs the command when it is enabled: the first target whose OnCommand takes
    // it. True when a target ran it. An exception from the handler is reported
    // through the host and never passes on.
    bool Execute(int id);

private:
    ChainProvider m_provider;
};

// The program's router.
KvCommandRouter& CommandRouter();
