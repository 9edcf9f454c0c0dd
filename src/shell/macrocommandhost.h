#pragma once
// The macro host lives above the shell; the main frame reaches it through this
// interface to run the macro dialog and to rerun the last macro. The frame itself
// keeps the running and stop flags and answers the stop command.

class CMainFrame;

class KvMacroCommandHost {
public:
    virtual ~KvMacroCommandHost() = default;
    // マクロ: the macro dialog, then the chosen macro's run.
    virtual void OnToolMacro(CMainFrame& frame) = 0;
    // 前回のマクロを再実行: the last macro's file read again and run.
    virtual void OnToolRerunMacro(CMainFrame& frame) = 0;
};

// The installed host; null when the program has none (the commands then do nothing).
KvMacroCommandHost* CurrentMacroCommandHost();
// Installs a host (nullptr removes it); returns the previous one.
KvMacroCommandHost* SetMacroCommandHost(KvMacroCommandHost* host);
