#pragma once
// The routing of numeric command ids: a command goes along a chain of targets, in
// the order active view → its document → its child frame → main frame →
// application, and stops at the first target that handles it. The same chain
// answers the update question (enabled, checked, text); a command that no target
// answers is disabled, and a disabled command does not run.
//
// The main frame supplies the chain (its active-child tracker knows the active child);
// without a chain provider the chain is empty and every command is disabled.

#include "framework/commandtarget.h"

#include <functional>
#include <vector>

class KvDocument;
class KvMdiChild;

class KvCommandRouter {
public:
    using Chain = std::vector<KvCommandTarget*>;
    using ChainProvider = std::function<Chain()>;

    // Installs the function that lists the chain at the moment of asking (null
    // entries are skipped). Returns the previous one.
    ChainProvider SetChainProvider(ChainProvider provider);
    Chain CurrentChain() const;

    // What the chain holds now: its child frame (the active MDI child), that frame's
    // view and document; null when the chain has none. Commands that act on "the
    // active view" ask here, so they see exactly the window the chain routes to.
    KvMdiChild* ActiveChild() const;
    KvCommandTarget* ActiveView() const;
    KvDocument* ActiveDocument() const;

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
