#include "shell/myapp.h"

#include "document/documentframe.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/filedialog.h"
#include "framework/pump.h"
#include "framework/windowsfaces.h"
#include "platform/apppaths.h"
#include "platform/exceptions.h"
#include "platform/filepaths.h"
#include "platform/folders.h"
#include "platform/instancelauncher.h"
#include "platform/regularfile.h"
#include "platform/fileerrors.h"
#include "platform/settingsstore.h"
#include "platform/stringtable.h"
#include "shell/chartablehost.h"
#include "shell/childframe.h"
#include "shell/childframebmp.h"
#include "shell/childframeembbmp.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/outlinewindows.h"
#include "shell/programicon.h"
#include "shell/progressdlg.h"
#include "shell/relationshipwndhost.h"
#include "shell/selectinstalleddlg.h"
#include "shell/previewwndhost.h"
#include "shell/qttranslations.h"
#include "shell/windowtilingcommands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <clocale>
#include <cstdlib>
#include <ctime>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace kvcmd;

constexpr int kIdsSharedMemoryFailed = 10152;   // "共有メモリマップドファイルの作成に失敗しました。"
const QString kMsgAppDataFolderFailed = QStringLiteral("Application Dataフォルダの取得に失敗しました。");

const QString kFontDocStrings =
    QStringLiteral("\nKanvel\nKanvel\nTrueTypeﾌｫﾝﾄﾌｧｲﾙ (*.ttf)\n.ttf\nKanvel.Document\nKanvel Document");
const QString kBitmapDocStrings = QStringLiteral("\n\n\n\n.BMP\nKanvel.BmpDocument\nKanvel BmpDocument");

// A termination signal (the session ending, a kill from the shell) is passed to the
// event loop through this pipe, so that the program ends through its own shutdown and
// releases its block, socket and mutex.
int g_signalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

bool IsPictureFile(const QString& path)
{
    static const char* const kExtensions[] = {".jpg", ".jpeg", ".jpe", ".png", ".bmp"};
    for (const char* ext : kExtensions) {
        if (path.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The program's "Data" folder, shipped beside the executable.
QString ShippedDataFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Data");
}

} // namespace

// ---------------------------------------------------------------------------

void CreateTraceLog(const QString& path)
{
    if (path.isEmpty())
        return;   // no home: the start ends with the settings folder's message anyway
    // A fresh home may have no documents folder yet; the log asked for is not to go
    // nowhere without a word.
    QDir().mkpath(QFileInfo(path).absolutePath());
    KvFileType found = KvFileType::missing;
    const int fd = OpenRegularFile(QFile::encodeName(path), O_WRONLY | O_CREAT | O_TRUNC, 0666, &found);
    if (fd >= 0 && ::close(fd) == 0)
        return;
    ReportFileOpenError(fd < 0 ? OpenRefusal(errno, found, path) : FileException::FromErrno(errno, path));
}

bool FixProgramIniPath()
{
    // The configuration folder holds every setting: a program that could keep none of
    // them, or only in a folder it cannot tell (no home), does not start. The settings'
    // own folder is the one made; the ini, which the program only reads, gets none (an
    // empty folder of its own would stand beside the settings' one for nothing).
    const QString ini = ProgramIniPath();
    const QString store = SettingsStorePath();
    const QString folder = ini.isEmpty() || store.isEmpty() ? QString() : QFileInfo(store).absolutePath();
    if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) {
        CurrentHost().MessageBox(kMsgAppDataFolderFailed, KvHost::Buttons::Ok, KvHost::Icon::Error);
        return false;
    }
    KvAppPaths::SetIniPath(ini);
    return true;
}

bool KvShellInstances::BringInstanceWithFileToFront(const QString& path)
{
    const KvWindowHandle window = m_registry.FindInstanceWithOpenFile(path);
    if (window == kNoWindow)
        return false;
    if (window == KvWindowHandle(getpid())) {
        if (m_frame)
            m_frame->BringCurrentDocumentForward();
        return true;
    }
    // The other instance is asked to come to the front; it has the file either way.
    SendInstanceMessage(window, KvInstanceMessage{kMsgSysCommand, kScRestore, 0});
    return true;
}

bool KvShellInstances::IsFileOpenInOtherInstance(const QString& path) const
{
    const KvWindowHandle window = m_registry.FindInstanceWithOpenFile(path);
    return window != kNoWindow && window != KvWindowHandle(getpid());
}

// ---------------------------------------------------------------------------

CMyApp::CMyApp()
{
    m_pCommands = std::make_unique<KvCommandRegistry>(CommandRouter(), this);

    // A new font: made here when no font is open, else in a new instance.
    On(kFileNew, [this] { OnFileNew(); });
    On(kFileOpen, [this] { OnFileOpen(); });
    On(kFileOpenInstalled, [this] { OnFileOpenInstalled(); });
    On(kQuitAll, [this] { OnQuitAll(); });
    On(kAppExit, [this] { OnAppExit(); });
    OnRange(kFileMruFirst, kFileMruLast, [this](int id) { OnOpenRecentFile(id); }, [this](KvCmdUI& ui) {
        const int index = ui.Id() - kFileMruFirst;
        const int count = int(m_recentFiles.Entries().size());
        if (count == 0) {
            // The empty list shows one disabled line.
            ui.SetVisible(index == 0);
            ui.Enable(false);
            ui.SetText(QStringLiteral("最近使ったファイル"));
            return;
        }
        ui.SetVisible(index < count);
        if (index < count)
            ui.SetText(m_recentFiles.MenuText(index));
    });
}

CMyApp::~CMyApp()
{
    if (m_bInitialised)
        ExitInstance();
}

bool CMyApp::InitInstance(const QStringList& arguments)
{
    m_bInitialised = true;

    // 1. Wait for the process a restart was asked to wait for.
    if (const auto pid = ScanWaitTerminate(arguments)) {
        if (!WaitForProcessEnd(*pid, kWaitTerminateTimeoutMs))
            return false;
    }

    // From here a termination request ends start-up as it ends the program.
    InstallTerminationHandling();

    // 2-8. The user interface's own services; the system answers as a modern desktop.
    m_pPreviousHost = SetCurrentHost(&m_host);
    m_previousFolderBrowser = SetFolderBrowserHook(
        [this](const QString& title, const QString& initialFolder) { return m_host.ChooseFolder(title, initialFolder); });
    m_pPreviousNewFontHost = SetNewFontHost(&m_newFontHost);
    m_pPreviousFontResources = SetFontResources(&m_fontResources);
    m_bLogging = QGuiApplication::queryKeyboardModifiers().testFlags(Qt::ShiftModifier | Qt::ControlModifier);
    KvAppPaths::SetLoggingOn(m_bLogging);
    // Japanese where the system has it; a missing locale is no reason not to start.
    if (!std::setlocale(LC_ALL, "ja_JP.UTF-8"))
        std::setlocale(LC_ALL, "");
    // Qt's standard buttons and dialogs speak Japanese too, before any window opens,
    // and the Windows faces the windows ask for are Japanese faces of this machine.
    LoadQtTranslations();
    SubstituteWindowsFaces();
    // Every window of the program carries its icon, the child windows too.
    QApplication::setWindowIcon(ProgramIcon());

    // 9-11. The program ini, the per-user data folder and the trace log.
    if (!FixProgramIniPath())
        return false;
    const QString dataFolder = GetAppDataFolder();
    if (!dataFolder.isEmpty())
        QDir().mkpath(dataFolder);
    KvAppPaths::SetLogPath(TraceLogPath());
    if (m_bLogging)
        CreateTraceLog(TraceLogPath());

    // 12-14. The random generator and the recent-file list.
    std::srand(unsigned(std::time(nullptr)) + unsigned(QDateTime::currentMSecsSinceEpoch()));
    m_recentFiles.Load();

    // 17. The instance registry.
    if (!m_registry.Create()) {
        CurrentHost().MessageBox(KvLoadString(kIdsSharedMemoryFailed), KvHost::Buttons::Ok, KvHost::Icon::Error);
        return false;
    }
    SetOtherInstances(&m_instances);

    // 19. The three document templates.
    m_pFontTemplate = m_docManager.AddTemplate(std::make_unique<KvDocTemplate>(
        kTemplateOutline, kFontDocStrings, [] { return std::make_unique<KvFontDocument>(); }));
    KvDocTemplate* imageTemplate = m_docManager.AddTemplate(std::make_unique<KvDocTemplate>(
        kTemplateBitmap, kBitmapDocStrings, [] { return std::make_unique<CFontBitmapDoc>(); }));
    m_pEmbeddedBitmapTemplate = m_docManager.AddTemplate(
        std::make_unique<KvDocTemplate>(kTemplateEmbeddedBitmap, QString(),
                                        [] { return std::make_unique<KvEmbeddedBitmapDocument>(); }));

    // 20. The plug-in and tool lists, found beside the program.
    m_plugins.ScanFilterPlugins(KvPluginList::ProgramFolder());
    m_plugins.LoadToolMenu(KvPluginList::ProgramFolder());

    // 22. The main frame; it publishes its handle so that other instances find it.
    CChildFrame::LoadPlacement();
    CChildFrameBmp::LoadPlacement();
    CChildFrameEmbeddedBitmap::LoadPlacement();
    m_pMainFrame = new CMainFrame(this);
    SetDocumentFrame(m_pMainFrame);
    InstallOutlineFrameFactory(*m_pFontTemplate, m_pMainFrame->MdiClient());
    InstallRelationshipWindowKind(m_docManager, m_pMainFrame);
    InstallPreviewWindowKind(m_pMainFrame);
    InstallBitmapFrameFactory(*imageTemplate, m_pMainFrame->MdiClient());
    InstallEmbeddedBitmapFrameFactory(*m_pEmbeddedBitmapTemplate, m_pMainFrame->MdiClient());
    m_host.SetParentWindow(m_pMainFrame);
    m_host.SetProgressSink([this](int mode, int percent, const QString& text) {
        if (m_pMainFrame)
            m_pMainFrame->SetStatusProgress(mode, percent, text);
    });
    m_host.SetProgressWindowFactory([this](const QString& title) { return OpenProgressWindow(m_pMainFrame, title); });
    SetCurrentCommandRegistry(m_pCommands.get());
    m_pCommands->WatchApplicationEvents();
    m_pChannel = new KvInstanceChannel(this);
    m_pChannel->SetAnswerer([this](const KvInstanceMessage& message, KvWindowHandle sender) {
        return OnInstanceMessage(message, sender);
    });
    const KvWindowHandle handle = KvWindowHandle(getpid());
    if (m_pChannel->Listen(handle))
        m_registry.SetSharedMainWindow(handle);
    // The other instances list this one by its main window's caption.
    m_registry.SetSharedCaption(m_pMainFrame->windowTitle());
    connect(m_pMainFrame, &QWidget::windowTitleChanged, this,
            [this](const QString& caption) { m_registry.SetSharedCaption(caption); });

    // 23-26. The command line.
    m_cmdInfo = CKVLCommandLineInfo();
    m_cmdInfo.ParseArguments(arguments);
    m_cmdInfo.AdjustShellCommand();
    switch (m_cmdInfo.m_nShellCommand) {
    case KvShellCommand::AppUnregister:
        return false;   // nothing is registered on this system: there is nothing to undo
    case KvShellCommand::FileOpen:
        if (!OpenDocumentFile(m_cmdInfo.m_strFileName))
            return false;
        break;
    case KvShellCommand::FileNew:
        OnFileNew();
        break;
    case KvShellCommand::FileNothing:
    case KvShellCommand::Automation:
        break;
    }

    // 27. First run: the shipped data folder is copied into the user's.
    if (ReadSettingOrDefault(kvsettings::kFirstOperation) == 0 && !dataFolder.isEmpty()) {
        if (QFileInfo(ShippedDataFolder()).isDir())
            CopyFolderTree(ShippedDataFolder(), dataFolder + QStringLiteral("/Data"), true);
        RegWriteDWORD(kvsettings::kFirstOperation.section, kvsettings::kFirstOperation.name, 1);
    }

    // 28-29. The mutex, then the first show.
    m_registry.CreateMutex();
    m_pMainFrame->ShowMainWindow();
    m_pCommands->UpdateActions();

    // 30. A batch switch runs its command (the first that applies).
    if (m_cmdInfo.m_bFileCopy) {
        m_pMainFrame->m_bExitAfterBatchCopy = true;
        m_pMainFrame->PostCommand(kFileBatchCopy);
    } else if (m_cmdInfo.m_bMakeMiddleFile) {
        m_pMainFrame->m_bExitAfterMiddleFont = true;
        m_pMainFrame->PostCommand(kFileMakeMiddleFont);
    } else if (m_cmdInfo.m_bGaiji) {
        m_pMainFrame->m_bExitUnlessGaijiOpens = true;
        m_pMainFrame->PostCommand(kFileGaiji);
    }
    // A termination asked for during start-up ended its questions; it ends the
    // program here.
    return !m_bTerminationRequested;
}

void CMyApp::InstallTerminationHandling()
{
    if (g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        OnTerminationRequest();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
}

int CMyApp::Run()
{
    m_bRunning = true;
    const int exitCode = QApplication::exec();
    m_bRunning = false;
    return exitCode;
}

void CMyApp::OnMainFrameClosed()
{
    // The program ends with its main window, also while other windows of it are open:
    // the documents close first, while the frame they talk to is there (each stores
    // what it keeps at its close, such as whether the character table was open, and
    // closes the windows that show it).
    m_docManager.CloseAllDocuments();
    CloseCharTableOf(nullptr);
    if (m_bRunning)
        QCoreApplication::exit(0);
}

void CMyApp::OnTerminationRequest()
{
    m_bTerminationRequested = true;
    // Every event loop ends, a dialog's included, and a dialog opened after this
    // returns at once; the program then ends through ExitInstance.
    QCoreApplication::exit(0);
}

int CMyApp::ExitInstance()
{
    if (!m_bInitialised)
        return 0;
    m_bInitialised = false;
    SetApplicationQuitting();

    // The documents go while the main frame they talk to still exists.
    m_docManager.CloseAllDocuments();
    if (m_pChannel) {
        delete m_pChannel;
        m_pChannel = nullptr;
    }
    if (&CurrentOtherInstances() == &m_instances)
        SetOtherInstances(nullptr);
    m_registry.Release();
    if (m_pMainFrame) {
        SetDocumentFrame(nullptr);
        delete m_pMainFrame;
        m_pMainFrame = nullptr;
    }
    if (CurrentCommandRegistry() == m_pCommands.get())
        SetCurrentCommandRegistry(nullptr);
    if (m_bDeleteSettings)
        m_recentFiles.Clear();
    m_recentFiles.Save();
    CChildFrame::SavePlacement();
    CChildFrameBmp::SavePlacement();
    CChildFrameEmbeddedBitmap::SavePlacement();
    if (m_bDeleteSettings) {
        DeleteAllSettings();
        const QString dataFolder = GetAppDataFolder();
        if (!dataFolder.isEmpty())
            DeleteFolderTree(dataFolder);
        // The links went with the settings: the desktop stops using them too.
        QFile::remove(EudcFragmentPath());
    }
    // Settings that could not be stored (a full disk) are lost with the program: said
    // once, with the store's file and the cause.
    if (const std::optional<FileException> lost = TakeStoreWriteFailure())
        ReportFileWriteError(*lost);
    if (&CurrentFontResources() == &m_fontResources)
        SetFontResources(m_pPreviousFontResources);
    if (&CurrentHost() == &m_host) {
        SetCurrentHost(m_pPreviousHost);
        SetFolderBrowserHook(std::move(m_previousFolderBrowser));
    }
    if (&CurrentNewFontHost() == &m_newFontHost)
        SetNewFontHost(m_pPreviousNewFontHost);
    return 0;
}

void CMyApp::AddToRecentFileList(const QString& path)
{
    if (!m_bRecordRecentFiles || IsPictureFile(path))
        return;
    m_recentFiles.Add(QFileInfo(path).absoluteFilePath());
    m_recentFiles.Save();
    m_pCommands->RequestUpdate();
}

namespace {

// A document stands for its file however the path was given: a relative path (from
// the command line, a tool or a macro) is taken from the current folder now.
QString AbsoluteDocumentPath(const QString& path)
{
    return path.isEmpty() ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

KvDocument* CMyApp::OpenDocumentFile(const QString& given)
{
    const QString path = AbsoluteDocumentPath(given);
    // A file open already: its window comes forward.
    if (KvDocument* open = m_docManager.FindOpenDocument(path)) {
        ActivateDocumentWindow(*open);
        AddToRecentFileList(path);
        return open;
    }
    KvDocument* doc = m_docManager.OpenDocumentFile(path);
    if (doc)
        AddToRecentFileList(path);
    m_pCommands->RequestUpdate();
    return doc;
}

KvDocument* CMyApp::OpenFontDocument(const QString& given)
{
    if (!m_pFontTemplate)
        return nullptr;
    const QString path = AbsoluteDocumentPath(given);
    KvDocument* doc = m_pFontTemplate->OpenDocumentFile(path);
    if (doc)
        AddToRecentFileList(path);
    return doc;
}

void CMyApp::HandleDroppedFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        // Pictures, vector files and point lists are imported into the open font by
        // the import commands; everything else opens as a document.
        const bool import = IsPictureFile(path) || path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)
                            || path.endsWith(QLatin1String(".emf"), Qt::CaseInsensitive)
                            || path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
        if (import && !path.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
            continue;
        OpenDocumentFile(path);
    }
}

std::optional<KvInstanceMessage> CMyApp::OnInstanceMessage(const KvInstanceMessage& message, KvWindowHandle sender)
{
    if (message.message == kMsgCommand && message.wParam == kAppExit) {
        QTimer::singleShot(0, this, [] { CommandRouter().Execute(kAppExit); });
    } else if (message.message == kMsgSysCommand && message.wParam == kScRestore) {
        if (m_pMainFrame)
            m_pMainFrame->BringCurrentDocumentForward();
    } else if (message.message == kMsgQueryMainWindow) {
        if (m_pMainFrame)
            return ReportMainWindow(*m_pMainFrame);
    } else if (message.message == kMsgPlaceMainWindow) {
        // Answered either way, so the instance that arranges goes on to the next window.
        const bool placed = m_pMainFrame && PlaceMainWindow(*m_pMainFrame, PlaceMainWindowRect(message));
        return KvInstanceMessage{placed ? 1u : 0u, 0, 0};
    } else if (message.message == kMsgCharShown && m_pFontTemplate && m_pMainFrame) {
        // The character another instance shows, in this instance's current font.
        for (const auto& document : m_pFontTemplate->Documents()) {
            auto* font = dynamic_cast<KvFontDocument*>(document.get());
            if (font && (!m_pMainFrame->m_pOutlineDoc || &font->Doc() == m_pMainFrame->m_pOutlineDoc)) {
                HandleCharShownMessage(font, message, sender);
                break;
            }
        }
    }
    return std::nullopt;
}

QString CMyApp::FileOpenFilter()
{
    return QStringLiteral("すべてのフォントファイル(*.ttf,*.ttc,*.tte)|*.ttf;*.ttc;*.tte|"
                          "TrueTypeフォント ファイル(*.ttf)|*.ttf|TTC ファイル(*.ttc)|*.ttc|"
                          "外字 ファイル(*.tte)|*.tte|すべてのファイル(*.*)|*|");
}

void CMyApp::OnFileNew()
{
    // The template of outline documents ("Kanvel Document") makes new documents.
    for (const auto& t : m_docManager.Templates()) {
        if (t->GetDocString(KvDocTemplate::regFileTypeName) == QLatin1String("Kanvel Document")) {
            t->OpenDocumentFile(QString());
            return;
        }
    }
}

QWidget* CMyApp::MainFrameWidget() const
{
    return m_pMainFrame;
}

std::optional<KvNewFontSettings> CMyApp::NewFileRequest() const
{
    if (!m_bNewFileRequest)
        return std::nullopt;
    // Proportional: every character keeps its own width; else one fixed width.
    return KvNewFontSettings::ForAutomation(m_nNewFileKind, m_nNewFileOption == 0);
}

bool CMyApp::IsBatchCopyRunning() const
{
    return m_pMainFrame && m_pMainFrame->m_bBatchCopyRunning;
}

void CMyApp::OnFileOpen()
{
    const QString path = KvFileDialog::OpenFileName(m_pMainFrame, QString(), QString(),
                                                    FileDialogFilter(FileOpenFilter()));
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

void CMyApp::OnFileOpenInstalled()
{
    const QString path = RunSelectInstalledDialog(m_pMainFrame);
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

void CMyApp::OnOpenRecentFile(int id)
{
    const int index = id - kFileMruFirst;
    if (index < 0 || index >= m_recentFiles.Entries().size())
        return;
    const QString path = m_recentFiles.Entries()[index];
    if (!OpenDocumentFile(path) && !QFileInfo::exists(path)) {
        // A file that has gone leaves the list.
        m_recentFiles.Remove(index);
        m_recentFiles.Save();
    }
}

void CMyApp::OnQuitAll()
{
    // Only the program's own instances, found in this user's registry, are asked.
    const KvWindowHandle own = KvWindowHandle(getpid());
    for (const KvInstanceRegistry::Instance& instance : m_registry.LiveInstances()) {
        if (instance.window != kNoWindow && instance.window != own)
            SendInstanceMessage(instance.window, KvInstanceMessage{kMsgCommand, kAppExit, 0});
    }
    QTimer::singleShot(0, this, [] { CommandRouter().Execute(kAppExit); });
}

void CMyApp::OnAppExit()
{
    if (m_pMainFrame)
        m_pMainFrame->close();
    else
        QCoreApplication::quit();
}

bool RestartProgram()
{
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {QStringLiteral("/WaitTerminate"), QString::number(getpid())},
                                   QDir::currentPath());
}
