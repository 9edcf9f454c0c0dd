/*
 * Turns the text of the transform dialogs into checked numbers and back, and carries out the
 * accepted transforms on the view data. Angles and integers are read from plain strings, and a
 * refused integer comes back with the message to show. The Apply functions for move, angle and
 * scale share one order: a KvSelectionEditor on the view changes the points, then the selection
 * box is recomputed from the result. Their bool tells the caller whether to record an undo step.
 */
#include "editview/transformdlglogic.h"

#include "editview/selectiontransform.h"
#include "platform/numbers.h"
#include "platform/stringtable.h"
#include "platform/textfunctions.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace {

// The framework's validation messages, by their string ids.
constexpr int kIdsParseInt = 61704;        // not an integer
constexpr int kIdsParseIntRange = 61714;   // outside %1..%2
constexpr int kIdsParseUInt = 61719;       // not a non-negative integer

}   // namespace

// The truncated thousandths only choose how many decimals to print; the digits come from the
// unrounded angle. For 12.34, n is 12340: n % 10 is 0 but n % 100 is 40, so two decimals are
// printed.
QString FormatDialogAngle(double degrees)
{
    const int64_t n = kvnum::TruncateClamped<int64_t>(degrees * 1000.0);
    const char* format = "%.0f";
    if (n % 10 != 0)
        format = "%.3f";
    else if (n % 100 != 0)
        format = "%.2f";
    else if (n % 1000 != 0)
        format = "%.1f";
    return QString::asprintf(format, degrees);
}

double ParseDialogAngle(const QString& text)
{
    // The C library's conversion also reads "inf", "nan" and hexadecimal forms; the
    // field means only decimal numbers, so the decimal prefix is cut out first.
    static const QRegularExpression kLeadingNumber(
        QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))"));
    const QRegularExpressionMatch m = kLeadingNumber.match(FullWidthToHalfWidthDigits(text));
    if (!m.hasMatch())
        return 0.0;
    // Text after the number is already cut off, so "12.5abc" gives 12.5. An exponent too large, as
    // in "1e999", makes strtod return infinity, which the next line turns into 0.
    const double value = std::strtod(m.captured(1).toLatin1().constData(), nullptr);
    return std::isfinite(value) ? value : 0.0;
}

double FoldRotationAngle(double degrees)
{
    // Subtracting 360 until the angle fits would take billions of turns for a long
    // number typed into the field (and never end from 2^62 on): the remainder gives
    // the same result at once.
    if (!std::isfinite(degrees))
        return 0.0;
    if (std::fabs(degrees) <= kRotationLimitDegrees)
        return degrees;
    double r = std::fmod(degrees, kRotationLimitDegrees);   // keeps the sign
    // An exact multiple of 360 leaves remainder 0, but repeated subtraction would have stopped at
    // the limit itself, so 1080 gives 360 and -1080 gives -360.
    if (r == 0.0)
        r = degrees > 0 ? kRotationLimitDegrees : -kRotationLimitDegrees;
    return r;
}

bool IsSlantAngleAllowed(double degrees)
{
    return degrees >= -kSlantLimitDegrees && degrees <= kSlantLimitDegrees;
}

QString SlantRangeMessage()
{
    return QStringLiteral("角度は-89～89で指定してください。");
}

// Two refusals with different messages: text that is not an integer at all, and an integer outside
// the limits. The value is set only when both checks pass, so a caller tests it before using it.
KvIntField ReadIntField(const QString& text, int32_t lower, int32_t upper, bool unsignedField)
{
    static const QRegularExpression kInteger(QStringLiteral(R"(^\s*([+-]?)(\d+)\s*$)"));
    const QRegularExpressionMatch m = kInteger.match(text);
    const int notNumber = unsignedField ? kIdsParseUInt : kIdsParseInt;
    if (!m.hasMatch() || (unsignedField && m.captured(1) == QLatin1String("-")))
        return {std::nullopt, KvLoadString(notNumber)};
    // Digits beyond what 64 bits hold are out of range whatever they say.
    const QString digits = m.captured(2);
    bool ok = false;
    // Eighteen digits always fit in 64 bits, also after negation. A longer run leaves ok false and
    // ends in the range message; leading zeros count towards the length.
    qint64 value = digits.size() <= 18 ? digits.toLongLong(&ok) : 0;
    if (ok && m.captured(1) == QLatin1String("-"))
        value = -value;
    if (!ok || value < lower || value > upper) {
        return {std::nullopt,
                KvFormatString(kIdsParseIntRange, QString::number(lower), QString::number(upper))};
    }
    return {int32_t(value), {}};
}

QPoint SelectionMoveOffset(const CViewData& view, int32_t mode, int32_t dx, int32_t dy)
{
    if (mode != 1)
        return {dx, dy};
    // The subtraction is done in double so that distant 32-bit coordinates cannot overflow. With
    // the centre at x = 100 and a typed 250, the offset is 150.
    return {kvnum::RoundClamped<int32_t>(double(dx) - view.m_nTransformCenterX),
            kvnum::RoundClamped<int32_t>(double(dy) - view.m_nTransformCenterY)};
}

bool ApplySelectionMove(CViewData& view, int32_t mode, int32_t dx, int32_t dy)
{
    // The offset has to be taken before the centre moves, because mode 1 measures it from the old
    // centre.
    const QPoint offset = SelectionMoveOffset(view, mode, dx, dy);
    KvSelectionEditor editor(view);
    editor.MoveSelectedPoints(offset.x(), offset.y());
    editor.MoveTransformCentre(offset.x(), offset.y());
    editor.ComputeSelectionBox();
    return true;
}

namespace {

template <typename Transform>
bool ApplyAngle(CViewData& view, double degrees, Transform transform)
{
    // Written as a negated >= so that NaN, for which every comparison is false, also returns here
    // without touching the view.
    if (!(std::fabs(degrees) >= kNegligibleAngleDegrees))
        return false;
    KvSelectionEditor editor(view);
    (editor.*transform)(degrees);
    editor.ComputeSelectionBox();
    return true;
}

}   // namespace

bool ApplySelectionRotate(CViewData& view, double degrees)
{
    return ApplyAngle(view, degrees, &KvSelectionEditor::RotateSelectedPoints);
}

bool ApplySelectionSkewVertical(CViewData& view, double degrees)
{
    return ApplyAngle(view, degrees, &KvSelectionEditor::SkewSelectionVertical);
}

bool ApplySelectionSkewHorizontal(CViewData& view, double degrees)
{
    return ApplyAngle(view, degrees, &KvSelectionEditor::SkewSelectionHorizontal);
}

bool ApplySelectionScale(CViewData& view, int32_t aspectMode, int32_t percent, int32_t percentX, int32_t percentY)
{
    // With the aspect ratio kept, the two separate percentages are ignored, whatever the caller
    // passes in them.
    if (aspectMode == 0)
        percentX = percentY = percent;
    KvSelectionEditor editor(view);
    editor.ScaleSelectedPoints(view.m_nTransformCenterX, view.m_nTransformCenterY, percentX, 100, percentY, 100);
    editor.ComputeSelectionBox();
    return true;
}

int CentreChoiceFor(const CViewData& view)
{
    // The editor takes a mutable view, hence the cast; it is used here only to ask for the
    // reference points.
    const auto refs = KvSelectionEditor(const_cast<CViewData&>(view)).GetSelectionReferencePoints();
    const QPoint centre(view.m_nTransformCenterX, view.m_nTransformCenterY);
    for (int i = 0; i < int(refs.size()); ++i) {
        // The first match wins, so when reference points coincide, as in a box without width, the
        // lowest index is chosen.
        if (refs[size_t(i)] == centre)
            return i;
    }
    return kCentreChoiceArbitrary;
}

// For choices 0 to 8 the passed x and y are overwritten by the reference point, which is computed
// from the box as it is now. Points and box are left alone.
void ApplyCentreChoice(CViewData& view, int choice, int32_t x, int32_t y)
{
    if (choice >= 0 && choice < kCentreChoiceArbitrary) {
        const auto refs = KvSelectionEditor(view).GetSelectionReferencePoints();
        x = refs[size_t(choice)].x();
        y = refs[size_t(choice)].y();
    } else if (choice != kCentreChoiceArbitrary) {
        return;   // no choice made: the centre stays
    }
    view.m_nTransformCenterX = x;
    view.m_nTransformCenterY = y;
}
