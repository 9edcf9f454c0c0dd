// What the program asks of the system: pointer checks, administrator rights and the
// system's name.

#include "platform/systeminfo.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(SystemInfo, AnswersWithoutWindows)
{
    int object = 0;
    const void* pointer = &object;
    const void* null = nullptr;
    EXPECT_TRUE(IsValidObjectPointer(&pointer, sizeof object));
    EXPECT_FALSE(IsValidObjectPointer(&null, sizeof object));
    EXPECT_FALSE(IsValidObjectPointer(nullptr, sizeof object));

    if (geteuid() == 0) {
        EXPECT_TRUE(IsUserAdmin());
    }

    QString text;
    ASSERT_TRUE(GetWindowsVersionText(text));
    EXPECT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.endsWith(QLatin1String("-bit")));
}

} // namespace
