#pragma once
// The macro host: runs macros in a process of their own through a script engine,
// with the application object under the configured name; keeps the main frame's
// running and stop flags; shows script errors. Installing it also makes the font documents know
// when a script opens them.

#include "automation/scriptengine.h"
#include "shell/macrocommandhost.h"

#include <functional>
#include <memory>

class CMainFrame;
class CMyApp;
class KvApplicationObject;

// The message a failed run shows (the script-error dialog's text).
QString ScriptErrorText(const KvScriptError& error);

// Runs one macro in a macro host process; every failure is shown to the user and
// swallowed. The running flag is on from before the text is loaded until the run
// ends, on every path, and the window answers meanwhile. False when a failure was
// shown (an error the macro left unhandled, the stop, the host's memory or its end,
// or no engine). name is the macro's, for the message of a host that ended by itself.
bool RunMacro(CMainFrame& frame, bool vbscript, const QString& objectName, const QString& entry,
              const QString& text, const QString& name = QString());

// The message of a macro whose host process ended by itself.
QString MacroHostEndedText(const QString& name);

// Runs a macro file as マクロの再実行 does: its language from its extension, the
// configured object name and entry. False when the file could not be read (the
// message is shown) or RunMacro failed.
bool RunMacroFile(CMainFrame& frame, const QString& path);

// Where script errors go instead of the error dialog: a run without a screen (the
// developer tool) prints them. An empty sink restores the dialog; returns the previous.
using KvScriptErrorSink = std::function<void(const QString& text)>;
KvScriptErrorSink SetScriptErrorSink(KvScriptErrorSink sink);

// The macro commands' host and the automation the documents see, for the life of the
// object; the JScript engine is registered, the application object made current.
class KvAutomationSetup final {
public:
    explicit KvAutomationSetup(CMyApp& app);
    ~KvAutomationSetup();
    KvAutomationSetup(const KvAutomationSetup&) = delete;
    KvAutomationSetup& operator=(const KvAutomationSetup&) = delete;

    const std::shared_ptr<KvApplicationObject>& Application() const { return m_application; }

private:
    class Impl;
    static Impl& Host();
    Impl* m_impl;
    std::shared_ptr<KvApplicationObject> m_application;
};
