/*
 * Keeps the program's one character table window and ties it to the outline windows of a font
 * document. ShowCharTableWnd makes, restores or raises the window and has ConnectCharTable wire
 * each new one. From then on a character chosen in the table goes to OpenCharInEditor, and the
 * table reads the active view and the open glyphs through callbacks. The shared state is the
 * guarded pointer behind Table(). The wiring holds a plain pointer to the document, so the table
 * has to go, by CloseCharTableOf, before its document does.
 */
#include "shell/chartablehost.h"

#include "chartable/chartablewnd.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "chartable/chartableinput.h"
#include "framework/commandids.h"
#include "framework/dialogbuttons.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "framework/doctemplate.h"
#include "platform/host.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/outlinewindows.h"
#include "shell/toolbar.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// The QPointer turns null by itself when the window is deleted, so a table the user closes needs
// no reset here.
QPointer<CCharTableWnd>& Table()
{
    static QPointer<CCharTableWnd> table;
    return table;
}

// A minimised window keeps its maximised flag, so the flag tells which of the two forms to bring
// back; showNormal alone would lose a maximised window's state. A null window is passed over.
void RaiseMainWindow(QWidget* mainWindow)
{
    if (!mainWindow)
        return;
    if (mainWindow->isMinimized()) {
        if (mainWindow->windowState().testFlag(Qt::WindowMaximized))
            mainWindow->showMaximized();
        else
            mainWindow->showNormal();
    }
    mainWindow->raise();
    mainWindow->activateWindow();
}

} // namespace

CCharTableWnd* CurrentCharTable()
{
    return Table().data();
}

// Runs once for a table, right after it is made. The table is the context object of the
// connections, so they end with it. The main window and the area are held by QPointer and may go
// first; the document is not guarded.
void ConnectCharTable(CCharTableWnd& table, KvFontDocument& document, QWidget* mainWindow, QMdiArea* area)
{
    KvFontDocument* font = &document;
    QPointer<QWidget> main = mainWindow;
    QObject::connect(&table, &CCharTableWnd::openCharRequested, &table,
                     [font, main](uint32_t code, uint32_t selector, int32_t kind, bool vertical, bool newWindow) {
                         // An exception must not leave a slot for Qt's event loop, so a failed
                         // commit or opening ends as a message box.
                         try {
                             RaiseMainWindow(main.data());
                             // The active window's edits go to the store before another
                             // character takes its place.
                             if (ActiveOutlineView())
                                 font->Doc().CommitViewGlyph();
                             KvCharRequest request;
                             request.code = int32_t(code);
                             request.variationSelector = int32_t(selector);
                             request.codeKind = kind;
                             request.vertical = vertical;
                             OpenCharInEditor(*font, newWindow, request);
                         } catch (const std::exception& e) {
                             CurrentHost().MessageBox(QString::fromUtf8(e.what()), KvHost::Buttons::Ok,
                                                      KvHost::Icon::Error);
                         }
                     });
    // The command goes through the router instead of straight to a frame; CChildFrame binds both
    // ids to its SelectOtherChar.
    QObject::connect(&table, &CCharTableWnd::selectCharRequested, &table, [main](bool newWindow) {
        RaiseMainWindow(main.data());
        CommandRouter().Execute(newWindow ? kvcmd::kViewOtherNew : kvcmd::kViewOtherSame);
    });
    QObject::connect(&table, &CCharTableWnd::helpRequested, &table, [main](uint32_t context) {
        if (auto* frame = qobject_cast<CMainFrame*>(main.data()))
            frame->ShowHelp(context);
    });
    // The list form is switched by making the window again, after the command that
    // asked for it has returned.
    QPointer<QMdiArea> mdiArea = area;
    QObject::connect(&table, &CCharTableWnd::recreateRequested, &table, [font, main, mdiArea] {
        // CloseCharTableOf deletes the table at once, which must not happen while the table's own
        // signal is still running. The timer belongs to qApp because the table, as its context,
        // would be gone halfway through the work.
        QTimer::singleShot(0, qApp, [font, main, mdiArea] {
            try {
                CloseCharTableOf(&font->Doc());
                ShowCharTableWnd(*font, main.data(), mdiArea.data());
            } catch (const std::exception& e) {
                CurrentHost().MessageBox(QString::fromUtf8(e.what()), KvHost::Buttons::Ok, KvHost::Icon::Error);
            }
        });
    });
    // Returns false and leaves both outputs as they were when no outline view is active.
    table.activeViewChar = [](uint32_t& code, int32_t& kind) {
        CKanvelView* view = ActiveOutlineView();
        if (!view)
            return false;
        code = uint32_t(view->GetCurrentCode());
        kind = view->GetCurrentCodeType();
        return true;
    };
    table.Layout().openGlyphs = [font] {
        std::vector<uint16_t> glyphs;
        for (CChildFrame* frame : OutlineFramesOf(*font)) {
            if (CKanvelView* view = frame->GetActiveOutlineView()) {
                const uint32_t g = view->CurrentChar().m_nGlyphIndex;
                // 0xFFFF stands for no glyph, and a larger value would be cut by the 16-bit cast:
                // 0x10005 would mark glyph 5.
                if (g < 0xFFFF)
                    glyphs.push_back(uint16_t(g));
            }
        }
        // unique drops only neighbouring repeats, hence the sort. Two windows on one glyph give
        // one entry.
        std::sort(glyphs.begin(), glyphs.end());
        glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
        return glyphs;
    };
    // The table draws the open glyphs as their windows hold them: after every input
    // event (a point moved, an undo) it repaints when they changed.
    if (KvCommandRegistry* registry = CurrentCommandRegistry()) {
        QObject::connect(registry, &KvCommandRegistry::updated, &table, [t = QPointer<CCharTableWnd>(&table)] {
            if (t)
                t->FollowOpenEdits();
        });
    }
    // The table repaints when the edit windows change (another character, a closed window).
    if (area) {
        QObject::connect(area, &QMdiArea::subWindowActivated, &table, [t = QPointer<CCharTableWnd>(&table)] {
            if (t)
                t->RepaintCells();
        });
    }
}

CCharTableWnd* ShowCharTableWnd(KvFontDocument& document, QWidget* mainWindow, QMdiArea* area)
{
    CCharTableWnd* table = Table().data();
    // The closed table is deleted later by the event loop, so Table() may still point at it here.
    // Clearing the local pointer leads to a new window, which then takes over the slot.
    if (table && &table->Document() != &document.Doc()) {
        table->close();
        table = nullptr;
    }
    if (!table) {
        table = new CCharTableWnd(document.Doc());
        table->setAttribute(Qt::WA_DeleteOnClose, true);
        table->setObjectName(QStringLiteral("CharTableWnd"));
        SetHelpContext(table, kvtable::kHelpContext);
        // The table is the main frame's window: its bars' tips show while it is active.
        SetOwnerWindow(*table, mainWindow);
        // Wired before it is shown, so that the callbacks are in place when the table first
        // paints.
        ConnectCharTable(*table, document, mainWindow, area);
        Table() = table;
        table->ShowWithSavedPlacement();
    } else if (table->isMinimized()) {
        if (table->windowState().testFlag(Qt::WindowMaximized))
            table->showMaximized();
        else
            table->showNormal();
    } else {
        table->show();
    }
    table->raise();
    table->activateWindow();
    return table;
}

// An open table is closed whichever document it shows; the arguments matter only for opening.
void ToggleCharTableWnd(KvFontDocument& document, QWidget* mainWindow, QMdiArea* area)
{
    if (CCharTableWnd* table = Table().data()) {
        table->close();
        return;
    }
    ShowCharTableWnd(document, mainWindow, area);
}

// A null doc closes the table whatever document it shows.
void CloseCharTableOf(const CKanvelDoc* doc)
{
    CCharTableWnd* table = Table().data();
    if (!table || (doc && &table->Document() != doc))
        return;
    // The table holds the document: it goes now, not later.
    table->close();
    // close() has only queued the deletion, so the pointer still holds; deleting the object drops
    // the queued event with it.
    delete table;
}

// Compares addresses only, so doc is not read. Documents of another kind fail the cast and are
// passed over.
KvFontDocument* FindFontDocument(const KvDocManager& manager, const CKanvelDoc* doc)
{
    if (!doc)
        return nullptr;
    for (const auto& t : manager.Templates()) {
        for (const auto& d : t->Documents()) {
            auto* font = dynamic_cast<KvFontDocument*>(d.get());
            if (font && &font->Doc() == doc)
                return font;
        }
    }
    return nullptr;
}
