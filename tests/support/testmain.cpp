// The main of every test executable: isolates the home folder first, then starts
// the Qt application object the tests need (a GUI one, on the offscreen platform,
// for the widget tests).

#include "testenv.h"

#include <gtest/gtest.h>

#ifdef KANVEL_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    testenv::IsolateHome();
    int result = 0;
    {
        TestApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    testenv::RemoveHome();
    return result;
}

// Sanitizer settings of the test processes, compiled in so they hold however a
// test is started. The suppressed leaks are allocations that system libraries keep
// for the life of the process.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libQt6Core.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Widgets.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
