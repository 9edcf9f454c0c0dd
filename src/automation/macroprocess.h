#pragma once
// Macros run in a process of their own, the macro host: the same script engines
// behind a socket, with a memory limit of their own. The program answers the host's
// member calls on the user-interface thread, between its own events, so that the
// window, its menus and マクロの中止 answer however long a macro runs, and nothing a
// macro does in its engine can end the program or touch a document but through
// those calls. A host is started ahead of the run where the program can (kept warm),
// and serves one run only.

#include "automation/scriptengine.h"

#include <QString>

#include <functional>

enum class KvHostEnding {
    Succeeded,
    Failed,        // the engine's error: error holds it
    NoEngine,      // the host has no engine for the language
    CannotStart,   // no host process could be started
    Stopped,       // the stop asked, and the host was ended when the macro kept running
    OutOfMemory,   // the host ran out of the memory it may have
    Crashed,       // the host ended by itself (or was ended from outside)
};

// How long the stop waits for the macro to end by itself (with 3000 at its next member
// call or statement) before the host is ended, in milliseconds.
inline constexpr int kHostStopGraceMs = 2000;

// Runs one macro in a host. run.application is the object the macro sees under
// run.objectName; run.stopRequested is asked as the program's events are handled. A
// program that is quitting ends the host at once.
KvHostEnding RunMacroInHost(KvScriptLanguage language, const KvScriptRun& run, KvScriptError& error);

// Starts a host for the next run, if none waits yet.
void PrewarmMacroHost();

// The host program: beside the program, or where the build made it.
QString MacroHostProgram();
