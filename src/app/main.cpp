// Kanvel: the program's entry point.

#include "automation/macrohost.h"
#include "platform/systemleaks.h"
#include "shell/myapp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kanvel"));
    QApplication::setOrganizationName(QStringLiteral("TornvikSystem"));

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
