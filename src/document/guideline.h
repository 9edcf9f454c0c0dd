#pragma once
// A guide line of the outline edit view, and the value logic of its property
// dialog's OK step (the dialog itself is a widget of the user interface).

#include <QString>

#include <cstdint>

// A colour as the program stores it in settings and guide-line files: 0x00BBGGRR,
// red in the lowest byte. So 0xFF0000 is pure blue, not red.
using ColorRef = uint32_t;

constexpr ColorRef MakeColorRef(int red, int green, int blue)
{
    return ColorRef(uint8_t(red)) | ColorRef(uint8_t(green)) << 8 | ColorRef(uint8_t(blue)) << 16;
}

// The three channels of a ColorRef, 0..255 each; the user interface builds its colour
// from these (QColor(rgb.red, rgb.green, rgb.blue)).
struct RgbChannels {
    int red;
    int green;
    int blue;
    friend bool operator==(const RgbChannels&, const RgbChannels&) = default;
};

constexpr RgbChannels ColorRefToRgb(ColorRef color)
{
    return {int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF)};
}

class CGuideLine {
public:
    static constexpr ColorRef kDefaultNormalColor = 0xFF0000;   // blue
    static constexpr ColorRef kDefaultLockedColor = 0xFF8000;   // blue with some green (azure)

    CGuideLine() { Init(); }
    // Defaults first, then the two values.
    CGuideLine(int16_t offset, double angle)
    {
        Init();
        m_nOffset = offset;
        m_dAngle = angle;
    }
    CGuideLine(const CGuideLine&) = default;
    CGuideLine& operator=(const CGuideLine&) = default;

    // Back to the defaults: offset 0, angle 0, unlocked, no dimensions, default colours.
    void Init()
    {
        m_nOffset = 0;
        m_dAngle = 0.0;
        m_bLocked = 0;
        m_bShowDimensions = 0;
        m_clrNormal = kDefaultNormalColor;
        m_clrLocked = kDefaultLockedColor;
    }

    // Font units from the axis: the x where a vertical guide crosses y = 0, the y where
    // a horizontal guide crosses x = 0.
    int16_t m_nOffset;
    double m_dAngle;            // degrees; 0 is exactly vertical or horizontal
    int32_t m_bLocked;
    int32_t m_bShowDimensions;
    ColorRef m_clrNormal;
    ColorRef m_clrLocked;
};

// Every guide the program makes leans at most 45 degrees either way (the guide tool
// turns a steeper line into a guide of the other direction, the property dialog
// takes no more): a guide file holding any other angle is damaged. Written so that
// NaN is outside too.
inline bool IsGuideLineAngle(double angle)
{
    return angle >= -45.0 && angle <= 45.0;
}

// Shown when the typed angle lies outside -45..45; the dialog then stays open.
inline const QString kGuideLineAngleRangeMessage = QStringLiteral("角度は-45～45で指定してください。");

// The angle as the property dialog shows it ("%.2f").
QString FormatGuideLineAngle(double angle);

// The OK step for the angle. shownText is the text the dialog showed at start,
// enteredText the edit's text on OK. Full-width digits, '.', '+' and '-' are read as
// their ASCII forms. When the text is unchanged the angle stays exactly as it was (it
// is not cut to the two decimals shown); otherwise the leading number of the text is
// the new angle (no number reads as 0), refused unless it lies in -45..45.
struct GuideLineAngleResult {
    bool accepted;    // false: show kGuideLineAngleRangeMessage and keep the dialog open
    double angle;     // the angle to store when accepted
};
GuideLineAngleResult ApplyGuideLineAngleText(double currentAngle, const QString& shownText,
                                             const QString& enteredText);
