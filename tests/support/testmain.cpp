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
