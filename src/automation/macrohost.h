#pragma once
// The macro host: runs macros in the process through a script engine, with the
// application object under the configured name; keeps the main frame's running and
// stop flags; shows script errors. Installing it also makes the font documents know
// when a script opens them.

#include "automation/scriptengine.h"
#include "shell/macrocommandhost.h"

#include <memory>

class CMainFrame;
class CMyApp;
class KvApplicationObject;

// The message a failed run shows (the script-error dialog's text).
QString ScriptErrorText(const KvScriptError& error);

// Runs one macro; every failure is shown to the user and swallowed. The running flag
// is on from before the text is loaded until the run ends, on every path.
void RunMacro(CMainFrame& frame, bool vbscript, const QString& objectName, const QString& entry,
              const QString& text);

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
