/*
 * Both macro commands end in RunMacro: the dialog command passes it the text the dialog holds, and
 * the rerun command goes through RunMacroFile, which reads the file again. RunMacro raises the
 * frame's flags, hands the run to RunMacroInHost and turns its ending into at most one message.
 * KvAutomationSetup connects this to the program by installing one Impl, which outlives it, as
 * both command host and document automation. The Impl reaches the application object through its
 * link to the setup, and that link is null once the setup is gone.
 */
#include "automation/macrohost.h"

#include "automation/applicationobject.h"
#include "automation/jscriptengine.h"
#include "automation/vbscriptengine.h"
#include "automation/macrodialogs.h"
#include "automation/macrofiles.h"
#include "automation/macroprocess.h"
#include "document/documentautomation.h"
#include "platform/host.h"
#include "platform/settingsstore.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"

#include <QFileInfo>
#include <QPointer>

#include <utility>

namespace {

const QString kMacroSection = QStringLiteral("Settings");

QString SettingOr(const char* name, const QString& fallback)
{
    QString value;
    if (RegReadString(kMacroSection, QLatin1String(name), value))
        return value;
    return fallback;
}

// Returned by reference so that SetScriptErrorSink can exchange the stored sink in place.
KvScriptErrorSink& ScriptErrorSink()
{
    static KvScriptErrorSink sink;
    return sink;
}

void ShowScriptError(CMainFrame& frame, const QString& text)
{
    if (const KvScriptErrorSink& sink = ScriptErrorSink()) {
        sink(text);
        return;
    }
    CScriptErrMesDlg dialog(text, &frame);
    dialog.exec();
}

} // namespace

QString ScriptErrorText(const KvScriptError& error)
{
    // Tested first, so a missing entry hides any line or number the error also carries.
    if (error.entryMissing)
        return QStringLiteral("マクロの内容が無効です");
    // Without a line, only the stop and the memory error keep their own description; any other
    // number gets the general text.
    if (error.line == 0)
        return error.number == kScriptStoppedByUser || error.number == kScriptOutOfMemory
                   ? error.description
                   : QStringLiteral("マクロの内容が間違っています。");
    return QStringLiteral("行番号=%1\r\n%2").arg(error.line).arg(error.description);
}

KvScriptErrorSink SetScriptErrorSink(KvScriptErrorSink sink)
{
    return std::exchange(ScriptErrorSink(), std::move(sink));
}

bool RunMacro(CMainFrame& frame, bool vbscript, const QString& objectName, const QString& entry,
              const QString& text, const QString& name)
{
    // RunMacroInHost handles window events during the run, so the frame can be destroyed before it
    // returns; after that call the frame may be used only while this pointer is not null.
    QPointer<CMainFrame> guard(&frame);
    frame.m_bMacroRunning = true;
    frame.m_bMacroStopRequest = false;
    // Clears the flags on every return. They are still set while an error dialog is open, because
    // the dialog runs before RunMacro returns.
    struct ClearFlags {
        QPointer<CMainFrame>& frame;
        ~ClearFlags()
        {
            if (frame) {
                frame->m_bMacroRunning = false;
                frame->m_bMacroStopRequest = false;
            }
        }
    } clearFlags{guard};

    const KvScriptLanguage language = vbscript ? KvScriptLanguage::VBScript : KvScriptLanguage::JScript;
    // Uses the frame by reference, so it may be called only while the frame exists.
    const auto noEngine = [&frame] {
        CMesScriptControlDlg notice(&frame);
        notice.exec();
        return false;
    };
    // Asked before any host is used; the host can still report NoEngine for itself below.
    if (!ScriptEngineRegistered(language))
        return noEngine();
    KvScriptRun run;
    run.text = text;
    run.objectName = objectName;
    run.application = CurrentApplicationObject();
    run.entry = entry;
    // A destroyed frame counts as a stop request, so a macro does not run on without its window.
    run.stopRequested = [guard] { return !guard || guard->m_bMacroStopRequest; };
    KvScriptError error;
    switch (RunMacroInHost(language, run, error)) {
    case KvHostEnding::Succeeded:
        return true;
    case KvHostEnding::NoEngine:
    case KvHostEnding::CannotStart:
        return guard ? noEngine() : false;
    case KvHostEnding::Failed:
        break;
    case KvHostEnding::Stopped:
        // The macro was ended without a report, so the error is made here; its number is one that
        // ScriptErrorText lets through with its description.
        error = KvScriptError{};
        error.number = kScriptStoppedByUser;
        error.description = QStringLiteral("ユーザにより中止されました。");
        break;
    case KvHostEnding::OutOfMemory:
        error = KvScriptError{};
        error.number = kScriptOutOfMemory;
        error.description = QStringLiteral("メモリが足りません。");
        break;
    case KvHostEnding::Crashed:
        // There is no script error to format here, so the message is built from the macro's name
        // and the function returns at once.
        if (guard)
            ShowScriptError(*guard, MacroHostEndedText(name));
        return false;
    }
    if (guard)
        ShowScriptError(*guard, ScriptErrorText(error));
    return false;
}

QString MacroHostEndedText(const QString& name)
{
    const QString macro = name.isEmpty() ? QStringLiteral("マクロ") : QStringLiteral("マクロ「%1」").arg(name);
    return QStringLiteral("%1の実行が異常終了しました。Kanvelと開いている文書は影響を受けていません。").arg(macro);
}

bool RunMacroFile(CMainFrame& frame, const QString& path)
{
    QString text;
    QString message;
    // RunMacro is not reached on this path, so the running flag is never raised and the script
    // error sink is not used.
    if (!ReadMacroFile(path, text, message)) {
        CurrentHost().MessageBox(message);
        return false;
    }
    // The name serves only the message of a crashed host; "a.b.vbs" gives "a.b".
    return RunMacro(frame, IsVBScriptPath(path), SettingOr("strMacroObjName", QStringLiteral("Application")),
                    SettingOr("strMacroStartup", QStringLiteral("Main")), text, QFileInfo(path).completeBaseName());
}

// ---------------------------------------------------------------------------

class KvAutomationSetup::Impl final : public KvMacroCommandHost, public KvDocumentAutomation {
public:
    Impl() = default;

    void OnToolMacro(CMainFrame& frame) override
    {
        // The host starts while the user chooses, so that the macro starts at once.
        PrewarmMacroHost();
        CMacroDlg dialog(&frame);
        dialog.m_strMacroName = frame.m_strLastMacroName;
        dialog.m_strMacroFolder = SettingOr("strMacroFolder", QString());
        dialog.m_strStartup = SettingOr("strMacroStartup", QStringLiteral("Main"));
        dialog.m_strObjectName = SettingOr("strMacroObjName", QStringLiteral("Application"));
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Stored before the run, so a macro that fails can still be rerun; a cancelled dialog
        // leaves the earlier values.
        frame.m_strLastMacroName = dialog.m_strMacroName;
        frame.m_strLastMacroPath = dialog.m_strMacroPath;
        RunMacro(frame, dialog.m_bVBScript, dialog.m_strObjectName, dialog.m_strStartup, dialog.m_strMacroText,
                 dialog.m_strMacroName);
        // A host serves one run only, so another is made ready for the next.
        PrewarmMacroHost();
    }

    void OnToolRerunMacro(CMainFrame& frame) override
    {
        // The object name and entry are read from the settings again, so changes made since the
        // last run apply.
        RunMacroFile(frame, frame.m_strLastMacroPath);
        PrewarmMacroHost();
    }

    bool IsAutomationCall() const override
    {
        return m_owner && m_owner->m_application && m_owner->m_application->IsAutomationCall();
    }
    QVariant AutomationFontMember() const override
    {
        return m_owner && m_owner->m_application ? m_owner->m_application->OpenOption() : QVariant();
    }
    void UnlockAutomation() override
    {
        if (m_owner && m_owner->m_application)
            m_owner->m_application->ForgetClosedDocuments();
    }

    // Set only during the setup's life; documents may call the overrides above later, so each of
    // those tests it first.
    KvAutomationSetup* m_owner = nullptr;
    KvMacroCommandHost* m_pPreviousCommands = nullptr;
    KvDocumentAutomation* m_pPreviousAutomation = nullptr;
};

// A document remembers the automation it was built under and tells it when it goes,
// which may be after the setup ended (a document the program's end closes late): the
// host therefore lives as long as the process and only forgets its setup.
KvAutomationSetup::Impl& KvAutomationSetup::Host()
{
    static Impl host;
    return host;
}

KvAutomationSetup::KvAutomationSetup(CMyApp& app)
    : m_impl(&Host()), m_application(std::make_shared<KvApplicationObject>(app, MakeInstalledFontServices()))
{
    // Set before the Impl is installed below, so that a call arriving through either hook finds
    // the application object.
    m_impl->m_owner = this;
    SetCurrentApplicationObject(m_application);
    RegisterScriptEngine(KvScriptLanguage::JScript, [] { return MakeJScriptEngine(); });
    RegisterScriptEngine(KvScriptLanguage::VBScript, [] { return MakeVBScriptEngine(); });
    m_impl->m_pPreviousCommands = SetMacroCommandHost(m_impl);
    m_impl->m_pPreviousAutomation = SetDocumentAutomation(m_impl);
}

KvAutomationSetup::~KvAutomationSetup()
{
    // The hooks go back to their previous holders first, and the owner link is cleared before
    // m_application is released, which happens after this body.
    SetDocumentAutomation(m_impl->m_pPreviousAutomation);
    SetMacroCommandHost(m_impl->m_pPreviousCommands);
    RegisterScriptEngine(KvScriptLanguage::JScript, {});
    RegisterScriptEngine(KvScriptLanguage::VBScript, {});
    SetCurrentApplicationObject(nullptr);
    m_impl->m_owner = nullptr;
}
