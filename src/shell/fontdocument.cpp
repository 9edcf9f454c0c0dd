/*
 * Wraps the core font document for the document templates and routes commands to it. A command or
 * a state query goes through the command groups in the order the constructor added them, then to
 * the handlers bound on the object itself. The option and character sheets work indirectly: they
 * post a message to the frame, whose handler looks up the active document and applies the pending
 * values kept there. The handlers therefore have to be set on the frame before a sheet runs.
 */
#include "shell/fontdocument.h"

#include "chartable/maketabletextdlg.h"
#include "commands/boldthin.h"
#include "commands/contourcommands.h"
#include "commands/doccommands.h"
#include "commands/fontinfosheet.h"
#include "commands/glyphclipboard.h"
#include "commands/guidecommands.h"
#include "commands/pointcommands.h"
#include "commands/roundcommands.h"
#include "commands/toolcommands.h"
#include "document/documentframe.h"
#include "document/kanveldoc.h"
#include "editview/activeedit.h"
#include "framework/commandids.h"
#include "shell/childframeembbmp.h"
#include "shell/fileimport.h"
#include "shell/filesave.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"
#include "shell/nameglyphimport.h"
#include "shell/viewcommands.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

KvFontDocument::KvFontDocument() : m_pDoc(std::make_unique<CKanvelDoc>())
{
    // The groups of commands that act on the document's active edit window, asked in
    // this order before the commands bound here.
    const auto activeEdit = [this] { return ActiveEditOf(*m_pDoc); };
    m_commandSets.push_back(std::make_unique<KvDocEditCommands>(activeEdit));
    m_commandSets.push_back(std::make_unique<KvPointCommands>(activeEdit));
    m_commandSets.push_back(std::make_unique<KvClipboardCommands>(activeEdit));
    m_commandSets.push_back(std::make_unique<KvBoldThinCommands>(activeEdit));
    m_commandSets.push_back(std::make_unique<KvCornerRoundCommands>(activeEdit));
    m_commandSets.push_back(std::make_unique<KvGuideCommands>(*m_pDoc));
    m_commandSets.push_back(std::make_unique<KvToolCommands>(activeEdit));
    m_commandSets.push_back(MakeContourCommands(*m_pDoc));
    m_commandSets.push_back(MakeFileImportCommands(*this));
    m_commandSets.push_back(MakeFileSaveCommands(*m_pDoc));
    m_commandSets.push_back(std::make_unique<KvViewCommands>([this] { return ActiveEditView(*m_pDoc); }));

    On(kvcmd::kImportNameGlyphs, [this] { OnImportNameGlyphs(*this, nullptr); },
       [](KvCmdUI& ui) { ui.Enable(!CurrentDocumentFrame().IsEudcMode()); });
    On(kvcmd::kFileCharListText, [this] { RunCharListTextCommand(*m_pDoc, QApplication::activeWindow()); });
    On(kvcmd::kFileMinimizedCmapFont, [this] { m_pDoc->CreateMinimizedCmapFont(); },
       [](KvCmdUI& ui) { ui.Enable(!CurrentDocumentFrame().IsEudcMode()); });
    On(kvcmd::kFileTempInstall, [this] { m_pDoc->ToggleTemporaryInstall(); },
       [this](KvCmdUI& ui) {
           const bool enabled = m_pDoc->CanToggleTemporaryInstall();
           ui.Enable(enabled);
           // The check mark shows only while the command is also enabled.
           ui.SetCheck(enabled && m_pDoc->m_bTempInstalled);
       });
    On(kvcmd::kFileCheck, [this] { m_pDoc->OnFileCheck(); },
       [this](KvCmdUI& ui) { ui.Enable(!m_pDoc->GetPathName().isEmpty()); });
    On(kvcmd::kEditOptions, [this] { OnEditOptions(); });
    On(kvcmd::kSettingsCharInfo, [this] { OnCharInfo(); },
       [this](KvCmdUI& ui) { ui.Enable(!CurrentDocumentFrame().IsEudcMode() && ActiveEditView(*m_pDoc) != nullptr); });
    On(kvcmd::kSettingsFontInfo, [this] {
        RunFontInfoCommand(*m_pDoc, CurrentDocumentFrame().IsEudcMode(), QApplication::activeWindow());
    });
    On(kvcmd::kDebugUnicodeCidCsv, [this] { m_pDoc->WriteUnicodeCidDump(false); });
    On(kvcmd::kDebugUnicodeCidCsvGaiji, [this] { m_pDoc->WriteUnicodeCidDump(true); });
}

// The first group that returns true ends the search, so where two groups handle the same id the
// earlier one wins.
bool KvFontDocument::OnCommand(int id)
{
    for (const std::unique_ptr<KvCommandTarget>& set : m_commandSets)
        if (set->OnCommand(id))
            return true;
    return KvCommandMap::OnCommand(id);
}

// Must ask in the same order as OnCommand; otherwise the menu could show the state of one target
// while another carries out the command.
bool KvFontDocument::OnUpdate(KvCmdUI& ui)
{
    for (const std::unique_ptr<KvCommandTarget>& set : m_commandSets)
        if (set->OnUpdate(ui))
            return true;
    return KvCommandMap::OnUpdate(ui);
}

// Defined here because the header only declares CKanvelDoc, and unique_ptr needs the complete type
// to delete it. Members go in reverse order, so the command groups are destroyed before the
// document they point to.
KvFontDocument::~KvFontDocument() = default;

bool KvFontDocument::OnOpenDocument(const QString& path)
{
    return m_pDoc->OnOpenDocument(path);
}

bool KvFontDocument::OnNewDocument()
{
    return m_pDoc->OnNewDocument();
}

QString KvFontDocument::GetPathName() const
{
    return m_pDoc->GetPathName();
}

bool KvFontDocument::SaveModified()
{
    // The pixels an embedded-bitmap window holds floating are edits too, and a save
    // writes them.
    CommitEmbeddedBitmapSelections(*m_pDoc);
    // Asked after the commit above, which may itself make the document modified. An unmodified
    // document gives true at once, without a question.
    return !m_pDoc->IsModified() || m_pDoc->SaveModified();
}

namespace {

// Null when the current frame is not a CMainFrame; the callers below handle that case.
CMainFrame* OptionsMainFrame()
{
    return dynamic_cast<CMainFrame*>(&CurrentDocumentFrame());
}

KvToolbarSizeState ToolbarSizeStateOf(const CMainFrame* frame)
{
    KvToolbarSizeState state;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the usual 96 dpi is assumed.
    state.dpiKind = DpiToToolbarSizeKind(screen ? qRound(screen->logicalDotsPerInchX()) : 96);
    if (frame) {
        state.followDpi = frame->m_bBtnSizeByOSMetrics;
        state.runningKind = frame->m_nButtonSizeKind;
    } else {
        // With no frame there is no running size to compare, so it is set equal to the size for
        // the screen and the two cannot differ.
        state.runningKind = state.dpiKind;
    }
    return state;
}

// Builds the targets for one round of applying options. They refer to memory and doc without
// owning them, so they must not outlive the document.
std::unique_ptr<KvOptionTargets> OptionTargetsOf(CKanvelDoc& doc, KvOptionSheetMemory& memory)
{
    CMainFrame* frame = OptionsMainFrame();
    // Becomes null when the frame is destroyed, so the restart callback can tell whether there is
    // still a window to post to.
    QPointer<CMainFrame> guard(frame);
    return MakeDocumentOptionTargets(
        doc, ToolbarSizeStateOf(frame), [&memory] { return memory.sheet && memory.sheet->isVisible(); },
        [guard] {
            // This instance is told to exit only after the new one was started; a failed restart
            // leaves the program running.
            if (RestartProgram() && guard)
                guard->PostCommand(kvcmd::kAppExit);
        });
}

} // namespace

// Opens the option sheet. The sheet gets two callbacks that post messages instead of calling the
// document, so the work is done when the frame handles the message.
void KvFontDocument::OnEditOptions()
{
    CMainFrame* frame = OptionsMainFrame();
    if (frame) {
        // The sheet's two messages act on the active child's document.
        frame->SetMessageHandler(kvmsg::kApplyOptions, [](CMainFrame& f, uintptr_t, intptr_t) {
            // The document is looked up when the message arrives and may be null. Nothing of the
            // document that opened the sheet is captured, so the handler stays valid after that
            // one closes.
            if (KvFontDocument* doc = f.ActiveFontDocument())
                doc->ApplyPendingOptions();
        });
        frame->SetMessageHandler(kvmsg::kCheckToolbarButtonSize, [](CMainFrame& f, uintptr_t, intptr_t) {
            if (KvFontDocument* doc = f.ActiveFontDocument())
                CheckToolbarButtonSizeKind(*OptionTargetsOf(doc->Doc(), doc->OptionSheetMemory()));
        });
    }
    // Asks for the current frame at the time of posting, not when the sheet was opened.
    const auto post = [](uint32_t message) { CurrentDocumentFrame().PostMessage(message, 0, 0); };
    RunOptionsCommand(*m_pDoc, m_options, ToolbarSizeStateOf(frame), CurrentDocumentFrame().IsEudcMode(),
                      [post] { post(kvmsg::kApplyOptions); }, [post] { post(kvmsg::kCheckToolbarButtonSize); },
                      QApplication::activeWindow());
}

void KvFontDocument::ApplyPendingOptions()
{
    // The targets are a temporary that lives until ApplyOptions returns.
    ApplyOptions(*m_pDoc, m_options.pending, *OptionTargetsOf(*m_pDoc, m_options));
}

// Follows the same path as the option sheet: the handler is set first, the sheet posts
// kApplyCharMetrics, and the active document then applies its pending metrics.
void KvFontDocument::OnCharInfo()
{
    if (CMainFrame* frame = OptionsMainFrame()) {
        frame->SetMessageHandler(kvmsg::kApplyCharMetrics, [](CMainFrame& f, uintptr_t, intptr_t) {
            if (KvFontDocument* doc = f.ActiveFontDocument())
                doc->ApplyPendingCharMetrics();
        });
    }
    RunCharInfoCommand(*m_pDoc, m_charInfo, CurrentDocumentFrame().IsEudcMode(),
                       [] { CurrentDocumentFrame().PostMessage(kvmsg::kApplyCharMetrics, 0, 0); },
                       QApplication::activeWindow());
}

void KvFontDocument::ApplyPendingCharMetrics()
{
    // The metrics go to the glyph whose edit window is active when the message is handled; with
    // none active they are not applied.
    if (std::unique_ptr<KvActiveEdit> edit = ActiveEditOf(*m_pDoc))
        ApplyCharMetrics(*edit, m_charInfo.pending, m_charInfo.record);
}
