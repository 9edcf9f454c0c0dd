#pragma once
// CMyApp: the application object. InitInstance brings the program up in its fixed
// order (the wait for a previous instance, files and folders, the instance registry,
// the document templates, the main frame, the command line, the first-run data copy,
// the mutex, the first show, the batch switches); ExitInstance takes it down again.
// It owns the document templates, the command registry, the recent-file list and
// the application's commands (New, Open, Quit all, the recent files, Exit).

#include "framework/commandtarget.h"
#include "framework/doctemplate.h"
#include "framework/widgethost.h"
#include "platform/eudclinks.h"
#include "platform/folderdialog.h"
#include "platform/otherinstances.h"
#include "shell/commandline.h"
#include "shell/instancechannel.h"
#include "shell/instanceregistry.h"
#include "shell/newfonthost.h"
#include "shell/pluginlist.h"
#include "shell/recentfilelist.h"

#include <QObject>
#include <QStringList>

#include <memory>

class CMainFrame;
class KvCommandRegistry;

// Resource ids of the three document templates.
inline constexpr int kTemplateOutline = 129;
inline constexpr int kTemplateBitmap = 131;
inline constexpr int kTemplateEmbeddedBitmap = 298;

// What the font document asks of the other instances, answered from the registry.
class KvShellInstances final : public KvOtherInstances {
public:
    explicit KvShellInstances(KvInstanceRegistry& registry, CMainFrame*& frame) : m_registry(registry), m_frame(frame) {}
    bool BringInstanceWithFileToFront(const QString& path) override;
    bool IsFileOpenInOtherInstance(const QString& path) const override;
    void SetSharedOpenFilePath(const QString& path) override { m_registry.SetSharedOpenFilePath(path); }
    void ClearSharedOpenFilePath() override { m_registry.SetSharedOpenFilePath(QString(QLatin1String(""))); }

private:
    KvInstanceRegistry& m_registry;
    CMainFrame*& m_frame;
};

class CMyApp final : public QObject, public KvCommandMap {
    Q_OBJECT
public:
    CMyApp();
    ~CMyApp() override;

    // Start-up, arguments without the program name. False: the program ends at once
    // (ExitInstance still runs).
    bool InitInstance(const QStringList& arguments);
    // Shutdown; the process exit code.
    int ExitInstance();
    // The main loop, between InitInstance and ExitInstance; its exit code.
    int Run();

    // The main window has closed: the program ends. The documents close now, the
    // windows without a parent (the character table) with them, and the main loop
    // ends, whatever windows remain.
    void OnMainFrameClosed();
    // A termination request (a signal, the session's end): the program ends without
    // a question, as nobody may be there to answer one. A dialog waiting for an answer
    // returns as cancelled, the documents close unsaved (their files stay as they were
    // last saved), and start-up, when it is still running, gives up.
    void OnTerminationRequest();
    bool TerminationRequested() const { return m_bTerminationRequested; }

    KvDocManager& DocManager() { return m_docManager; }
    KvCommandRegistry& Commands() { return *m_pCommands; }
    CMainFrame* MainFrame() const { return m_pMainFrame; }
    // The main frame registers itself as it is made, and leaves as it goes.
    void SetMainFrame(CMainFrame* frame) { m_pMainFrame = frame; }
    KvInstanceRegistry& Instances() { return m_registry; }
    KvRecentFileList& RecentFiles() { return m_recentFiles; }
    // The new-font service the application installs at start-up.
    KvNewFontHost& NewFontHost() { return m_newFontHost; }
    // The glyph filters and the external tools found at start-up.
    KvPluginList& Plugins() { return m_plugins; }

    // Adds a path to the recent-file list; pictures never enter it, and nothing does
    // once the list is left alone.
    void AddToRecentFileList(const QString& path);
    // A developer tool's run keeps the user's recent-file list as it is: the files it
    // opens (itself or through a script) are not recorded.
    void LeaveRecentFileListAlone() { m_bRecordRecentFiles = false; }
    // Opens a file with the template of its extension; the document, or nullptr.
    KvDocument* OpenDocumentFile(const QString& path);
    // Opens a file with the font template.
    KvDocument* OpenFontDocument(const QString& path);
    // Files dropped on the main window, each by its extension.
    void HandleDroppedFiles(const QStringList& paths);
    // Another instance's message (already checked by the channel), from the instance
    // with the window handle sender; what it asks to be answered is returned.
    std::optional<KvInstanceMessage> OnInstanceMessage(const KvInstanceMessage& message,
                                                       KvWindowHandle sender = kNoWindow);

    // The file-open dialog's filter.
    static QString FileOpenFilter();

    // Commands.
    void OnFileNew();
    void OnFileOpen();
    void OnFileOpenInstalled();
    void OnQuitAll();
    void OnAppExit();
    void OnOpenRecentFile(int id);

    // --- State other parts of the program read ---
    bool m_bDeleteSettings = false;          // "delete all settings" was chosen: done at exit
    KvDocTemplate* m_pFontTemplate = nullptr;
    KvDocTemplate* m_pEmbeddedBitmapTemplate = nullptr;
    // The system, answered for a modern desktop: NT platform, version 6.3.
    int m_nOSKind = 7;
    bool m_bVista = true, m_bWin7 = true, m_bWin8 = true, m_bWin81 = true, m_bWin10 = false, m_bWin11 = false;
    uint32_t m_nPlatformId = 2;
    bool m_bDigitizer = false;
    uint32_t m_nBestFitFlag = 0x400;
    bool m_bLogging = false;
    // What a script asks of the document it makes or opens.
    bool m_bNewFileRequest = false;
    int16_t m_nNewFileKind = 0;
    int32_t m_nNewFileOption = 0;            // 1 proportional, 0 fixed width
    std::array<int32_t, 5> m_nSpecialMode{};

private:
    bool m_bInitialised = false;
    bool m_bRunning = false;                 // the main loop runs
    bool m_bTerminationRequested = false;
    void InstallTerminationHandling();
    KvWidgetHost m_host;
    KvHost* m_pPreviousHost = nullptr;
    FolderBrowserHook m_previousFolderBrowser;
    KvShellNewFontHost m_newFontHost{[this] { return static_cast<QWidget*>(MainFrameWidget()); },
                                     [this] { return IsBatchCopyRunning(); },
                                     [this] { return NewFileRequest(); }};
    KvNewFontHost* m_pPreviousNewFontHost = nullptr;
    // Installed fonts and gaiji links from the desktop's font configuration.
    KvSystemFontResources m_fontResources;
    KvFontResources* m_pPreviousFontResources = nullptr;
    QWidget* MainFrameWidget() const;
    bool IsBatchCopyRunning() const;
    // The kind and width mode a script's NewFile asks for; nothing when none asks.
    std::optional<KvNewFontSettings> NewFileRequest() const;
    KvInstanceRegistry m_registry;
    KvInstanceChannel* m_pChannel = nullptr;
    CMainFrame* m_pMainFrame = nullptr;
    KvShellInstances m_instances{m_registry, m_pMainFrame};
    KvDocManager m_docManager;
    std::unique_ptr<KvCommandRegistry> m_pCommands;
    KvRecentFileList m_recentFiles;
    bool m_bRecordRecentFiles = true;
    CKVLCommandLineInfo m_cmdInfo;
    KvPluginList m_plugins;
};

// Starts a new instance of the program that first waits for this one to end.
bool RestartProgram();

// Start-up's fixing of the program ini path. The settings' folder in the
// configuration folder is made, and must take files (the ini's own folder, only
// read, is not made). False, after the message, when there is no such folder (no
// home, or a folder that cannot be made or written): start-up ends.
bool FixProgramIniPath();

// Start-up's trace log, when asked for: created empty at path, its folder (the
// documents folder) made when missing. A log that cannot be created is said.
void CreateTraceLog(const QString& path);
