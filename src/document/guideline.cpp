#include "document/guideline.h"

#include "platform/textfunctions.h"

#include <charconv>
#include <string>

namespace {

// The leading decimal number of a text, as the C library reads it: leading white
// space is skipped, a sign is allowed, reading stops at the first character that does
// not continue the number, and a text without a number reads as 0. Independent of the
// process locale (the decimal point is always '.').
double LeadingNumber(const QString& text)
{
    std::string s = text.trimmed().toStdString();
    size_t start = 0;
    if (!s.empty() && s[0] == '+' && (s.size() == 1 || s[1] != '-'))
        start = 1;   // from_chars takes '-' but not '+'
    double value = 0.0;
    const auto result = std::from_chars(s.data() + start, s.data() + s.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}

} // namespace

QString FormatGuideLineAngle(double angle)
{
    return QString::asprintf("%.2f", angle);
}

GuideLineAngleResult ApplyGuideLineAngleText(double currentAngle, const QString& shownText,
                                             const QString& enteredText)
{
    const QString text = FullWidthToHalfWidthDigits(enteredText);
    if (text == shownText)
        return {true, currentAngle};
    const double angle = LeadingNumber(text);
    // NaN (from a text such as "nan") is refused too.
    if (!IsGuideLineAngle(angle))
        return {false, currentAngle};
    return {true, angle};
}
