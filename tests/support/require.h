#pragma once
// What a test needs from the machine (a tool, a font, a package, the built program):
//
//     KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
//
// When it is missing the test ends there: skipped with the reason when run by hand,
// failed when KANVEL_TESTS_STRICT is set (scripts/test.sh sets it, after setup.sh has
// installed everything the tests use, so a missing piece there is a fault of the
// setup, not a reason to test less). Only for what setup installs: a property of the
// machine itself (running as root, the C library's converters) stays a plain skip.

#include <gtest/gtest.h>

namespace testenv {

// KANVEL_TESTS_STRICT is set to anything but "" or "0".
bool StrictRequirements();

inline ::testing::TestPartResult::Type MissingRequirementResult()
{
    return StrictRequirements() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

} // namespace testenv

// Ends the test (or SetUp, or the void helper it stands in) unless the condition
// holds; the reason is streamed after it as after GTEST_SKIP().
#define KV_REQUIRE(condition)                                                                     \
    if (condition) {                                                                              \
    } else                                                                                        \
        return ::testing::internal::AssertHelper(::testenv::MissingRequirementResult(), __FILE__, \
                                                 __LINE__, "missing: " #condition)                \
            = ::testing::Message()
