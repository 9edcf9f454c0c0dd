#pragma once
// Dates as the language keeps them: a Double counting days from 1899-12-30, the
// fraction the time of day.

#include <cstdint>
#include <string>
#include <string_view>

namespace vbs {

struct VbDateParts {
    int64_t year = 1899;
    unsigned month = 12;
    unsigned day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 7;   // 1 Sunday .. 7 Saturday
};

VbDateParts VbSplitDate(double date);
// The date of a year, month and day, months and days beyond their ranges carried
// over (month 13 is January of the next year, day 0 the last of the month before);
// 5 outside the years 100..9999.
double VbDateSerial(int64_t year, int64_t month, int64_t day);
double VbTimeSerial(int64_t hour, int64_t minute, int64_t second);
// A date written as the date literals are (yyyy/m/d, yyyy-m-d or m/d/yyyy, and/or
// h:mm[:ss] [AM|PM]); false when the text is none.
bool VbParseDateText(std::u16string_view text, double& out);

} // namespace vbs
