// Kanvel: the program's entry point.

#include "automation/macrohost.h"
#include "platform/sessionbus.h"
#include "platform/eudclinks.h"
#include "platform/systemleaks.h"
#include "shell/myapp.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>

namespace {

// For the start-up benchmark alone: with KANVEL_EXIT_AFTER_FIRST_PAINT=1 the program
// ends as soon as the first character is on the screen, that is once an edit window or
// a character table has painted in a main window that has its title and that window
// has reached the display server.
class KvExitAfterFirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_seen || !watched->isWidgetType())
            return false;
        // The edit window draws the character on its scroll area's viewport, the
        // character table on itself; their bars and rulers are no character.
        const QObject* parent = watched->parent();
        const bool editWindow = parent && parent->inherits("CKanvelView")
                                && static_cast<const QAbstractScrollArea*>(parent)->viewport() == watched;
        if ((editWindow || watched->inherits("CCharTableWnd"))
            && !static_cast<QWidget*>(watched)->window()->windowTitle().isEmpty()) {
            m_seen = true;
            // The window's other widgets are painted and the whole is flushed in the
            // same turn of the event loop; the flush only queues the image on the
            // display connection. A question the display server must answer (where the
            // pointer is) sends the queue and returns once the server has handled
            // all of it, the image included.
            QTimer::singleShot(0, [] {
                (void)QCursor::pos();
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    // Without a session bus to reach, the accessibility bridge's one question for it
    // would try to start a bus from every folder of the PATH; an address the bus
    // library cannot use makes it give up at once. The bridge keeps its answer, and the
    // programs this one starts see the environment as it was.
    const bool noSessionBus = SessionBusUnavailable();
    if (noSessionBus)
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QApplication qtApp(argc, argv);
    if (noSessionBus) {
        (void)QAccessible::isActive();
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    QApplication::setApplicationName(QStringLiteral("Kanvel"));
    QApplication::setOrganizationName(QStringLiteral("TornvikSystem"));
    // Before any font is loaded: a gaiji link whose file became a pipe would stall it.
    UpdateEudcLinksIfStale();
    KvExitAfterFirstPaint exitAfterFirstPaint;
    if (const char* flag = std::getenv("KANVEL_EXIT_AFTER_FIRST_PAINT"); flag && std::strcmp(flag, "1") == 0)
        qtApp.installEventFilter(&exitAfterFirstPaint);

    int exitCode = 1;
    {
        CMyApp app;
        // Before the start, which may already open a font from the command line.
        KvAutomationSetup automation(app);
        QStringList arguments = QApplication::arguments();
        if (!arguments.isEmpty())
            arguments.removeFirst();   // the program itself
        bool started = false;
        try {
            started = app.InitInstance(arguments);
        } catch (...) {
            started = false;
        }
        // A start that gave up ends here, after the same shutdown as a normal end.
        exitCode = started ? app.Run() : 1;
        const int exitInstance = app.ExitInstance();
        if (started)
            exitCode = exitCode != 0 ? exitCode : exitInstance;
    }
    return exitCode;
}

// The sanitizer builds' leak checker ignores what system libraries keep for good.
extern "C" const char* __lsan_default_suppressions()
{
    return kSystemLibraryLeaks;
}
