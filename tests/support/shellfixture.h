#pragma once
// A main frame with the outline template and its frames, offscreen, for the tests
// of the child frames and the commands they route; a menu of a menu bar by its title;
// the program's own message boxes answered and recorded.

#include "framework/commandregistry.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"
#include "shell/outlinewindows.h"

#include "fakehost.h"
#include "ipafonts.h"
#include "waitallowance.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace shelltest {

struct Shell {
    FakeHost host;
    CMyApp app;
    CMainFrame* frame;
    KvDocTemplate* tmpl;

    // PREPARE runs on the application before its template and frame are made (the
    // plug-ins a test's menus should list, say).
    explicit Shell(const std::function<void(CMyApp&)>& prepare = {})
    {
        if (prepare)
            prepare(app);
        tmpl = app.DocManager().AddTemplate(std::make_unique<KvDocTemplate>(
            kTemplateOutline, QStringLiteral("\nKanvel\nKanvel\nx\n.ttf\nKanvel.Document\nKanvel Document"),
            [] { return std::make_unique<KvFontDocument>(); }));
        frame = new CMainFrame(&app);
        SetDocumentFrame(frame);
        SetCurrentCommandRegistry(&app.Commands());
        InstallOutlineFrameFactory(*tmpl, frame->MdiClient());
        CChildFrame::SharedPlacement() = {};
        frame->resize(1000, 700);
        frame->show();
    }
    ~Shell()
    {
        CharSyncPeers().clear();
        CharSyncSiblingPeers().clear();
        app.DocManager().CloseAllDocuments();
        SetOutlineMdiArea(nullptr);
        SetCurrentCommandRegistry(nullptr);
        SetDocumentFrame(nullptr);
        delete frame;
    }
    KvFontDocument* OpenIpag() { return dynamic_cast<KvFontDocument*>(app.OpenDocumentFile(ipafonts::kIpaGothic)); }
    CChildFrame* Active() const
    {
        QMdiSubWindow* sub = frame->MdiClient()->activeSubWindow();
        return sub ? qobject_cast<CChildFrame*>(sub->widget()) : nullptr;
    }
    int FrameCount() const { return int(frame->MdiClient()->subWindowList().size()); }
    // Lets deferred work run (closing windows, what follows a close).
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
};

// The menu of the bar's entry with that title (accelerator marks included); null when
// there is none.
inline QMenu* MenuNamed(QMenuBar* bar, const QString& title)
{
    for (QAction* a : bar->actions()) {
        if (a->text() == title)
            return a->menu();
    }
    return nullptr;
}

// A dialog's control by its id (the object name every dialog gives its controls).
template <class W>
W* ControlById(QWidget* dialog, int id)
{
    return dialog->findChild<W*>(QString::number(id));
}

// Runs act on the next modal dialog of type D once it shows (polling, as a modal
// dialog's own event loop is what runs the timer); seen counts the dialogs acted on.
template <class D>
void WhenModal(std::function<void(D*)> act, int* seen = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    QObject::connect(timer, &QTimer::timeout, [timer, act, seen, elapsed] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            if (seen)
                ++*seen;
            act(dialog);
        } else if (elapsed->elapsed() > testenv::Allowing(20000)) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog showed";
        }
    });
    timer->start();
}

// The program's own message boxes (its host, not a test's), answered while the
// recorder is started: each one's text is kept and the box closed.
class MessageBoxRecorder {
public:
    MessageBoxRecorder()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_shown << box->text();
                box->close();
            }
        });
    }
    void Start() { m_timer.start(); }
    void Stop() { m_timer.stop(); }
    const QStringList& Shown() const { return m_shown; }

private:
    QTimer m_timer;
    QStringList m_shown;
};

}   // namespace shelltest
