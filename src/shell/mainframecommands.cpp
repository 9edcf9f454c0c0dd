// CMainFrame's commands and private messages: the command bindings of its message
// map, the Tools and Window menus, the character table toggle, the glyph filters of
// the Filter menu, dropped files, the pending imported outline, and the frame's side
// of the batch copy.

#include "shell/mainframe.h"

#include "chartable/chartablewnd.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "framework/activechildtracker.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "framework/dialogbuttons.h"
#include "framework/doctemplate.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/instancelauncher.h"
#include "platform/settingsstore.h"
#include "platform/refusalcause.h"
#include "platform/stringtable.h"
#include "shell/aboutdlg.h"
#include "shell/batchcopyrun.h"
#include "shell/gaijicreation.h"
#include "shell/charopen.h"
#include "shell/chartablehost.h"
#include "shell/childframe.h"
#include "shell/filecopy.h"
#include "shell/fileimport.h"
#include "shell/filecopydlg.h"
#include "shell/fontdocument.h"
#include "shell/helpviewer.h"
#include "shell/helpwindow.h"
#include "shell/macrocommandhost.h"
#include "shell/glyphfilterrun.h"
#include "shell/makemiddlefiledlg.h"
#include "shell/myapp.h"
#include "shell/outlinewindows.h"
#include "shell/pluginlist.h"
#include "shell/printcommand.h"
#include "shell/progressdlg.h"
#include "shell/windowmanagerdlg.h"
#include "shell/windowtilingcommands.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLayout>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QWhatsThis>

#include <new>

namespace {

using namespace kvcmd;

constexpr int kIdsExecuteFailed = 10022;       // "実行に失敗しました。"
constexpr int kIdsNoMemory = 10028;
constexpr int kTooManyPoints = 10000;

const QString kSectionSettings = QStringLiteral("Settings");

// Character-map programs of the desktop, in the order they are tried.
const char* const kCharMapPrograms[] = {"gucharmap", "gnome-characters", "kcharselect"};
const QString kMsgNoCharMap =
    QStringLiteral("文字コード表を起動できません。\n文字コード表のプログラム（%1 のいずれか）がインストールされていません。");

// The filter commands of the Filter menu: they act on the glyph of the active edit
// window, so they stand after its document in the chain and are there only while a
// font's edit window is active.
class KvFilterCommands final : public KvCommandTarget {
public:
    KvFilterCommands(CMainFrame& frame, CMyApp* app) : m_frame(frame), m_app(app) {}

    bool OnCommand(int id) override
    {
        if (!Applies())
            return false;
        if (id == kFilterSettings) {
            OnFilterSettings();
            return true;
        }
        const DynamicMenuDef* filter = m_app->Plugins().FilterById(id);
        if (!filter)
            return false;
        if (CKanvelView* view = m_frame.ActiveOutlineView())
            RunGlyphFilter(*view, *filter, &m_frame);
        return true;
    }

    bool OnUpdate(KvCmdUI& ui) override
    {
        if (!Applies())
            return false;
        if (ui.Id() == kFilterSettings) {
            ui.Enable(HasFilterWithSettings());
            return true;
        }
        if (!m_app->Plugins().FilterById(ui.Id()))
            return false;
        ui.Enable(true);
        return true;
    }

private:
    bool Applies() const { return m_app && m_frame.ActiveOutlineView(); }

    bool HasFilterWithSettings() const
    {
        for (const DynamicMenuDef& f : m_app->Plugins().Filters()) {
            if (f.hasSettings)
                return true;
        }
        return false;
    }

    void OnFilterSettings()
    {
        std::vector<const DynamicMenuDef*> withSettings;
        QStringList names;
        for (const DynamicMenuDef& f : m_app->Plugins().Filters()) {
            if (f.hasSettings) {
                withSettings.push_back(&f);
                names << f.name;
            }
        }
        if (withSettings.empty())
            return;
        CSelectFilterDlg dialog(names, std::clamp(m_lastChoice, 0, int(names.size()) - 1), &m_frame);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const int position = dialog.Chosen();
        // OK with nothing selected chooses no filter.
        if (position < 0 || position >= int(withSettings.size()))
            return;
        m_lastChoice = position;
        CKanvelView* view = m_frame.ActiveOutlineView();
        const uint16_t em = view ? view->Document().m_head.unitsPerEm : 0;
        OpenFilterSettings(*withSettings[size_t(position)], em, &m_frame);
    }

    CMainFrame& m_frame;
    CMyApp* m_app;
    int m_lastChoice = 0;
};

bool HasExtension(const QString& path, std::initializer_list<const char*> extensions)
{
    const QString suffix = QFileInfo(path).suffix();
    for (const char* e : extensions) {
        if (suffix.compare(QLatin1String(e), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------

KvDropAction DropActionFor(const QString& path, bool importBmpAuto)
{
    if (importBmpAuto && HasExtension(path, {"jpg", "jpeg", "jpe", "png", "bmp"}))
        return KvDropAction::ImportImage;
    if (HasExtension(path, {"jpg", "jpeg", "jpe", "png"}))
        return KvDropAction::OpenImage;
    if (HasExtension(path, {"svg"}))
        return KvDropAction::ImportSvg;
    if (HasExtension(path, {"emf"}))
        return KvDropAction::ImportEmf;
    if (HasExtension(path, {"csv"}))
        return KvDropAction::ImportCsv;
    return KvDropAction::OpenDocument;
}

bool DropActionNeedsFont(KvDropAction action)
{
    return action == KvDropAction::ImportSvg || action == KvDropAction::ImportEmf || action == KvDropAction::ImportCsv;
}


// ---------------------------------------------------------------------------

void CMainFrame::BindCommands()
{
    m_pFilterTarget = std::make_unique<KvFilterCommands>(*this, m_pApp);

    On(kFileBatchCopy, [this] { OnFileCopy(); });
    On(kFileGaiji, [this] { RunFileCreateGaiji(*this); });
    On(kFileMakeMiddleFont, [this] { RunMakeMiddleFileCommand(*this); });
    m_pPrint = std::make_unique<KvPrintCommand>(*this);
    On(kFilePrint, [this] { m_pPrint->PrintGlyphs(); }, [this](KvCmdUI& ui) { ui.Enable(ActiveOutlineView() != nullptr); });
    SetMessageHandler(kvmsg::kPrintFromPreview, [](CMainFrame& frame, uintptr_t, intptr_t) {
        frame.PrintCommand().PrintFromPreview();
    });
    SetMessageHandler(kvmsg::kReturnToPrintSettings, [](CMainFrame& frame, uintptr_t, intptr_t) {
        frame.PrintCommand().ReturnToPrintSettings();
    });
    On(kRunFontsControlPanel, [this] { OnToolFontsControlPanel(); });
    On(kRunCharMap, [this] { OnToolCharMap(); });
    On(kDeleteAllSettings, [this] { OnToolDeleteAllSettings(); });
    On(kViewCharTable, [this] { OnViewCharTable(); }, [this](KvCmdUI& ui) {
        ui.Enable(m_pOutlineDoc != nullptr && !m_bGaijiMode);
        ui.SetCheck(IsCharTableWndOpen());
    });
    // The macro commands: the host runs macros, the frame keeps the flags. A run
    // refuses a second one; the stop only asks, the members that check it end the run.
    On(kMacroDialog, [this] {
        if (!m_bMacroRunning && CurrentMacroCommandHost())
            CurrentMacroCommandHost()->OnToolMacro(*this);
    }, [this](KvCmdUI& ui) { ui.Enable(!m_bMacroRunning); });
    On(kMacroStop, [this] {
        if (m_bMacroRunning)
            m_bMacroStopRequest = true;
    }, [this](KvCmdUI& ui) { ui.Enable(m_bMacroRunning); });
    On(kMacroRepeat, [this] {
        if (!m_bMacroRunning && !m_strLastMacroPath.isEmpty() && CurrentMacroCommandHost())
            CurrentMacroCommandHost()->OnToolRerunMacro(*this);
    }, [this](KvCmdUI& ui) { ui.Enable(!m_bMacroRunning && !m_strLastMacroPath.isEmpty()); });
    On(kDebugMakeMasterFont, [] {});
    On(kDebugTraceShowCmd, [] {});

    // The window arrangement commands act on the child windows: enabled while one is active.
    auto whileChildActive = [this](KvCmdUI& ui) { ui.Enable(m_pTracker->ActiveSubWindow() != nullptr); };
    On(kWindowCascade, [this] {
        SetTabbedMDI(false);
        m_pMdiClient->cascadeSubWindows();
    }, whileChildActive);
    On(kWindowTileHorz, [this] { TileChildren(true); }, whileChildActive);
    On(kWindowTileVert, [this] { TileChildren(false); }, whileChildActive);
    On(kWindowArrange, [this] {
        // Minimised windows line up along the bottom of the area.
        SetTabbedMDI(false);
        int x = 0;
        for (QMdiSubWindow* w : m_pMdiClient->subWindowList()) {
            if (w->isMinimized()) {
                w->move(x, m_pMdiClient->viewport()->height() - w->height());
                x += w->width();
            }
        }
    }, whileChildActive);
    On(kWindowList, [this] { OnWindowList(); }, [this](KvCmdUI& ui) { ui.Enable(CountChildFrames() >= 1); });
    // The main windows of all running instances, this one's included.
    On(kArrangeAllCascade, [this] { ArrangeAllInstances(*this, KvArrangement::Cascade); });
    On(kArrangeAllHorizontal, [this] { ArrangeAllInstances(*this, KvArrangement::SideBySide); });
    On(kArrangeAllVertical, [this] { ArrangeAllInstances(*this, KvArrangement::Stacked); });
    On(kArrangeAllTile, [this] { ArrangeAllInstances(*this, KvArrangement::Tile); });
    On(kAppAbout, [this] { OnAppAbout(); });
    // Help: the manual beside the program, shown in the program's help window; context
    // help asks the widget under the next click for its explanation.
    On(kHelpFinder, [this] { ShowHelp(0); });
    On(kHelp, [this] { ShowHelp(0); });
    On(kDefaultHelp, [this] { ShowHelp(0); });
    On(kContextHelp, [] { QWhatsThis::enterWhatsThisMode(); });
    On(kWindowTabbed, [this] { SetTabbedMDI(!m_bTabbedMDI); }, [this](KvCmdUI& ui) {
        ui.Enable(m_bTabbedMDI || CountChildFrames() > 1);
        ui.SetCheck(m_bTabbedMDI);
    });
    OnUpdateOnly(kZoomSlider, [this](KvCmdUI& ui) {
        ui.Enable(m_pOutlineDoc != nullptr && ActiveOutlineFrame() != nullptr);
    });
}

// --- Messages ---------------------------------------------------------------

void CMainFrame::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    QPointer<CMainFrame> self(this);
    QTimer::singleShot(0, this, [self, message, wParam, lParam] {
        if (self)
            self->SendFrameMessage(message, wParam, lParam);
    });
}

void CMainFrame::SetMessageHandler(uint32_t message, MessageHandler handler)
{
    m_messageHandlers[message] = std::move(handler);
}

void CMainFrame::SendFrameMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Nothing a handler throws passes the event loop.
    try {
        switch (message) {
        case kvmsg::kProgressCancel:
            OnProgressCancel();
            return;
        case kvmsg::kPendingOutlineReady:
            OnPointCountWarning();
            return;
        case kvmsg::kShownCharChanged:
            OnDocumentCodeChanged(wParam);
            return;
        case kvmsg::kFileCheckCancel:
            OnFileCheckCancel();
            return;
        case kvmsg::kRelayout:
            OnRelayout();
            return;
        default:
            break;
        }
        // The messages of the sheets, the print preview and the toolbar size check
        // are handled by what their modules installed; the sheets' two act on the
        // active child's document only.
        if ((message == kvmsg::kApplyCharMetrics || message == kvmsg::kApplyOptions) && !ActiveFontDocument())
            return;
        if (const auto it = m_messageHandlers.find(message); it != m_messageHandlers.end() && it->second)
            it->second(*this, wParam, lParam);
    } catch (const std::bad_alloc&) {
        CurrentHost().MessageBox(KvLoadString(kIdsNoMemory), KvHost::Buttons::Ok, KvHost::Icon::Error);
    } catch (const std::exception& e) {
        CurrentHost().MessageBox(QString::fromLocal8Bit(e.what()), KvHost::Buttons::Ok, KvHost::Icon::Error);
    } catch (...) {
    }
}

void CMainFrame::OnProgressCancel()
{
    m_nMiddleFontAbort = 1;
    m_nBatchCopyAbort = 1;
}

void CMainFrame::OnFileCheckCancel()
{
    if (m_pOutlineDoc)
        m_pOutlineDoc->RequestFileCheckCancel();
}

void CMainFrame::OnRelayout()
{
    if (QLayout* l = layout())
        l->activate();
    update();
    m_pMdiClient->viewport()->update();
}

void CMainFrame::OnPointCountWarning()
{
    if (m_arrPendingOutline.size() > size_t(kTooManyPoints) && !m_bNoManyPointsWarning) {
        if (CurrentHost().ShowNoticeWithDontShowAgain(
                KvLoadString(kIdsProgramName),
                QStringLiteral("制御点の数が10,000を越えています。\nフォントとして正しく認識されない可能性があります。")))
            m_bNoManyPointsWarning = true;
    }
    // The first outline window from the active one on, going round the windows once;
    // without one the outline has nowhere to go and is dropped.
    std::vector<CGlyphPoint> points = std::move(m_arrPendingOutline);
    m_arrPendingOutline.clear();
    const int advance = m_nPendingAdvance;
    m_nPendingAdvance = -1;
    const QList<QMdiSubWindow*> windows = m_pMdiClient->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        auto* frame = qobject_cast<CChildFrame*>(windows[i]->widget());
        if (!frame)
            continue;
        m_pMdiClient->setActiveSubWindow(windows[i]);
        // The whole glyph is drawn again: what the tracing window covered is repainted
        // when it goes, but the rest of the view would still show the glyph as it was.
        if (frame->FontDocument().Doc().InsertPendingOutline(std::move(points), advance)) {
            if (CKanvelView* view = frame->GetActiveOutlineView())
                view->viewport()->update();
        }
        break;
    }
    if (CCharTableWnd* table = CurrentCharTable())
        table->RepaintCells();
}

void CMainFrame::OnDocumentCodeChanged(uintptr_t wParam)
{
    CChildFrame* frame = ActiveOutlineFrame();
    if (!frame)
        return;
    if (wParam == 1)
        m_bHistoryNavigation = false;
    RefreshGridView(true);
    if (CCharTableWnd* table = CurrentCharTable())
        table->RepaintCells();
    QMdiSubWindow* sub = frame->SubWindow();
    if (sub && sub->isMaximized() && wParam == 0 && !m_bTabbedMDI)
        SetTabbedMDI(true);
    if (CKanvelView* view = frame->GetActiveOutlineView())
        view->setFocus();
}

// --- Dropped files ----------------------------------------------------------

void CMainFrame::HandleDroppedFiles(const QStringList& paths)
{
    activateWindow();
    uint32_t importBmpAuto = 0;
    RegReadDWORD(kSectionSettings, QStringLiteral("ImportBMPAuto"), importBmpAuto);
    for (const QString& path : paths) {
        try {
            const KvDropAction action = DropActionFor(path, importBmpAuto != 0);
            if (DropActionNeedsFont(action) && !m_pOutlineDoc)
                continue;
            switch (action) {
            case KvDropAction::ImportImage:
                ImportImageFile(path, true);
                break;
            case KvDropAction::OpenImage:
                OpenImageDocument(path);
                break;
            case KvDropAction::ImportSvg:
                ImportFileIntoActiveGlyph(*m_pOutlineDoc, KvImportKind::Svg, path,
                                          double(ImportSliderPosition()) / 10.0, true);
                break;
            case KvDropAction::ImportEmf:
                ImportFileIntoActiveGlyph(*m_pOutlineDoc, KvImportKind::Metafile, path,
                                          double(ImportSliderPosition()) / 10.0, true);
                break;
            case KvDropAction::ImportCsv:
                ImportFileIntoActiveGlyph(*m_pOutlineDoc, KvImportKind::PointCsv, path, 0.0, true);
                break;
            case KvDropAction::OpenDocument:
                if (m_pApp)
                    m_pApp->OpenDocumentFile(path);
                break;
            }
        } catch (const std::bad_alloc&) {
            CurrentHost().MessageBox(KvLoadString(kIdsNoMemory), KvHost::Buttons::Ok, KvHost::Icon::Error);
        }
    }
}

KvDocument* CMainFrame::OpenImageDocument(const QString& path)
{
    if (!m_pApp)
        return nullptr;
    KvDocTemplate* images = m_pApp->DocManager().FindTemplateByTypeName(QStringLiteral("Kanvel BmpDocument"));
    return images ? images->OpenDocumentFile(path) : nullptr;
}

KvImageImportResult CMainFrame::ImportImageFile(const QString& path, bool showMessages)
{
    // Never through a tracing window: one left open would take the place of the edit
    // window as the active one, and its outline would go to whichever glyph is active
    // when someone finishes it.
    if (!m_pOutlineDoc)
        return {};
    return TraceImageIntoActiveGlyph(*m_pOutlineDoc, path, showMessages);
}

// --- Tools ------------------------------------------------------------------

void CMainFrame::OnToolCharMap()
{
    // The desktop's character map: the first of those known that is installed. A
    // desktop without one is told so, and one that does not start is reported as the
    // other outside programs are.
    QStringList names;
    for (const char* name : kCharMapPrograms) {
        names << QLatin1String(name);
        const QString program = QStandardPaths::findExecutable(QLatin1String(name));
        if (program.isEmpty())
            continue;
        if (!QProcess::startDetached(program, {}))
            CurrentHost().MessageBox(KvLoadString(kIdsExecuteFailed), KvHost::Buttons::Ok, KvHost::Icon::Error);
        return;
    }
    CurrentHost().MessageBox(kMsgNoCharMap.arg(names.join(QStringLiteral("、"))), KvHost::Buttons::Ok,
                             KvHost::Icon::Warning);
}

void CMainFrame::OnToolFontsControlPanel()
{
    const QString folder = QDir::homePath() + QStringLiteral("/.local/share/fonts");
    if (!QDir().mkpath(folder) || !QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        CurrentHost().MessageBox(KvLoadString(kIdsExecuteFailed));
}

void CMainFrame::OnToolDeleteAllSettings()
{
    const QString name = KvLoadString(kIdsProgramName);
    const QString question = name + QStringLiteral("のWindowsレジストリや設定データを全て削除し、初期状態に戻します。\n")
                             + name + QStringLiteral("は再起動されます。");
    if (CurrentHost().MessageBox(question, KvHost::Buttons::OkCancel, KvHost::Icon::Warning) == KvHost::IdCancel)
        return;
    if (m_pApp)
        m_pApp->m_bDeleteSettings = true;
    RestartProgram();
    CommandRouter().Execute(kAppExit);
}

// --- Character table ----------------------------------------------------------

void CMainFrame::OnViewCharTable()
{
    KvFontDocument* font = m_pApp ? FindFontDocument(m_pApp->DocManager(), m_pOutlineDoc) : nullptr;
    if (!font || m_bGaijiMode)
        return;
    m_pOutlineDoc->CommitViewGlyph();
    ToggleCharTableWnd(*font, this, m_pMdiClient);
}

void CMainFrame::ShowCharTableWnd()
{
    if (KvFontDocument* font = m_pApp ? FindFontDocument(m_pApp->DocManager(), m_pOutlineDoc) : nullptr)
        ::ShowCharTableWnd(*font, this, m_pMdiClient);
}

CCharTableWnd* CMainFrame::CharTableWnd() const
{
    return CurrentCharTable();
}

void CMainFrame::RecreateCharTableWnd()
{
    CloseCharTableOf(nullptr);
    OnViewCharTable();
}

void CMainFrame::CloseCharTableWnd()
{
    // The document asks as it closes: the window goes at once, before the document
    // it draws from.
    CloseCharTableOf(nullptr);
}

// --- Window menu ----------------------------------------------------------------

void CMainFrame::TileChildren(bool horizontal)
{
    SetTabbedMDI(false);
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_pMdiClient->subWindowList()) {
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    }
    const std::vector<QRect> rects = TileRects(m_pMdiClient->viewport()->rect(), int(windows.size()), horizontal);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        windows[i]->setGeometry(rects[size_t(i)]);
    }
}

void CMainFrame::SetTabbedMDI(bool tabbed)
{
    if (tabbed == m_bTabbedMDI || (tabbed && CountChildFrames() < 2))
        return;
    m_bTabbedMDI = tabbed;
    QMdiSubWindow* active = m_pTracker->ActiveSubWindow();
    if (tabbed) {
        m_pMdiClient->setViewMode(QMdiArea::TabbedView);
        m_pMdiClient->setTabsClosable(true);
        m_pMdiClient->setTabPosition(QTabWidget::North);
        m_pMdiClient->setTabShape(QTabWidget::Rounded);
        m_pMdiClient->ShowTitlesLiterally();
        if (active)
            m_pMdiClient->setActiveSubWindow(active);
    } else {
        m_pMdiClient->setViewMode(QMdiArea::SubWindowView);
        if (active && CountChildFrames() > 1) {
            active->showNormal();
            active->raise();
        }
    }
    PostMessage(kvmsg::kRelayout, 0, 0);
}

void CMainFrame::LeaveTabsIfSingleChild()
{
    if (m_bTabbedMDI && CountChildFrames() < 2)
        SetTabbedMDI(false);
}

void CMainFrame::CloseOtherChildFrames(QWidget* keep)
{
    if (CountChildFrames() < 2)
        return;
    // Collected first: closing changes the list.
    QList<QPointer<QMdiSubWindow>> others;
    for (QMdiSubWindow* w : m_pMdiClient->subWindowList()) {
        if (w != keep && w->widget() != keep)
            others << w;
    }
    for (const QPointer<QMdiSubWindow>& w : others) {
        if (w)
            w->close();
    }
}

void CMainFrame::OnWindowNewForDocument()
{
    CKanvelView* view = ActiveOutlineView();
    KvFontDocument* font = ActiveFontDocument();
    if (!view || !font) {
        CurrentHost().MessageBox(QStringLiteral("コマンドの実行に失敗しました。"), KvHost::Buttons::Ok,
                                 KvHost::Icon::Error);
        return;
    }
    const CCharData& c = view->CurrentChar();
    OpenCharInEditor(*font, true, {c.m_nCode, c.m_nVariationSelector, c.m_nCodeType, c.m_bVertical != 0});
}

void CMainFrame::OnWindowList()
{
    if (m_pMdiClient->subWindowList().isEmpty())
        return;
    CMyWindowsManagerDialog dialog(m_pMdiClient, this);
    dialog.SetLeaveTabs([this] { SetTabbedMDI(false); });
    dialog.exec();
}

QString FindHelpFile(const QString& programFolder)
{
    // The manual built beside the program (in the build folder and where it is
    // installed), else in the installation's documentation folder.
    const QString candidates[] = {
        programFolder + QStringLiteral("/help/index.html"),
        programFolder + QStringLiteral("/../share/doc/kanvel/help/index.html"),
    };
    for (const QString& path : candidates) {
        const QFileInfo info(path);
        if (info.isFile() && info.isReadable())
            return info.canonicalFilePath();
    }
    return {};
}

QUrl HelpUrl(const QString& helpFile, uint32_t context)
{
    QUrl url = QUrl::fromLocalFile(helpFile);
    // A manual written as a web page carries one anchor per help topic.
    if (context != 0 && helpFile.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        url.setFragment(QStringLiteral("hid-%1").arg(context, 0, 16));
    return url;
}

QString StartHelpViewer(const QUrl& page)
{
    const QString file = page.toLocalFile();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return QStringLiteral("ヘルプのファイルがインストールされていません。");
    const KvHelpViewer viewer = FindHelpViewer(file, page.toString());
    if (viewer.program.isEmpty())
        return QStringLiteral("ヘルプを表示するプログラム（ウェブブラウザ）がありません。");
    if (!QProcess::startDetached(viewer.program, viewer.arguments))
        return QStringLiteral("%1 を起動できません。").arg(QFileInfo(viewer.program).fileName());
    return {};
}

void CMainFrame::ShowHelp(uint32_t context)
{
    const QString file = FindHelpFile(KvPluginList::ProgramFolder());
    if (file.isEmpty()) {
        ReportHelpNotStarted(QStringLiteral("ヘルプのファイルがインストールされていません。"));
        return;
    }
    // The program's own window: it needs no browser, so help answers for every user.
    if (!m_pHelpWindow)
        m_pHelpWindow = new CHelpWindow(this);
    m_pHelpWindow->ShowTopic(HelpUrl(file, context));
}

CHelpWindow* CMainFrame::HelpWindow() const
{
    return m_pHelpWindow.data();
}

void CMainFrame::OnAppAbout()
{
    CAboutDlg dialog(this);
    dialog.exec();
}

// --- The active edit window ---------------------------------------------------

CChildFrame* CMainFrame::ActiveOutlineFrame() const
{
    return dynamic_cast<CChildFrame*>(m_pTracker->ActiveChild());
}

KvFontDocument* CMainFrame::ActiveFontDocument() const
{
    CChildFrame* frame = ActiveOutlineFrame();
    return frame ? &frame->FontDocument() : nullptr;
}

CKanvelView* CMainFrame::ActiveOutlineView() const
{
    CChildFrame* frame = ActiveOutlineFrame();
    return frame ? frame->GetActiveOutlineView() : nullptr;
}

int32_t CMainFrame::ActiveViewIndex(const CKanvelDoc& doc) const
{
    const CKanvelView* view = ActiveOutlineView();
    return view && &view->Document() == &doc ? view->ViewDataIndex() : -1;
}

int32_t CMainFrame::FindOutlineViewIndex(const CKanvelDoc& doc)
{
    if (const int32_t active = ActiveViewIndex(doc); active >= 0)
        return active;
    // The most recently active outline window of the document; nothing is activated,
    // so the window the user works in stays in front.
    const QList<QMdiSubWindow*> windows = m_pMdiClient->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        const auto* frame = qobject_cast<CChildFrame*>(windows[i]->widget());
        const CKanvelView* view = frame ? frame->GetActiveOutlineView() : nullptr;
        if (view && &view->Document() == &doc)
            return view->ViewDataIndex();
    }
    return -1;
}

void CMainFrame::RefreshGridView(bool commitEdit)
{
    if (CChildFrame* frame = ActiveOutlineFrame())
        frame->RefreshGrid(commitEdit);
}

KvFontDocument* CMainFrame::FontDocumentOf(CKanvelDoc* doc) const
{
    if (!doc || !m_pApp || !m_pApp->m_pFontTemplate)
        return nullptr;
    for (const auto& document : m_pApp->m_pFontTemplate->Documents()) {
        auto* font = dynamic_cast<KvFontDocument*>(document.get());
        if (font && &font->Doc() == doc)
            return font;
    }
    return nullptr;
}

// --- Batch copy ---------------------------------------------------------------

CDlgProgress* CMainFrame::BatchProgressDialog() const
{
    return m_pBatchProgress.data();
}

void CMainFrame::OnFileCopy()
{
    // One font per instance: with a font open here the copy runs in a new instance.
    if (m_pOutlineDoc) {
        StartNewInstance(QStringLiteral("/FileCopy"));
        return;
    }
    KvBatchCopyFrameHooks hooks;
    hooks.enableBars = [this](bool enable) { EnableToolBars(enable); };
    hooks.openProgress = [this] {
        auto* dialog = new CDlgProgress(this);
        // Cancel leaves the dialog open and tells the frame, which the copy polls.
        dialog->SetCancelHandler([this] { PostMessage(kvmsg::kProgressCancel, 2, 0); });
        m_pBatchProgress = dialog;
        dialog->Create();
    };
    hooks.closeProgress = [this] {
        if (m_pBatchProgress)
            delete m_pBatchProgress.data();
    };
    hooks.postAppExit = [this] { PostCommand(kAppExit); };

    // The run gives everything back however the body ends; an error it throws is
    // reported by the command layer once the run has ended.
    KvBatchCopyRun run(m_bBatchCopyRunning, m_nBatchCopyAbort, m_bExitAfterBatchCopy, std::move(hooks));
    if (const KvBatchCopyBody& body = BatchCopyBodySlot().Get())
        body(run);
    else
        RunFileCopyBody(*this, run);
    run.End();
}
