#pragma once
// What the selection transform dialogs and their commands do without a widget: the
// reading and writing of the dialogs' fields (angles, integers in a range), the
// folding of a rotation angle, and the steps each command applies to an editing
// state once its dialog is accepted. The dialogs (transformdlg.h) and the view's
// commands (viewtransforms.cpp) are thin layers over these.

#include "document/chardata.h"

#include <QPoint>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// --- Angles ---------------------------------------------------------------------------

// The slant dialogs accept -89..89 degrees.
inline constexpr double kSlantLimitDegrees = 89.0;
// The rotation dialog's spin range (a typed angle is folded into it instead).
inline constexpr double kRotationLimitDegrees = 360.0;
// An angle smaller than this changes nothing: its command does nothing at all.
inline constexpr double kNegligibleAngleDegrees = 1e-11;

// An angle as its field shows it: with three decimals when the thousandths (of the
// angle × 1000, truncated) are not 0, else two, one or none by the same rule
// (12.5 → "12.5", 30 → "30", 0.125 → "0.125", 0.0005 → "0").
QString FormatDialogAngle(double degrees);
// The number a field's text begins with: full-width digits, point and signs read as
// ASCII, leading spaces skipped, then the longest decimal number (sign, digits,
// point, exponent). 0 when the text does not begin with a number, or when the number
// is too large to be represented.
double ParseDialogAngle(const QString& text);
// A rotation angle folded into -360..360 in constant time: 725 → 5, 720 → 360,
// -725 → -5; angles within -360..360 (±360 included) stay as they are.
double FoldRotationAngle(double degrees);
// Whether a slant dialog accepts the angle.
bool IsSlantAngleAllowed(double degrees);
// The message of a slant outside its range.
QString SlantRangeMessage();

// --- Integer fields -----------------------------------------------------------------------

// A field's text read as an integer within lower..upper, as the dialogs validate on
// OK: leading and trailing spaces are allowed, an optional sign, then digits only.
// unsignedField: the field holds a count, so a sign is not a number for it.
struct KvIntField {
    std::optional<int32_t> value;   // nothing: refused
    QString message;                // why, when refused
};
KvIntField ReadIntField(const QString& text, int32_t lower, int32_t upper, bool unsignedField = false);

// --- Ranges of the dialogs ------------------------------------------------------------------

inline constexpr int32_t kCentreCoordinateMin = -32768;
inline constexpr int32_t kCentreCoordinateMax = 32767;
inline constexpr int32_t kMoveOffsetMin = -3000;
inline constexpr int32_t kMoveOffsetMax = 3000;
inline constexpr int32_t kScalePercentMin = 1;
inline constexpr int32_t kScalePercentMax = 10000;
// The choice of the transform-centre dialog that stands for a typed point.
inline constexpr int kCentreChoiceArbitrary = 9;

// --- The commands' steps on an editing state -----------------------------------------------------
// Each changes the points and the box of the view data (nothing else) and says
// whether the command records an undo step.

// Move: mode 0 moves by (dx, dy); mode 1 takes (dx, dy) as the place the transform
// centre goes to. The selected points and the centre move by the same offset; the
// box is recomputed. Always an undo step, also for a zero offset.
bool ApplySelectionMove(CViewData& view, int32_t mode, int32_t dx, int32_t dy);
// The offset of a move: (dx, dy), or in mode 1 the way from the centre to (dx, dy)
// (clamped to 32 bits).
QPoint SelectionMoveOffset(const CViewData& view, int32_t mode, int32_t dx, int32_t dy);
// Rotation, up-down and left-right slant about the transform centre: nothing (and
// false) for an angle below kNegligibleAngleDegrees in size.
bool ApplySelectionRotate(CViewData& view, double degrees);
bool ApplySelectionSkewVertical(CViewData& view, double degrees);
bool ApplySelectionSkewHorizontal(CViewData& view, double degrees);
// Scale about the transform centre by the percentages; with aspect mode 0 the
// overall percentage applies both ways. Always an undo step, also at 100 %.
bool ApplySelectionScale(CViewData& view, int32_t aspectMode, int32_t percent, int32_t percentX,
                         int32_t percentY);
// The transform-centre dialog's preset choice: the index of the first reference
// point of the box that equals the centre, else kCentreChoiceArbitrary.
int CentreChoiceFor(const CViewData& view);
// The centre after the dialog: the reference point of choice 0..8, else (x, y).
void ApplyCentreChoice(CViewData& view, int choice, int32_t x, int32_t y);
