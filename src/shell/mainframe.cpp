#include "shell/mainframe.h"

#include "chartable/chartablewnd.h"
#include "document/kanveldoc.h"
#include "framework/activechildtracker.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "framework/dialogbuttons.h"
#include "framework/doctemplate.h"
#include "framework/mdichild.h"
#include "framework/windowplacement.h"
#include "platform/host.h"
#include "platform/settingsstore.h"
#include "platform/stringtable.h"
#include "shell/chartablehost.h"
#include "shell/childframelist.h"
#include "shell/codelisthistory.h"
#include "shell/fontdocument.h"
#include "shell/mainmenus.h"
#include "shell/myapp.h"
#include "shell/outlinewindows.h"
#include "shell/pluginlist.h"
#include "shell/statusbar.h"
#include "shell/toolbar.h"
#include "shell/printcommand.h"
#include "shell/toolbarset.h"
#include "shell/validateprogressdlg.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QTabBar>
#include <QProgressBar>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <stdexcept>

#include <unistd.h>

const QString CMainFrame::kKanvelFormat = QStringLiteral("KanvelFormat");
const QString CMainFrame::kPellaneFormat = QStringLiteral("PellaneFormat");
const QString CMainFrame::kRichTextFormat = QStringLiteral("Rich Text Format");

namespace {

using namespace kvcmd;

const QString kWindowPos = QStringLiteral("WindowPos");
const QString kToolBarState = QStringLiteral("ToolBarState");      // docking and showing of the bars
const QString kToolBarButtons = QStringLiteral("ToolBarButtons");  // optional buttons shown: "bar:command,..."
constexpr int kBarStateVersion = 1;

int ScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchX()) : 96;
}

} // namespace

int DpiKind(int dpi)
{
    return dpi >= 192 ? 3 : dpi >= 144 ? 2 : dpi >= 120 ? 1 : 0;
}

int DpiToToolbarSizeKind(int dpi)
{
    return dpi > 192 ? 3 : dpi > 144 ? 2 : dpi > 96 ? 1 : 0;
}

int MenuImageKind(int dpi)
{
    return dpi >= 192 ? 2 : dpi >= 144 ? 1 : 0;
}

// ---------------------------------------------------------------------------

namespace {

// A caption shown where the toolkit reads "&" as a mnemonic mark (menu entries, tabs):
// each ampersand doubled so that it shows itself.
QString PlainMenuText(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

} // namespace

void KvMdiClient::ShowTitlesLiterally()
{
    auto* bar = findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        return;
    // The area keeps one tab per window, in the order the windows were added; a tab
    // whose text is not its window's title is left alone.
    const QList<QMdiSubWindow*> windows = subWindowList(QMdiArea::CreationOrder);
    for (int i = 0; i < bar->count() && i < windows.size(); ++i) {
        const QString title = windows[i]->windowTitle();
        const QString shown = PlainMenuText(title);
        if (bar->tabText(i) == title && shown != title)
            bar->setTabText(i, shown);
    }
}

bool KvMdiClient::eventFilter(QObject* watched, QEvent* event)
{
    const bool handled = QMdiArea::eventFilter(watched, event);
    // The area writes a window's title into its tab as it is, and the tab bar takes an
    // "&" in it for a mnemonic: the edit window of "&" would read "_(U+0026)".
    switch (event->type()) {
    case QEvent::WindowTitleChange:
    case QEvent::ModifiedChange:
    case QEvent::WindowStateChange:
    case QEvent::Show:
        if (qobject_cast<QMdiSubWindow*>(watched))
            ShowTitlesLiterally();
        break;
    default:
        break;
    }
    return handled;
}

void KvMdiClient::SetText(const QString& text)
{
    m_lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    viewport()->update();
}

void KvMdiClient::paintEvent(QPaintEvent* event)
{
    QMdiArea::paintEvent(event);
    if (m_lines.isEmpty())
        return;
    QPainter painter(viewport());
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(12);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const int lineHeight = painter.fontMetrics().height();
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        painter.drawText(20, 20 + int(lineHeight * 1.5 * double(i)) + painter.fontMetrics().ascent(), m_lines[i]);
}

// ---------------------------------------------------------------------------

namespace {

// The frame's first look at a command: the external tools run whatever else goes on
// (even while a save runs), every other command is swallowed while a save runs.
class KvFrameGate final : public KvCommandTarget {
public:
    KvFrameGate(CMainFrame& frame, CMyApp* app) : m_frame(frame), m_app(app) {}

    bool OnCommand(int id) override
    {
        if (const int index = ToolIndex(id); index >= 0) {
            m_frame.RunExternalTool(index);
            return true;
        }
        return m_frame.m_bBusy;
    }
    bool OnUpdate(KvCmdUI& ui) override
    {
        if (ToolIndex(ui.Id()) >= 0) {
            ui.Enable(true);
            return true;
        }
        return false;
    }

private:
    int ToolIndex(int id) const
    {
        if (!m_app)
            return -1;
        const auto& tools = m_app->Plugins().Tools();
        for (size_t i = 0; i < tools.size(); ++i) {
            if (tools[i].commandId == id)
                return int(i);
        }
        return -1;
    }

    CMainFrame& m_frame;
    CMyApp* m_app;
};

} // namespace

namespace {

// Calls back once any widget of the window has painted, after what the paint left
// waiting: the picture has been handed to the display, and what the paint itself
// posted (the window's other first work) comes first.
class KvFirstPaintWatch : public QObject {
public:
    KvFirstPaintWatch(QWidget* window, std::function<void()> painted)
        : QObject(window), m_window(window), m_painted(std::move(painted))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, m_window, [window = m_window, painted = m_painted] {
                QTimer::singleShot(0, window, painted);
            });
        }
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_painted;
};

// A window that never shows (started minimised, or a run without a display) still
// gets its work done.
constexpr int kFirstFrameLatestMs = 2000;

// The main window's help topic: the framework's topic of its resource (128).
constexpr uint32_t kHelpContext = 0x20080;

} // namespace

CMainFrame::CMainFrame(CMyApp* app)
    : m_pApp(app), m_pMdiClient(new KvMdiClient(this)), m_pTracker(new KvActiveChildTracker(m_pMdiClient, this))
{
    if (m_pApp)
        m_pApp->SetMainFrame(this);
    setWindowTitle(KvLoadString(kIdsProgramName));
    setObjectName(QStringLiteral("128"));
    // The dialogs' Help buttons open their topics through this frame.
    SetHelpViewer(this, [this](uint32_t context) { ShowHelp(context); });
    SetHelpContext(this, kHelpContext);
    setCentralWidget(m_pMdiClient);
    setAcceptDrops(true);

    const int dpi = ScreenDpi();
    m_nDpiKind = DpiKind(dpi);
    uint32_t byMetrics = 1;
    if (RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("ToolbarBtnSizeKindByOSMetrics"), byMetrics))
        m_bBtnSizeByOSMetrics = byMetrics != 0;
    if (m_bBtnSizeByOSMetrics) {
        m_nButtonSizeKind = DpiToToolbarSizeKind(dpi);
    } else {
        uint32_t kind = 0;
        RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("ToolbarBtnSizeKind"), kind);
        m_nButtonSizeKind = kind <= 3 ? int(kind) : 0;   // a kind outside 0..3 (a damaged store) is small
    }
    m_nMenuImageKind = MenuImageKind(dpi);

    // The frame's own commands.
    On(kViewToolBar, [this] { ToggleBars(true); },
       [this](KvCmdUI& ui) { ui.SetCheck(!m_toolBars.empty() && m_toolBars.front()->isVisible()); });
    On(kViewStatusBar, [this] { ToggleBars(false); }, [this](KvCmdUI& ui) { ui.SetCheck(statusBar()->isVisible()); });
    // The coordinate panes count as enabled.
    On(kIndicatorX, [] {});
    On(kIndicatorY, [] {});
    BindCommands();
    // The child windows in turn (with Shift, back), as multi-document programs have it.
    for (const bool forward : {true, false}) {
        auto* cycle = new QAction(this);
        cycle->setObjectName(forward ? QStringLiteral("nextChildWindow") : QStringLiteral("previousChildWindow"));
        if (forward)
            cycle->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_Tab)});
        else
            cycle->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                 QKeySequence(Qt::CTRL | Qt::Key_Backtab)});
        connect(cycle, &QAction::triggered, this, [this, forward] { ActivateNextChild(forward); });
        addAction(cycle);
    }

    // The chain every command goes along.
    m_pGate = std::make_unique<KvFrameGate>(*this, m_pApp);
    CommandRouter().SetChainProvider([this] {
        KvCommandRouter::Chain chain;
        chain.push_back(m_pGate.get());
        KvMdiChild* child = m_pTracker->ActiveChild();
        // A frame whose document has closed is only waiting to be deleted: neither it
        // nor its view may be asked anything.
        if (child && m_pApp && child->Document() && !m_pApp->DocManager().IsOpen(child->Document()))
            child = nullptr;
        if (child) {
            chain.push_back(child->ActiveView());
            if (KvDocument* doc = child->Document())
                chain.push_back(doc->CommandTarget());
            chain.push_back(m_pFilterTarget.get());
            chain.push_back(child);
        }
        chain.push_back(this);
        if (m_pApp)
            chain.push_back(m_pApp);
        return chain;
    });

    CreateBars();
    CreateStatusBar();
    SetMenu(kMenuMainFrame);
    connect(m_pTracker, &KvActiveChildTracker::activeChildChanged, this, &CMainFrame::OnActiveChildChanged);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &CMainFrame::OnCommitDataRequest);

    // The creation size from the saved placement; the position is the window system's.
    // The size is kept within the screen with the window's frame around it: on a screen
    // of 1024 by 768 (or one smaller than where the size was saved) the status bar
    // would lie below its bottom edge.
    QSize size(1024, 768);
    QString saved;
    if (RegReadString(QString::fromLatin1(kSectionFrameWindow), kWindowPos, saved)) {
        size = QSize();
        if (const auto placement = KvWindowPlacement::Parse(saved)) {
            const QRect r = placement->NormalRect();
            if (r.width() > 0 && r.height() > 0)
                size = r.size();
        }
    }
    if (size.isValid()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            size = FitWindowGeometry(QRect(QPoint(), size), screen->availableGeometry(), QMargins(4, 30, 4, 4)).size();
        resize(size);
    }
    m_pFirstPaintWatch = new KvFirstPaintWatch(this, [this] { RunWorkAfterFirstFrame(); });
}

CMainFrame::~CMainFrame()
{
    // The child windows close after this destructor has run (in the base class's),
    // and each closing activates another: nothing of that may reach this frame.
    m_pTracker->disconnect(this);
    // The character table has no parent: it goes with the frame.
    CloseCharTableOf(nullptr);
    if (m_pApp && m_pApp->MainFrame() == this)
        m_pApp->SetMainFrame(nullptr);
    CommandRouter().SetChainProvider({});
    if (m_pApp) {
        SetCharacterMenuBuilder({});
        KvToolBar::SetOptionalLabeler({});
    }
    if (CurrentDocumentFrame().HasMainFrame() && &CurrentDocumentFrame() == this)
        SetDocumentFrame(nullptr);
}

void CMainFrame::CreateBars()
{
    InstallMainFrameBars(*this, m_pApp ? &m_pApp->Commands() : nullptr, m_nButtonSizeKind);
    m_toolBars = MainFrameBars(*this).Docked();
    // The view bar's character buttons offer the characters last chosen in the
    // character selection dialogs.
    if (m_pApp) {
        SetCharacterMenuBuilder([this](int commandId, QMenu* menu) {
            FillCodeListMenu(menu, commandId, m_bGaijiMode, m_pApp->Commands());
        });
        // The bars' lists of buttons to show name the filters and tools found.
        KvToolBar::SetOptionalLabeler([this](int commandId) {
            QStringList filters, tools;
            for (const DynamicMenuDef& f : m_pApp->Plugins().Filters())
                filters << f.name;
            for (const ToolMenuDef& t : m_pApp->Plugins().Tools())
                tools << t.menuText;
            QAction* action = m_pApp->Commands().FindAction(commandId);
            return OptionalButtonLabel(commandId, filters, tools, action ? action->text() : QString());
        });
    }
}

void CMainFrame::HideOptionalButtons()
{
    for (QToolBar* bar : m_toolBars) {
        if (auto* kv = qobject_cast<KvToolBar*>(bar))
            kv->HideOptionalButtons();
    }
}

void CMainFrame::ShowToolDropDown(int commandId, int x, int y)
{
    ::ShowToolDropDown(MainFrameBars(*this), commandId, QPoint(x, y));
}

void CMainFrame::SaveBarState()
{
    RegWriteString(QString::fromLatin1(kSectionFrameWindow), kToolBarState,
                   QString::fromLatin1(saveState(kBarStateVersion).toBase64()));
    QStringList shown;
    for (QToolBar* bar : m_toolBars) {
        if (auto* kv = qobject_cast<KvToolBar*>(bar)) {
            for (const int id : kv->OptionalButtons()) {
                if (kv->IsOptionalButtonShown(id))
                    shown << QStringLiteral("%1:%2").arg(kv->WindowId()).arg(id);
            }
        }
    }
    RegWriteString(QString::fromLatin1(kSectionFrameWindow), kToolBarButtons, shown.join(QLatin1Char(',')));
}

void CMainFrame::LoadBarState()
{
    QString state;
    if (RegReadString(QString::fromLatin1(kSectionFrameWindow), kToolBarState, state)) {
        // A state from another version of the bars, or a damaged one, is ignored.
        (void)restoreState(QByteArray::fromBase64(state.toLatin1()), kBarStateVersion);
    }
    QString buttons;
    if (!RegReadString(QString::fromLatin1(kSectionFrameWindow), kToolBarButtons, buttons))
        return;
    HideOptionalButtons();
    for (const QString& item : buttons.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        bool ok1 = false, ok2 = false;
        const int barId = parts.size() == 2 ? parts[0].toInt(&ok1) : 0;
        const int id = parts.size() == 2 ? parts[1].toInt(&ok2) : 0;
        if (!ok1 || !ok2)
            continue;
        if (auto* kv = qobject_cast<KvToolBar*>(ToolBar(barId)))
            kv->ShowOptionalButton(id, true);
    }
}

void CMainFrame::RefreshZoomBox()
{
    CViewToolBar::RefreshZoomCombo();
}

QToolBar* CMainFrame::ToolBar(int windowId) const
{
    for (QToolBar* bar : m_toolBars) {
        if (bar->objectName() == QString::number(windowId))
            return bar;
    }
    return nullptr;
}

void CMainFrame::CreateStatusBar()
{
    // The status bar comes with the bars; the frame keeps its panes at hand.
    CMeterStatusBar* bar = MainFrameBars(*this).status;
    m_pMessagePane = bar->PaneLabel(0);
    m_pXPane = bar->PaneLabel(2);
    m_pYPane = bar->PaneLabel(3);
    m_pMeter = bar->Meter();
}

void CMainFrame::SetMenu(int resourceId)
{
    if (resourceId == m_nMenuId || !m_pApp)
        return;
    m_nMenuId = resourceId;
    // Each menu is built once and kept for the life of the window: a switch only
    // changes which one the bar shows. A command chosen from a menu runs while that
    // menu's code is still on the stack, and a command that waits (a dialog, a macro
    // that lets events through) sees the active window change and the menus switch;
    // a menu deleted then would be used again, freed, when the command returns.
    const std::vector<KvMenuEntry> menu = MainMenu(resourceId);
    auto built = m_builtMenus.find(resourceId);
    if (built == m_builtMenus.end()) {
        BuildMenuBar(menuBar(), menu, m_pApp->Commands());
        AddDynamicMenuItems();
        m_builtMenus.emplace(resourceId, menuBar()->actions());
    } else {
        // The bar lets go of the other menu's entries; the menus stay with the bar.
        menuBar()->clear();
        menuBar()->addActions(built->second);
        // The commands the menus share take this menu's texts, keys and prompts again.
        ApplyMenuTexts(menu, m_pApp->Commands());
    }
    // Keys besides those the menu texts give, and a command no menu shows: the
    // window holds the actions so that their keys work without a menu.
    KvCommandRegistry& commands = m_pApp->Commands();
    QAction* undo = commands.Action(kEditUndo);
    undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    addAction(undo);
    QAction* deleteContour = commands.Action(kEditDeleteContour);
    deleteContour->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Delete));
    addAction(deleteContour);
    QAction* help = commands.Action(kHelp);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(help);
    // The clipboard's second keys.
    commands.Action(kEditCopy)->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    commands.Action(kEditCut)->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    commands.Action(kEditPaste)->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    // The zoom keys as the JIS and the US layouts produce them: "+" is Shift with ";"
    // or "=", whose unshifted keys count too (as the key that carries "+" does), and
    // the numeric pad's + and -.
    QAction* stepIn = commands.Action(kViewZoomStepIn);
    stepIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
                          QKeySequence(Qt::CTRL | Qt::Key_Semicolon),
                          QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))});
    addAction(stepIn);
    QAction* stepOut = commands.Action(kViewZoomStepOut);
    stepOut->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))});
    addAction(stepOut);
    QAction* fit = commands.Action(kViewFitWindow);
    fit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_At));
    addAction(fit);
    QAction* fitThenZoomIn = commands.Action(kViewFitThenZoomIn);
    fitThenZoomIn->setShortcut(QKeySequence(Qt::Key_F4));
    addAction(fitThenZoomIn);
    // The keys of the menu shown now come first: a command of another window's menu
    // that is still live (a tool bar button) gives up a key this menu uses.
    std::vector<int> shown = MenuCommandIds(menu);
    for (QAction* action : actions()) {
        bool ok = false;
        const int id = action->data().toInt(&ok);
        if (ok)
            shown.push_back(id);
    }
    commands.PutKeysFirst(shown);
    commands.RequestUpdate();
}

namespace {

// The popup of the menu bar (or of one of its submenus) that holds the command. Only
// menus the bar shows now are searched: the other menus built are kept beside it.
QMenu* PopupHoldingIn(const QList<QAction*>& actions, QAction* action)
{
    for (QAction* a : actions) {
        if (QMenu* menu = a->menu()) {
            if (menu->actions().contains(action))
                return menu;
            if (QMenu* inner = PopupHoldingIn(menu->actions(), action))
                return inner;
        }
    }
    return nullptr;
}

QMenu* PopupHolding(QMenuBar* bar, int commandId, KvCommandRegistry& registry)
{
    QAction* action = registry.FindAction(commandId);
    return action ? PopupHoldingIn(bar->actions(), action) : nullptr;
}

// A name from outside is shown as it is: no mnemonic, no accelerator.
} // namespace

void CMainFrame::AddDynamicMenuItems()
{
    KvCommandRegistry& registry = m_pApp->Commands();
    // The Window menu names the open child windows.
    for (QAction* entry : menuBar()->actions()) {
        if (QMenu* menu = entry->menu(); menu && menu->objectName() == QString::fromUtf8(kWindowMenuTitle))
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { ListChildWindows(*menu); });
    }
    const KvPluginList& plugins = m_pApp->Plugins();
    // The Filter menu: its own items, then the plug-ins.
    if (QMenu* filter = PopupHolding(menuBar(), kFilterSettings, registry)) {
        if (filter->actions().size() <= 2 && !plugins.Filters().empty()) {
            filter->addSeparator();
            for (const DynamicMenuDef& def : plugins.Filters())
                filter->addAction(registry.Register(def.commandId, PlainMenuText(def.name)));
        }
    }
    // The Tools menu: the external tools at its end.
    if (QMenu* tools = PopupHolding(menuBar(), kRunCharMap, registry)) {
        for (const ToolMenuDef& def : plugins.Tools())
            tools->addAction(registry.Register(def.commandId, PlainMenuText(def.menuText)));
    }
}

void CMainFrame::ListChildWindows(QMenu& menu)
{
    // The entries are made once per menu and only rewritten as it opens: an entry
    // chosen runs while the menu's code is on the stack, so none may be deleted then.
    static const char* const kListed = "kvListedWindow";
    constexpr int kMaxListed = 9;
    QList<QAction*> entries;
    for (QAction* action : menu.actions()) {
        if (action->property(kListed).toBool())
            entries.push_back(action);
    }
    if (entries.isEmpty()) {
        QAction* separator = menu.addSeparator();
        separator->setProperty(kListed, true);
        entries.push_back(separator);
        for (int i = 0; i < kMaxListed; ++i) {
            QAction* item = menu.addAction(QString());
            item->setProperty(kListed, true);
            item->setCheckable(true);
            connect(item, &QAction::triggered, this, [this, i] {
                if (size_t(i) >= m_listedWindows.size())
                    return;
                const QPointer<QMdiSubWindow> target = m_listedWindows[size_t(i)];
                if (!target)
                    return;
                if (target->isMinimized())
                    target->showNormal();
                m_pMdiClient->setActiveSubWindow(target);
            });
            entries.push_back(item);
        }
    }
    m_listedWindows.clear();
    for (QMdiSubWindow* sub : m_pMdiClient->subWindowList()) {
        // A window closed a moment ago waits hidden to be deleted.
        if (!sub->isHidden() && m_listedWindows.size() < size_t(kMaxListed))
            m_listedWindows.emplace_back(sub);
    }
    entries[0]->setVisible(!m_listedWindows.empty());
    QMdiSubWindow* active = m_pMdiClient->activeSubWindow();
    for (int i = 0; i < kMaxListed; ++i) {
        QAction* item = entries[i + 1];
        if (size_t(i) < m_listedWindows.size()) {
            QMdiSubWindow* window = m_listedWindows[size_t(i)];
            item->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(PlainMenuText(window->windowTitle())));
            item->setChecked(window == active);
            item->setVisible(true);
        } else {
            item->setText(QString());
            item->setChecked(false);
            item->setVisible(false);
        }
    }
}

void CMainFrame::ActivateNextChild(bool forward)
{
    if (forward)
        m_pMdiClient->activateNextSubWindow();
    else
        m_pMdiClient->activatePreviousSubWindow();
}

void CMainFrame::RunExternalTool(int index)
{
    if (!m_pApp)
        throw std::out_of_range("no tool list");
    const auto& tools = m_pApp->Plugins().Tools();
    if (index < 0 || size_t(index) >= tools.size())
        throw std::out_of_range("tool index");
    QString program;
    QStringList arguments;
    // The handle the tool is given is the one other programs reach this instance by.
    if (!SplitToolCommand(tools[size_t(index)], quint64(getpid()), program, arguments))
        return;
    QProcess::startDetached(program, arguments);
}

void CMainFrame::OnActiveChildChanged()
{
    // Once the window has closed, its documents are gone while their frames wait to be
    // deleted, and the windows changing hands as the program ends still activate them.
    if (m_bClosed)
        return;
    int menu = kMenuMainFrame;
    KvDocument* doc = m_pTracker->ActiveDocument();
    // A frame waiting to be deleted after its document closed can still be activated
    // while the other windows close: its document is no longer there to ask.
    if (doc && m_pApp && !m_pApp->DocManager().IsOpen(doc))
        doc = nullptr;
    if (doc) {
        if (doc->Template() && doc->Template()->ResourceId() == kMenuOutline)
            menu = kMenuOutline;
        else if (doc->Template() && doc->Template()->ResourceId() == kMenuBitmap)
            menu = kMenuBitmap;
        else if (doc->Template() && doc->Template()->ResourceId() == kMenuEmbeddedBitmap)
            menu = kMenuEmbeddedBitmap;
    }
    SetMenu(menu);
    if (m_pApp)
        m_pApp->Commands().RequestUpdate();
}

void CMainFrame::ToggleBars(bool toolBars)
{
    if (toolBars) {
        const bool show = m_toolBars.empty() || !m_toolBars.front()->isVisible();
        for (QToolBar* bar : m_toolBars)
            bar->setVisible(show);
    } else {
        statusBar()->setVisible(!statusBar()->isVisible());
    }
}

void CMainFrame::ShowMainWindow()
{
    LoadBarState();
    QString saved;
    std::optional<KvWindowPlacement> placement;
    if (RegReadString(QString::fromLatin1(kSectionFrameWindow), kWindowPos, saved))
        placement = KvWindowPlacement::Parse(saved);
    if (placement && placement->showCmd == KvWindowPlacement::kShowMaximized) {
        showMaximized();
        return;
    }
    // A normal placement would give its position only when no instance holds the
    // mutex; start-up creates it before the first show, so the saved size (applied at
    // construction) is all it gives, and the window system places the window.
    show();
}

void CMainFrame::SavePlacement()
{
    KvWindowPlacement p;
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    p.flags = isMaximized() ? KvWindowPlacement::kRestoreToMaximized : 0;
    p.showCmd = isMaximized() ? KvWindowPlacement::kShowMaximized
                : isMinimized() ? KvWindowPlacement::kShowMinimized
                                : KvWindowPlacement::kShowNormal;
    p.left = normal.left();
    p.top = normal.top();
    p.right = normal.right() + 1;
    p.bottom = normal.bottom() + 1;
    RegWriteString(QString::fromLatin1(kSectionFrameWindow), kWindowPos, p.Format());
    SaveBarState();
}

bool CMainFrame::QueryClose()
{
    KvHost& host = CurrentHost();
    if (m_bMacroRunning) {
        // The macro runs in a process of its own and the window answers: closing offers
        // the stop, and the window waits for the macro to end.
        if (host.MessageBox(QStringLiteral("マクロを実行中です。マクロを中止しますか？"), KvHost::Buttons::YesNo,
                            KvHost::Icon::Question)
            == KvHost::IdNo)
            return false;
        m_bMacroStopRequest = true;
        host.MessageBox(QStringLiteral("マクロを実行中です。終了するまでお待ちください。"));
        return false;
    }
    if (m_bFileCheckRunning || m_bBusy)
        return false;
    if (m_bBatchCopyRunning) {
        if (host.MessageBox(QStringLiteral("一括コピーを中止しますか？"), KvHost::Buttons::YesNo, KvHost::Icon::Question)
            != KvHost::IdNo)
            m_nBatchCopyAbort = 2;
        return false;
    }
    if (m_bMiddleFontRunning) {
        if (host.MessageBox(QStringLiteral("「２つのフォントから中間フォントを作成」を中止しますか？"),
                            KvHost::Buttons::YesNo, KvHost::Icon::Question)
            != KvHost::IdNo)
            m_nMiddleFontAbort = 2;
        return false;
    }
    return true;
}

bool CMainFrame::QueryEndSession()
{
    KvHost& host = CurrentHost();
    if (m_bBatchCopyRunning) {
        if (host.MessageBox(QStringLiteral("一括コピーを中止しますか？"), KvHost::Buttons::YesNo, KvHost::Icon::Question)
            == KvHost::IdYes)
            m_nBatchCopyAbort = 3;
        return false;
    }
    if (m_bMiddleFontRunning) {
        if (host.MessageBox(QStringLiteral("「２つのフォントから中間フォントを作成」を中止しますか？"),
                            KvHost::Buttons::YesNo, KvHost::Icon::Question)
            == KvHost::IdYes)
            m_nMiddleFontAbort = 3;
        return false;
    }
    return !m_bTracing;
}

void CMainFrame::OnCommitDataRequest(QSessionManager& manager)
{
    try {
        if (!QueryEndSession())
            manager.cancel();
    } catch (...) {
        manager.cancel();
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    try {
        if (!QueryClose() || (m_pApp && !m_pApp->DocManager().SaveAllModified())) {
            event->ignore();
            return;
        }
        SavePlacement();
        event->accept();
        m_bClosed = true;
        if (m_pApp && m_pApp->MainFrame() == this)
            m_pApp->OnMainFrameClosed();
    } catch (...) {
        event->ignore();
    }
}

void CMainFrame::RestoreAndActivate()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void CMainFrame::BringCurrentDocumentForward()
{
    RestoreAndActivate();
    if (KvFontDocument* font = FontDocumentOf(m_pOutlineDoc))
        ActivateDocumentWindow(*font);
}

void CMainFrame::SetBackgroundText(const QString& text)
{
    m_pMdiClient->SetText(text);
}

void CMainFrame::PaintClientBackground()
{
    m_pMdiClient->viewport()->update();
}

void CMainFrame::SetStatusProgress(int mode, int percent, const QString& text)
{
    MainFrameBars(*this).status->SetStatusProgress(mode, percent, text.isEmpty() ? QString() : text);
}

void CMainFrame::SetStatusPaneTexts(const QString& x, const QString& y)
{
    if (CMeterStatusBar* bar = MainFrameBars(*this).status) {
        bar->SetPaneText(2, x);
        bar->SetPaneText(3, y);
    }
}

void CMainFrame::EnableToolBars(bool enable)
{
    menuBar()->setEnabled(enable);
    for (QToolBar* bar : m_toolBars)
        bar->setEnabled(enable);
}

int CMainFrame::CountChildFrames() const
{
    if (!m_pApp)
        return 0;
    CChildFrameList list;
    return list.CollectFrames(m_pApp->DocManager());
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    try {
        QStringList paths;
        for (const QUrl& url : event->mimeData()->urls()) {
            if (url.isLocalFile())
                paths << url.toLocalFile();
        }
        event->acceptProposedAction();
        HandleDroppedFiles(paths);
    } catch (...) {
        // A drop that fails has reported what it could; nothing passes the event loop.
    }
}

void CMainFrame::ClearCurrentDocument(CKanvelDoc* doc)
{
    std::erase_if(m_afterFirstFrame, [doc](const auto& waiting) { return waiting.first == doc; });
    CloseCharTableOf(doc);
    if (m_pOutlineDoc == doc) {
        m_pOutlineDoc = nullptr;
        setWindowTitle(KvLoadString(kIdsProgramName));
    }
}

bool CMainFrame::IsCharTableWndOpen() const
{
    return CurrentCharTable() != nullptr;
}

void CMainFrame::InvalidateCharTableWnd()
{
    if (CCharTableWnd* table = CurrentCharTable())
        table->ForgetInstalledFaces();
}

void CMainFrame::RetitleCharTableWnd(const CKanvelDoc& doc)
{
    if (CCharTableWnd* table = CurrentCharTable(); table && &table->Document() == &doc)
        table->UpdateTitle();
}

std::unique_ptr<KvFileCheckProgress> CMainFrame::BeginFileCheck(CKanvelDoc& doc)
{
    return BeginMainFrameFileCheck(*this, doc);
}

void CMainFrame::ResetEudcState()
{
    m_bGaijiMode = false;
    m_strGaijiTypeface.clear();
    m_strGaijiFaceName.clear();
    m_bGaijiFileCreated = false;
}

bool CMainFrame::HoldsActiveDocument() const
{
    // One font per instance: the font already open here, whether or not a window
    // shows it yet.
    return m_pOutlineDoc != nullptr;
}

void CMainFrame::SetCurrentDocument(CKanvelDoc* doc)
{
    m_pOutlineDoc = doc;
}

void CMainFrame::AddToRecentFileList(const QString& path)
{
    if (m_pApp)
        m_pApp->AddToRecentFileList(path);
}

void CMainFrame::PostCommand(int commandId)
{
    QTimer::singleShot(0, this, [commandId] { CommandRouter().Execute(commandId); });
}

void CMainFrame::PostShowCharTable()
{
    PostCommand(kViewCharTable);
}

void CMainFrame::RunAfterFirstFrame(CKanvelDoc& doc, std::function<void()> work)
{
    if (m_bFirstFrameShown) {
        work();
        return;
    }
    if (m_afterFirstFrame.empty())
        QTimer::singleShot(kFirstFrameLatestMs, this, [this] { RunWorkAfterFirstFrame(); });
    m_afterFirstFrame.emplace_back(&doc, std::move(work));
}

void CMainFrame::RunWorkAfterFirstFrame()
{
    if (m_bFirstFrameShown)
        return;
    m_bFirstFrameShown = true;
    delete m_pFirstPaintWatch;   // also ends its watch
    m_pFirstPaintWatch = nullptr;
    const auto waiting = std::move(m_afterFirstFrame);
    m_afterFirstFrame.clear();
    for (const auto& [doc, work] : waiting) {
        // Only for the font the window still shows.
        if (doc == m_pOutlineDoc)
            work();
    }
    if (m_pApp)
        m_pApp->Commands().RequestUpdate();
}

void CMainFrame::SetLinkedTypeface(const QString& displayName, const QString& faceName)
{
    m_strGaijiTypeface = displayName;
    m_strGaijiFaceName = faceName;
}
