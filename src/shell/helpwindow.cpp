/*
 * Shows the manual in a text browser and keeps a tree of its headings in step with the page.
 * Links, back and forward, the tree and ShowTopic all change the browser's source, and
 * OnSourceChanged answers that: it rebuilds the tree when the file differs, not merely the anchor,
 * then sets the title and the current line. RebuildContents also fills the two maps by anchor that
 * the title and the tree selection are read from. The tree owns its items, so the map pointing at
 * them has to be cleared together with it.
 */
#include "shell/helpwindow.h"

#include "framework/dialogbuttons.h"
#include "framework/windowplacement.h"
#include "shell/mainframe.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QKeySequence>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>
#include <QVBoxLayout>

namespace {

// The anchors a heading carries (its id, or a named anchor in it).
QStringList AnchorsOf(const QTextBlock& block)
{
    QStringList names;
    // A heading can consist of several fragments, and one fragment can carry several names, so all
    // of them are gathered in text order.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (format.isAnchor())
            names << format.anchorNames();
    }
    return names;
}

} // namespace

CHelpWindow::CHelpWindow(QWidget* owner)
    : QWidget(owner, Qt::Window), m_pOwner(owner), m_pBrowser(new QTextBrowser(this)), m_pContents(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("KanvelHelp"));
    setWindowTitle(QStringLiteral("Kanvel ヘルプ"));
    resize(960, 680);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_pBack = bar->addAction(QStringLiteral("戻る"), m_pBrowser, &QTextBrowser::backward);
    m_pBack->setShortcut(QKeySequence::Back);
    m_pForward = bar->addAction(QStringLiteral("進む"), m_pBrowser, &QTextBrowser::forward);
    m_pForward->setShortcut(QKeySequence::Forward);
    // There is no history yet; from here on the browser's availability signals, connected below,
    // switch the two buttons.
    m_pBack->setEnabled(false);
    m_pForward->setEnabled(false);
    bar->addAction(QStringLiteral("目次"), this, [this] {
        // Without its fragment the address takes ShowTopic's same-page branch, which scrolls back
        // to the top.
        QUrl top = m_page;
        top.setFragment(QString());
        ShowTopic(top);
    });
    bar->addSeparator();
    bar->addAction(QStringLiteral("ブラウザで開く"), this, &CHelpWindow::OpenInDesktopBrowser);
    auto* close = new QAction(this);
    close->setShortcut(Qt::Key_Escape);
    connect(close, &QAction::triggered, this, &QWidget::close);
    // The action has no button, so it is added to the window itself for Escape to work.
    addAction(close);

    m_pContents->setHeaderHidden(true);
    m_pContents->setColumnCount(1);
    m_pContents->header()->setStretchLastSection(true);
    m_pContents->setAccessibleName(QStringLiteral("目次"));
    connect(m_pContents, &QTreeWidget::itemActivated, this, &CHelpWindow::OnContentsItemActivated);
    // A single click may raise both signals, depending on the desktop's style; the second call
    // then finds the target already shown and does nothing.
    connect(m_pContents, &QTreeWidget::itemClicked, this, &CHelpWindow::OnContentsItemActivated);

    m_pBrowser->setOpenLinks(true);
    m_pBrowser->setOpenExternalLinks(true);   // a web address goes to the desktop's browser
    connect(m_pBrowser, &QTextBrowser::sourceChanged, this, &CHelpWindow::OnSourceChanged);
    connect(m_pBrowser, &QTextBrowser::backwardAvailable, m_pBack, &QAction::setEnabled);
    connect(m_pBrowser, &QTextBrowser::forwardAvailable, m_pForward, &QAction::setEnabled);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_pContents);
    splitter->addWidget(m_pBrowser);
    // Only the browser has a stretch factor, so extra width goes to the page and the contents keep
    // theirs.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 700});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
}

void CHelpWindow::ShowTopic(const QUrl& page)
{
    QUrl file = page;
    file.setFragment(QString());
    // Both sides are compared without a fragment: being at an anchor of the file still counts as
    // the same page.
    if (file == m_pBrowser->source().adjusted(QUrl::RemoveFragment) && !page.hasFragment()) {
        // The same page from its top: setSource would keep the place scrolled to.
        m_pBrowser->setSource(page);
        m_pBrowser->verticalScrollBar()->setValue(0);
        // Called directly in case the browser sends no signal for an address it already shows. A
        // second call does no harm, since the tree is rebuilt only for another file.
        OnSourceChanged(page);
    } else {
        m_pBrowser->setSource(page);
    }
    // A window already visible is not placed again, so it stays where the user has moved it.
    if (!isVisible())
        PlaceWindowOnScreen(*this, m_pOwner, true);
    show();
    // Has to come after show(): a window never shown before may have no native handle until then,
    // and the call would return without effect.
    StayUsableBeside(QApplication::activeModalWidget());
    // Clears the minimized bit alone, so a maximized window comes back maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void CHelpWindow::StayUsableBeside(QWidget* modal)
{
    // A modal dialog blocks every window but its own and those standing for it: the
    // help window stands for the dialog while it is open, and for its owner again
    // once it ends.
    QWindow* window = windowHandle();
    QWindow* dialogWindow = modal ? modal->windowHandle() : nullptr;
    // The last test also keeps a repeated request from the same dialog from connecting the handler
    // below a second time.
    if (!window || !dialogWindow || window->transientParent() == dialogWindow)
        return;
    window->setTransientParent(dialogWindow);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        connect(dialog, &QDialog::finished, this, [this] {
            // The owner is held by a guarded pointer, so one destroyed in the meantime reads as
            // null and the help window is left without a transient parent.
            if (windowHandle())
                windowHandle()->setTransientParent(m_pOwner && m_pOwner->window() ? m_pOwner->window()->windowHandle() : nullptr);
        });
    }
}

QUrl CHelpWindow::Shown() const
{
    return m_pBrowser->source();
}

QString CHelpWindow::TopicHeading() const
{
    return HeadingOf(m_pBrowser->source());
}

QString CHelpWindow::HeadingOf(const QUrl& page) const
{
    const QString anchor = page.fragment();
    // An anchor that no heading carries falls through to the document's title, as does an address
    // without one.
    if (!anchor.isEmpty() && m_headingOf.contains(anchor))
        return m_headingOf.value(anchor);
    return m_pBrowser->documentTitle();
}

void CHelpWindow::OnSourceChanged(const QUrl& source)
{
    const QUrl page = source.adjusted(QUrl::RemoveFragment);
    // The rebuild comes before the heading is looked up, because both maps still describe the
    // previous file until then.
    if (page != m_page) {
        m_page = page;
        RebuildContents();
    }
    // The browser tells of the page it goes to before it answers with it.
    const QString heading = HeadingOf(source);
    setWindowTitle(heading.isEmpty() ? QStringLiteral("Kanvel ヘルプ") : heading + QStringLiteral(" - Kanvel ヘルプ"));
    // An anchor without a line in the tree gives null here, and the current line is left as it is.
    if (QTreeWidgetItem* item = m_itemOf.value(source.fragment())) {
        const QSignalBlocker quiet(m_pContents);
        m_pContents->setCurrentItem(item);
        m_pContents->scrollToItem(item);
    }
}

void CHelpWindow::OnContentsItemActivated(QTreeWidgetItem* item)
{
    if (!item)
        return;
    QUrl target = m_page;
    target.setFragment(item->data(0, Qt::UserRole).toString());
    if (target != m_pBrowser->source())
        m_pBrowser->setSource(target);
}

void CHelpWindow::RebuildContents()
{
    m_pContents->clear();
    m_headingOf.clear();
    m_itemOf.clear();
    // The headings, nested by level; those without an anchor cannot be gone to.
    std::vector<std::pair<int, QTreeWidgetItem*>> open;
    for (QTextBlock block = m_pBrowser->document()->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 0)
            continue;
        const QStringList anchors = AnchorsOf(block);
        const QString text = block.text().trimmed();
        // Recorded before the tree's own conditions are tested, so a level 4 heading can still
        // title the window although it gets no line.
        for (const QString& anchor : anchors)
            m_headingOf.insert(anchor, text);
        if (anchors.isEmpty() || text.isEmpty() || level > 3)
            continue;
        // The stack holds the chain of headings the next one may nest under. For levels 1, 2, 3, 2
        // the last heading pops the 3 and the first 2 and so goes under the 1. With an empty stack
        // the heading becomes a top-level line, whatever its level.
        while (!open.empty() && open.back().first >= level)
            open.pop_back();
        auto* item = open.empty() ? new QTreeWidgetItem(m_pContents) : new QTreeWidgetItem(open.back().second);
        item->setText(0, text);
        item->setData(0, Qt::UserRole, anchors.front());
        // Every anchor leads to this line, while activating the line goes to the first anchor
        // only.
        for (const QString& anchor : anchors)
            m_itemOf.insert(anchor, item);
        open.emplace_back(level, item);
    }
    for (int i = 0; i < m_pContents->topLevelItemCount(); ++i)
        m_pContents->topLevelItem(i)->setExpanded(true);
}

void CHelpWindow::OpenInDesktopBrowser()
{
    // An empty string means the viewer was started; otherwise it is the cause told to the user.
    const QString cause = StartHelpViewer(m_pBrowser->source());
    if (!cause.isEmpty())
        ReportHelpNotStarted(cause + QStringLiteral("\nマニュアルのファイル：")
                             + QDir::toNativeSeparators(m_pBrowser->source().toLocalFile()));
}
