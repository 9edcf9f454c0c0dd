// glyphtool macro FONT MACRO
//
// Runs MACRO (".vbs" VBScript or ".js" JScript, the extension in any letter case)
// through the macro host on FONT, opened in an edit window at its first character in
// a main frame off screen, as ツール > マクロの再実行 runs a macro file. Instead of
// dialogs, each message box's text and each script error's text (what the error
// dialog would show) is printed on standard output, a line each. Exit 1 when the font
// was refused or an error went unhandled, 0 otherwise. The font file is written only
// when the macro itself saves it: a question whether to save is answered No. The
// fonts the run opens stay out of the user's recent-file list.

#include "glyphtool.h"

#include "automation/macrohost.h"
#include "document/templatefonts.h"
#include "framework/commandregistry.h"
#include "platform/host.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"
#include "shell/outlinewindows.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kMacroUsage = "macro FONT MACRO.vbs|MACRO.js";

// Prints every message as one line: on standard error while the font opens (a
// refusal), on standard output while the macro runs. A question is answered No (or
// Cancel): asked whether to save, the tool leaves the font it opened as it was.
class MacroToolHost final : public KvHost {
public:
    bool m_bRunning = false;

    int MessageBox(const QString& text, Buttons buttons, Icon, const QString&) override
    {
        std::FILE* out = m_bRunning ? stdout : stderr;
        std::fprintf(out, "%s\n", text.toUtf8().constData());
        std::fflush(out);
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? IdNo
               : buttons == Buttons::RetryCancel                            ? IdCancel
                                                                            : IdOk;
    }
};

// The program's main frame with the outline template, as the program starts it,
// without the parts that talk to other instances. Torn down in reverse.
class MacroToolShell {
public:
    MacroToolShell()
    {
        m_pPreviousHost = SetCurrentHost(&m_host);
        // The user's recent-file list is the window's: the tool's fonts stay out of it.
        m_app.LeaveRecentFileListAlone();
        m_app.m_pFontTemplate = m_app.DocManager().AddTemplate(std::make_unique<KvDocTemplate>(
            kTemplateOutline, QStringLiteral("\nKanvel\nKanvel\nTrueTypeﾌｫﾝﾄﾌｧｲﾙ (*.ttf)\n.ttf\nKanvel.Document\nKanvel Document"),
            [] { return std::make_unique<KvFontDocument>(); }));
        m_pFrame = new CMainFrame(&m_app);
        SetDocumentFrame(m_pFrame);
        SetCurrentCommandRegistry(&m_app.Commands());
        InstallOutlineFrameFactory(*m_app.m_pFontTemplate, m_pFrame->MdiClient());
        m_pFrame->resize(1000, 700);
        m_pFrame->show();
        // DoFilter runs the filters the program would list: those of the Filter
        // folder beside the program whose templates the tool found.
        m_app.Plugins().ScanFilterPlugins(TemplateProgramFolder());
        m_automation = std::make_unique<KvAutomationSetup>(m_app);
    }
    ~MacroToolShell()
    {
        m_host.m_bRunning = false;
        // The documents go while the automation they were built under is still there.
        m_app.DocManager().CloseAllDocuments();
        m_automation.reset();
        SetOutlineMdiArea(nullptr);
        SetCurrentCommandRegistry(nullptr);
        SetDocumentFrame(nullptr);
        delete m_pFrame;
        SetCurrentHost(m_pPreviousHost);
    }
    MacroToolShell(const MacroToolShell&) = delete;
    MacroToolShell& operator=(const MacroToolShell&) = delete;

    bool Open(const QString& font) { return m_app.OpenDocumentFile(font) != nullptr; }

    bool Run(const QString& macro)
    {
        m_host.m_bRunning = true;
        const KvScriptErrorSink previous = SetScriptErrorSink([](const QString& text) {
            std::printf("%s\n", text.toUtf8().constData());
            std::fflush(stdout);
        });
        const bool ran = RunMacroFile(*m_pFrame, macro);
        SetScriptErrorSink(previous);
        m_host.m_bRunning = false;
        return ran;
    }

private:
    MacroToolHost m_host;
    KvHost* m_pPreviousHost = nullptr;
    CMyApp m_app;
    CMainFrame* m_pFrame = nullptr;
    std::unique_ptr<KvAutomationSetup> m_automation;
};

} // namespace

int RunMacroVerb(const QStringList& args)
{
    if (args.size() != 2)
        return VerbUsage(kMacroUsage);
    const QString suffix = QFileInfo(args[1]).suffix();
    if (suffix.compare(QLatin1String("vbs"), Qt::CaseInsensitive) != 0
        && suffix.compare(QLatin1String("js"), Qt::CaseInsensitive) != 0)
        return VerbUsage(kMacroUsage);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "glyphtool macro: the edit window needs a widget application\n");
        return 1;
    }
    FindToolTemplates();
    MacroToolShell shell;
    if (!shell.Open(args[0]))
        return 1;
    return shell.Run(args[1]) ? 0 : 1;
}
