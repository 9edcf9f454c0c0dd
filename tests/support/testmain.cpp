// The main of every test executable: isolates the home folder and the fonts first,
// then starts the Qt application object the tests need (a GUI one, on the offscreen
// platform, for the widget tests).

#include "platform/systemleaks.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#ifdef KANVEL_TEST_GUI
#include "framework/windowsfaces.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

// The folders of tests/ share a few executables, and ctest lists each folder's tests
// apart, under the folder's label: it asks for them with the filter
// "folder=<folder below tests/>", which stands for the tests whose source file lies
// directly in that folder.
constexpr std::string_view kFolderFilter = "folder=";

std::string TestsOfFolder(std::string_view folder)
{
    const std::string tail = "tests/" + std::string(folder) + "/";
    std::string names;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestInfo& test = *suite.GetTestInfo(j);
            const std::string_view file = test.file();
            const std::string_view dir = file.substr(0, file.rfind('/') + 1);   // absolute or relative
            if (dir.ends_with(tail) && (dir.size() == tail.size() || dir[dir.size() - tail.size() - 1] == '/'))
                names += (names.empty() ? "" : ":") + std::string(suite.name()) + "." + test.name();
        }
    }
    return names.empty() ? "-*" : names;   // a folder without tests here: none
}

// Tests that share a process do not share settings: each starts from an empty
// settings store, as it would in a process of its own.
class FreshSettingsPerTest final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { testenv::ResetSettings(); }
};

} // namespace

int main(int argc, char** argv)
{
    testenv::IsolateHome();
    testenv::IsolateFonts();
    int result = 0;
    {
        TestApplication app(argc, argv);
#ifdef KANVEL_TEST_GUI
        // The windows under test meet the same faces as in the program.
        SubstituteWindowsFaces();
#endif
        ::testing::InitGoogleTest(&argc, argv);
        // After InitGoogleTest: the parameterised tests are registered there.
        const std::string filter = GTEST_FLAG_GET(filter);
        if (filter.starts_with(kFolderFilter))
            GTEST_FLAG_SET(filter, TestsOfFolder(std::string_view(filter).substr(kFolderFilter.size())));
        testing::UnitTest::GetInstance()->listeners().Append(new FreshSettingsPerTest);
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

// The sanitizer builds' leak checker ignores what system libraries keep for good.
extern "C" const char* __lsan_default_suppressions()
{
    return kSystemLibraryLeaks;
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
