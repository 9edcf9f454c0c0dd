/*
 * Runs the child window in which a bitmap is shown, edited and traced to an outline, and ties its
 * view and document to the main frame. Create puts the frame in an MDI sub-window; the constructor
 * builds the view first, then the bars that read from it. Button clicks go through Route, which
 * offers most commands to the view and then to the document, and UpdateBars sets the buttons from
 * their answers. The document has the frame as its host, for the tracing state, the finished
 * outline and the wallpaper. Closing the sub-window deletes the frame, whose destructor closes the
 * document unless that went first.
 */
#include "shell/childframebmp.h"

#include "bitmap/bmpdialogs.h"
#include "bitmap/bitmaptooltable.h"
#include "bitmap/bmptoolpanel.h"
#include "bitmap/fontbitmapview.h"
#include "document/imagereader.h"
#include "document/kanveldoc.h"
#include "framework/commandids.h"
#include "framework/filedialog.h"
#include "framework/miniframecaption.h"
#include "platform/settingsstore.h"
#include "shell/childframe.h"
#include "shell/mainframe.h"
#include "shell/outlinewindows.h"
#include "shell/toolbar.h"
#include "shell/toolbarimages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Walks up from the widget's parent to the nearest main frame; null for a null widget or one
// outside a main frame. The methods below fall back on it when m_pMain is null.
CMainFrame* BmpFrameMainFrame(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CMainFrame*>(w))
            return frame;
    return nullptr;
}

// The zoom box's entries, index 0 the largest.
const char* const kZoomTexts[] = {"4 倍", "3 倍", "2 倍", "等倍", "1/2 倍", "1/3 倍", "1/4 倍"};

} // namespace

// The frame has no parent until addSubWindow, so the constructor is given the main frame found
// from the area.
CChildFrameBmp* CChildFrameBmp::Create(QMdiArea* area, CFontBitmapDoc& document)
{
    auto* frame = new CChildFrameBmp(document, qobject_cast<CMainFrame*>(area->window()));
    QMdiSubWindow* sub = area->addSubWindow(frame);
    LeaveLetterKeysToCommands(*sub);
    // Closing the sub-window deletes it together with the frame inside, and the frame's destructor
    // then closes the document.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->installEventFilter(frame);
    sub->setWindowTitle(QFileInfo(document.GetPathName()).fileName());
    const QSize client = area->viewport()->size();
    // Both sides must be set for the shared size to count, else 640 × 480 is used. A shared 900 ×
    // 700 in an 800 × 600 area opens as 800 × 600; a hidden area, or one under 200 × 100, sets no
    // bound.
    QSize size = SharedSize().width() > 0 && SharedSize().height() > 0 ? SharedSize() : QSize(640, 480);
    if (area->isVisible() && client.width() >= 200 && client.height() >= 100)
        size = size.boundedTo(client);
    sub->resize(size);
    // The picture opens where it is seen whole: at the area's top-left corner, over
    // the glyph's window, which is the window it goes back to.
    sub->move(0, 0);
    // With the windows shown as tabs the picture is one more tab.
    CMainFrame* main = qobject_cast<CMainFrame*>(area->window());
    if (main && main->m_bTabbedMDI)
        sub->showMaximized();
    else
        sub->show();
    area->setActiveSubWindow(sub);
    frame->m_pView->setFocus();
    frame->UpdateBars();
    // Set last: eventFilter ignores window state changes until then, so the show above is not
    // taken for the user maximising the window.
    frame->m_bShown = true;
    return frame;
}

// The order matters: the tool panel and the font bar take the view as they are built, and
// SizeBarButtons needs the buttons that both bars have put in m_barButtons.
CChildFrameBmp::CChildFrameBmp(CFontBitmapDoc& document, CMainFrame* main)
    : m_document(document), m_pMain(main)
{
    setObjectName(QStringLiteral("ChildFrameBmp"));
    m_document.SetHost(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pView = new CFontBitmapView(document);
    m_document.AddView(m_pView);
    BuildImportBar(layout);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    BuildToolBar(row);
    row->addWidget(m_pView, 1);
    layout->addLayout(row, 1);
    BuildFontBar();
    SizeBarButtons();

    m_pView->onPointerPixel = [this](const QString& x, const QString& y) {
        if (CMainFrame* main = m_pMain ? m_pMain : BmpFrameMainFrame(this))
            main->SetStatusPaneTexts(x, y);
    };
    m_pView->onZoomChanged = [this](int zoom) {
        const int index = KvBitmapZoom::ComboIndex(zoom);
        if (index >= 0) {
            // Without the blocker the new index would come back through the box's own handler,
            // which applies a zoom and moves the focus to the view. A zoom without an entry gives
            // a negative index and leaves the box as it was.
            const QSignalBlocker block(m_pZoom);
            m_pZoom->setCurrentIndex(index);
        }
        // The panel's zoom mark follows every zoom change, wherever it came from.
        m_pPanel->update();
    };
    m_pView->onToolChanged = [this] {
        m_pPanel->update();
        UpdateBars();
    };
    m_pView->onTextBoxShown = [this](bool shown) { ShowFontToolBar(shown); };

    On(kvbmpcmd::kOpenBitmapFile, [this] { OpenBitmapFile(); },
       [this](KvCmdUI& ui) { ui.Enable(!m_document.IsTracing()); });
}

void CChildFrameBmp::OpenBitmapFile()
{
    KvFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.setNameFilters({QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ ﾌｧｲﾙ (*.bmp *.jpeg *.jpg *.jpe *.png)"), QStringLiteral("BMP (*.bmp)"),
                           QStringLiteral("JPEG (*.jpeg *.jpg *.jpe)"), QStringLiteral("PNG (*.png)"),
                           QStringLiteral("すべてのﾌｧｲﾙ (*.*)")});
    const QString path = dialog.Choose();
    if (path.isEmpty())
        return;
    // The title changes only after a successful open; a cancelled dialog has already returned with
    // an empty path.
    if (m_document.OpenBitmapFile(path))
        if (QMdiSubWindow* sub = SubWindow())
            sub->setWindowTitle(QFileInfo(m_document.GetPathName()).fileName());
}

// Deleted with its sub-window. The view and the font bar are deleted here rather than left to
// QWidget's destructor, which would run after the document has been closed.
CChildFrameBmp::~CChildFrameBmp()
{
    // (A main window being destroyed is no CMainFrame any more: nothing is scheduled.)
    if (CMainFrame* main = qobject_cast<CMainFrame*>(window()))
        AfterChildFrameClosed(*main);
    // The view goes before its document, the document with its window.
    delete m_pView;
    m_pView = nullptr;
    delete m_pFontBar;
    // m_document is a reference to an object that no longer exists in this case, so nothing below
    // may run.
    if (m_bDocumentGone)
        return;
    // The host is cleared first, so the document does not hold a pointer to this half-destroyed
    // frame while it closes.
    m_document.SetHost(nullptr);
    if (KvDocTemplate* t = m_document.Template())
        t->CloseDocument(&m_document);
}

// The flag set here makes the destructor leave the document alone. The panel has to drop its
// pointer to the view as well, since it can still be painted before the window is deleted.
void CChildFrameBmp::OnDocumentDestroyed()
{
    // Closed from outside (the program's end): the view goes at once, the window after.
    m_bDocumentGone = true;
    delete m_pView;
    m_pView = nullptr;
    if (m_pPanel)
        m_pPanel->SetView(nullptr);
    CloseWindow();
}

KvCommandTarget* CChildFrameBmp::ActiveView() const { return m_pView; }

// Null while the frame is not the direct child of a sub-window; callers test for it.
QMdiSubWindow* CChildFrameBmp::SubWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

// The buttons are named by their command ids and listed in m_importButtons, where UpdateBars and
// ImportButton find them.
void CChildFrameBmp::BuildImportBar(QVBoxLayout* layout)
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("152"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    m_pZoom = new QComboBox;
    m_pZoom->setObjectName(QStringLiteral("1173"));
    for (const char* text : kZoomTexts)
        m_pZoom->addItem(QString::fromUtf8(text));
    // The entry is chosen before the signal is connected, so filling the box applies no zoom to
    // the view.
    m_pZoom->setCurrentIndex(KvBitmapZoom::kInitialComboIndex);
    connect(m_pZoom, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_pView->ApplyZoomFromCombo(index);
        // Hands the keys back to the picture; otherwise the arrow keys would go on changing the
        // zoom box.
        m_pView->setFocus();
    });
    row->addWidget(m_pZoom);
    const std::pair<int, const char*> buttons[] = {{kvbmpcmd::kImportFinish, "OK"},
                                                   {kvbmpcmd::kImportCancel, "キャンセル"},
                                                   {kvbmpcmd::kTrace, "輪郭ﾄﾚｰｽ"},
                                                   {kvbmpcmd::kBitmapEdit, "ﾋﾞｯﾄﾏｯﾌﾟ編集"},
                                                   {kvbmpcmd::kTraceOptions, "ｵﾌﾟｼｮﾝ..."}};
    for (const auto& [id, text] : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(text));
        button->setObjectName(QString::number(id));
        button->setAutoDefault(false);
        // A lambda cannot capture a structured binding before C++20, hence the plain copy.
        const int command = id;
        // Cancel must reach the document while a trace runs, when the main frame takes
        // no command: the buttons call the window's own targets directly.
        connect(button, &QPushButton::clicked, this, [this, command] { Route(command); });
        row->addWidget(button);
        m_importButtons.push_back({id, button});
    }
    row->addStretch(1);
    layout->addWidget(bar);
}

// Makes one checkable action for each row of the tool table. Qt flips the check on a click by
// itself; Route then ends in UpdateBars, which sets it again from the view's answer, so the marked
// tool is the one in use.
void CChildFrameBmp::BuildToolBar(QHBoxLayout* layout)
{
    m_pTools = new CSubitemToolBar(QString(), this);
    m_pTools->setObjectName(QStringLiteral("317"));
    m_pTools->setOrientation(Qt::Vertical);
    for (const KvBitmapToolRow& row : BitmapToolTable()) {
        auto* action = new QAction(QString::fromUtf8(row.face), this);
        action->setObjectName(QString::number(row.commandId));
        action->setToolTip(QString::fromUtf8(row.tip));
        action->setCheckable(true);
        const int id = row.commandId;
        connect(action, &QAction::triggered, this, [this, id] { Route(id); });
        m_barButtons.push_back(m_pTools->AddCommand(action));
        m_toolActions.push_back({id, action});
    }
    m_pPanel = new CImpBmpToolBarSubitem;
    m_pPanel->SetView(m_pView);
    m_pTools->SetSubitemWindow(m_pPanel);
    layout->addWidget(m_pTools);
}

void CChildFrameBmp::BuildFontBar()
{
    // A floating bar in a mini frame of its own, with a caption to move it by and a
    // close button only: a window manager minimises a tool window together with the
    // window it belongs to, which would take the whole program away with the bar.
    auto* miniFrame = new QFrame(this, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    miniFrame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    miniFrame->setLineWidth(1);
    m_pFontBar = miniFrame;
    m_pFontBar->setObjectName(QStringLiteral("341"));
    // Shown as a text box opens, the bar leaves the keys with the box.
    m_pFontBar->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* frame = new QVBoxLayout(m_pFontBar);
    frame->setContentsMargins(1, 1, 1, 1);
    frame->setSpacing(0);
    frame->addWidget(new KvMiniFrameCaption(m_pFontBar));
    auto* row = new QHBoxLayout;
    frame->addLayout(row);
    row->setContentsMargins(2, 2, 2, 2);
    m_pFontName = new QFontComboBox;
    m_pFontName->setObjectName(QString::number(kvbmpcmd::kTextFontName));
    // A list to choose from: a face is picked, not typed.
    m_pFontName->setEditable(false);
    // Set before the signals are connected, so taking over the view's font and size does not send
    // them back to it.
    m_pFontName->setCurrentFont(m_pView->TextFont());
    m_pFontSize = new QComboBox;
    m_pFontSize->setObjectName(QString::number(kvbmpcmd::kTextFontSize));
    m_pFontSize->setEditable(true);
    // The usual sizes from 8 to 72 points.
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_pFontSize->addItem(QString::number(size));
    m_pFontSize->setCurrentText(QString::number(m_pView->TextPointSize()));
    connect(m_pFontName, &QFontComboBox::currentFontChanged, this,
            [this](const QFont& font) { m_pView->SetTextFontName(font.family()); });
    // The box is editable, so this runs while the user types and passes on intermediate numbers
    // too. A text that is no integer, such as an empty one or "12pt", leaves the view's size
    // alone.
    connect(m_pFontSize, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        bool ok = false;
        const int points = text.toInt(&ok);
        if (ok)
            m_pView->SetTextFontSize(points);
    });
    row->addWidget(m_pFontName);
    row->addWidget(m_pFontSize);
    const std::pair<int, const char*> styles[] = {
        {kvbmpcmd::kTextBold, "B"}, {kvbmpcmd::kTextItalic, "I"}, {kvbmpcmd::kTextUnderline, "U"}};
    for (const auto& [id, text] : styles) {
        auto* button = new QToolButton;
        button->setObjectName(QString::number(id));
        button->setText(QString::fromLatin1(text));
        button->setCheckable(true);
        const int command = id;
        connect(button, &QToolButton::clicked, this, [this, command] { Route(command); });
        row->addWidget(button);
        // Listed twice on purpose: m_barButtons is for the sizing in SizeBarButtons,
        // m_styleButtons for the checked state in UpdateBars.
        m_barButtons.push_back(button);
        m_styleButtons.push_back({id, button});
    }
    m_pFontBar->hide();
}

// Without a main frame the size of button kind 0 is used.
int CChildFrameBmp::BarImageSize() const
{
    const CMainFrame* main = m_pMain ? m_pMain : BmpFrameMainFrame(this);
    return ToolbarImageSize(main ? main->m_nButtonSizeKind : 0);
}

void CChildFrameBmp::SizeBarButtons()
{
    // The tool and font buttons follow the button size the user chose for every bar,
    // framed as the main frame's palettes frame theirs. Their faces are characters:
    // they grow with the button as an image would.
    const int image = BarImageSize();
    // An image size of 16 gives buttons of 24 × 22 with characters 12 pixels high.
    const QSize button(image + 8, image + 6);
    QFont face = font();
    face.setPixelSize(image * 3 / 4);
    for (QToolButton* b : m_barButtons) {
        b->setFont(face);
        b->setIconSize(QSize(image, image));
        // Only the font bar's buttons are fixed here; those of the tool bar get the same size
        // through SetButtonSize below.
        if (b->parentWidget() == m_pFontBar)
            b->setFixedSize(button);
    }
    m_pTools->setIconSize(QSize(image, image));
    m_pTools->SetButtonSize(button);
}

// Called as a text box opens or closes and when the window closes. Hiding returns before the view
// is used, so it also works once the view is gone.
void CChildFrameBmp::ShowFontToolBar(bool show)
{
    if (!m_pFontBar)
        return;
    if (!show) {
        m_pFontBar->hide();
        return;
    }
    // The boxes follow the view's font, but not while the user types in one.
    if (m_pView && !m_pFontName->hasFocus()) {
        // The blockers keep the boxes from sending the value just read from the view back to it as
        // a user's choice.
        const QSignalBlocker block(m_pFontName);
        m_pFontName->setCurrentFont(m_pView->TextFont());
    }
    if (m_pView && !m_pFontSize->hasFocus()) {
        const QSignalBlocker block(m_pFontSize);
        m_pFontSize->setCurrentText(QString::number(m_pView->TextPointSize()));
    }
    UpdateBars();
    // Places the bar 10 pixels in from the frame's left edge and 60 above its top, in screen
    // coordinates because it is a window of its own.
    m_pFontBar->move(mapToGlobal(QPoint(10, -60)));
    m_pFontBar->show();
}

// Null for an id that has no button in the import bar.
QPushButton* CChildFrameBmp::ImportButton(int id) const
{
    for (const auto& [command, button] : m_importButtons)
        if (command == id)
            return button;
    return nullptr;
}

// Carries out a button's command. While a trace runs, Cancel goes to OnImportCancel and the window
// stays; otherwise Finish and Cancel go straight to the document. Any other command is offered to
// the view first and reaches the document only if the view does not take it.
void CChildFrameBmp::Route(int id)
{
    try {
        if (id == kvbmpcmd::kImportCancel && m_document.IsTracing()) {
            m_document.OnImportCancel();
            return;
        }
        // Finishing closes the window: nothing of it is touched after these.
        if (id == kvbmpcmd::kImportFinish || id == kvbmpcmd::kImportCancel) {
            m_document.OnCommand(id);
            return;
        }
        if (!(m_pView && m_pView->OnCommand(id)))
            m_document.OnCommand(id);
    } catch (const std::bad_alloc&) {
        CurrentHost().MessageBox(QStringLiteral("メモリが不足しています。"), KvHost::Buttons::Ok, KvHost::Icon::Error);
    }
    // A command may have closed the window through CloseWindow. The deletion is deferred, so the
    // flag can still be read, but the bars are left alone.
    if (!m_bClosing)
        UpdateBars();
}

// Import buttons follow the document and are disabled when it does not handle their command. Tool
// and style buttons follow the view and keep their state when there is no view or it gives no
// answer.
void CChildFrameBmp::UpdateBars()
{
    for (const auto& [id, button] : m_importButtons) {
        KvCmdUI ui(id);
        const bool handled = m_document.OnUpdate(ui);
        button->setEnabled(handled && ui.IsEnabled());
    }
    // Cancel stays available during a trace whatever the document answered above, since Route then
    // turns it into the request to stop.
    if (m_document.IsTracing())
        if (QPushButton* cancel = ImportButton(kvbmpcmd::kImportCancel))
            cancel->setEnabled(true);
    for (const auto& [id, action] : m_toolActions) {
        KvCmdUI ui(id);
        if (m_pView && m_pView->OnUpdate(ui)) {
            action->setEnabled(ui.IsEnabled());
            action->setChecked(ui.IsChecked());
        }
    }
    // The style buttons show the view's switches, whatever the click toggled.
    for (const auto& [id, button] : m_styleButtons) {
        KvCmdUI ui(id);
        if (m_pView && m_pView->OnUpdate(ui))
            button->setChecked(ui.IsChecked());
    }
    if (m_pPanel)
        m_pPanel->update();
}

// Collects the metrics of the outline font the main frame currently points to; empty when there is
// no main frame or no such font.
std::optional<KvImageTraceTarget> CChildFrameBmp::CurrentFontTarget()
{
    CMainFrame* main = m_pMain ? m_pMain : BmpFrameMainFrame(this);
    CKanvelDoc* doc = main ? main->m_pOutlineDoc : nullptr;
    if (!doc)
        return std::nullopt;
    KvImageTraceTarget target;
    target.ascent = doc->m_nAscent;
    target.descent = doc->m_nDescent;
    target.unitsPerEm = doc->m_head.unitsPerEm;
    const int32_t viewIndex = main->FindOutlineViewIndex(*doc);
    // With no matching glyph, or an index past the list, glyphAdvance keeps its default value
    // while the font's metrics are still returned.
    if (viewIndex >= 0 && size_t(viewIndex) < doc->m_arrViewData.size())
        target.glyphAdvance = doc->m_arrViewData[size_t(viewIndex)].m_charData.m_nAdvanceWidth;
    return target;
}

// Mirrors the state into the main frame and then refreshes the bars, which is what enables Cancel
// as a trace starts.
void CChildFrameBmp::SetTracing(bool tracing)
{
    if (CMainFrame* main = m_pMain ? m_pMain : BmpFrameMainFrame(this))
        main->m_bTracing = tracing;
    UpdateBars();
}

// Handles the events already waiting and returns without blocking. User input is included, so a
// click on Cancel can arrive here, and button handlers may run inside the caller's work.
void CChildFrameBmp::Pump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Closes this window and passes the traced outline to the main frame. The window closes even when
// no main frame is found, and the points are then dropped.
void CChildFrameBmp::HandOutline(std::vector<CGlyphPoint> points, int advanceWidth)
{
    CMainFrame* main = m_pMain ? m_pMain : BmpFrameMainFrame(this);
    CloseWindow();
    if (!main)
        return;
    // The message carries no data, both arguments being 0, so the outline and its advance must be
    // in place before it is sent.
    main->m_arrPendingOutline = std::move(points);
    main->m_nPendingAdvance = advanceWidth;
    main->SendFrameMessage(kvmsg::kPendingOutlineReady, 0, 0);
}

// Reads the file as a two-colour picture and gives it to an outline window. False when there is no
// main frame, the file cannot be read, no outline window is open or that window refuses the
// picture.
bool CChildFrameBmp::SetWallpaper(const QString& path, int fitKind)
{
    CMainFrame* main = m_pMain ? m_pMain : BmpFrameMainFrame(this);
    if (!main)
        return false;
    CDib picture;
    if (!ReadImageFileAsMonochrome(path, picture, nullptr))
        return false;
    // The picture shows grey under the outline.
    RGBQUAD* table = picture.ColorTable();
    // The darker of the two entries becomes grey: with black (sum 0) and white (sum 765), entry 0
    // turns to 192, 192, 192 and white stays. For equal sums entry 1 is changed.
    const int sum0 = table[0].rgbRed + table[0].rgbGreen + table[0].rgbBlue;
    const int sum1 = table[1].rgbRed + table[1].rgbGreen + table[1].rgbBlue;
    table[sum0 < sum1 ? 0 : 1] = {192, 192, 192, 0};
    const QList<QMdiSubWindow*> windows = main->MdiClient()->subWindowList(QMdiArea::ActivationHistoryOrder);
    // Activation order ends with the latest window, so going backwards finds the outline window
    // used last; this bitmap window is passed over because its widget is no CChildFrame. The
    // picture is applied with fitWidth false, so the glyph's advance stays as it is.
    for (qsizetype i = windows.size() - 1; i >= 0; --i)
        if (auto* frame = qobject_cast<CChildFrame*>(windows[i]->widget()))
            return frame->ApplyWallpaper(picture, false, fitKind);
    return false;
}

// The flag goes up first, so that a Route call still in progress does not refresh the bars
// afterwards. Without a sub-window the frame schedules its own deletion.
void CChildFrameBmp::CloseWindow()
{
    m_bClosing = true;
    ShowFontToolBar(false);
    if (QMdiSubWindow* sub = SubWindow())
        sub->close();
    else
        deleteLater();
}

void CChildFrameBmp::Redraw()
{
    if (m_pView) {
        // The scroll ranges are brought up to date before the repaint, as the picture may have
        // changed its size.
        m_pView->UpdateScrollSizes();
        m_pView->viewport()->update();
    }
    UpdateBars();
}

// Runs the options dialog; the values are fetched from it only after OK, and false tells the
// caller that the user cancelled.
bool CChildFrameBmp::EditOptions(KvImageTraceOptions& options, bool& wallpaper)
{
    CBmpOptionDlg dialog(this);
    dialog.SetOptions(options, wallpaper);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.GetOptions(options, wallpaper);
    return true;
}

// Watches the sub-window, on which Create installed it.
bool CChildFrameBmp::eventFilter(QObject* watched, QEvent* event)
{
    // The window stays while a trace runs.
    if (event->type() == QEvent::Close && m_document.IsTracing()) {
        // Ignoring the event makes close() fail, and returning true keeps the sub-window from
        // handling it.
        event->ignore();
        return true;
    }
    // Maximising it shows the windows as tabs, as the outline windows do.
    QMdiSubWindow* sub = SubWindow();
    // The watched object is never null, so a match also means that sub can be dereferenced.
    if (watched == sub && m_bShown)
        FollowChildWindowStateEvent(*sub, *event);
    return QWidget::eventFilter(watched, event);
}

// One size for all bitmap frames of the process; 0 × 0 means none is known yet, and Create then
// uses its default.
QSize& CChildFrameBmp::SharedSize()
{
    static QSize size(0, 0);
    return size;
}

// Reads "width,height"; a wrong number of parts or an unreadable number gives 0 × 0. "150,80"
// becomes 200 × 100. A zero is kept, so "0,300" stays 0 × 300, which Create treats as no saved
// size.
QSize CChildFrameBmp::ParsePlacement(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return {0, 0};
    bool okWidth = false, okHeight = false;
    int width = int(parts[0].trimmed().toUInt(&okWidth));
    int height = int(parts[1].trimmed().toUInt(&okHeight));
    if (!okWidth || !okHeight)
        return {0, 0};
    if (width != 0 && width < 200)
        width = 200;
    if (height != 0 && height < 100)
        height = 100;
    return {width, height};
}

void CChildFrameBmp::LoadPlacement()
{
    QString text;
    // A missing or empty setting leaves the shared size unchanged.
    if (RegReadString(QStringLiteral("ChildFrameBmp"), QStringLiteral("WindowPos"), text) && !text.isEmpty())
        SharedSize() = ParsePlacement(text);
}

// Writes the form ParsePlacement reads, for example "800,600".
void CChildFrameBmp::SavePlacement()
{
    RegWriteString(QStringLiteral("ChildFrameBmp"), QStringLiteral("WindowPos"),
                   QStringLiteral("%1,%2").arg(SharedSize().width()).arg(SharedSize().height()));
}

void CChildFrameBmp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a restored window's size is kept: a maximised one, or a tab, says nothing of it.
    QMdiSubWindow* sub = SubWindow();
    // The size stored is the sub-window's, frame and title included, not the event's, because
    // Create applies it to the sub-window again.
    if (sub && ShowsRestoredSize(*sub))
        SharedSize() = sub->size();
}

// Makes the template open a bitmap window for each picture document it creates a frame for. The
// area is held by a QPointer, which turns null when the area is deleted; the factory then does
// nothing, as it does for a document of another type.
void InstallBitmapFrameFactory(KvDocTemplate& bitmapTemplate, QMdiArea* area)
{
    QPointer<QMdiArea> where(area);
    bitmapTemplate.SetFrameFactory([where](KvDocument& document) {
        auto* picture = dynamic_cast<CFontBitmapDoc*>(&document);
        if (picture && where)
            CChildFrameBmp::Create(where, *picture);
    });
}
