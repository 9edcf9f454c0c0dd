#pragma once
// A font between, or beyond, two fonts of one design: every control point moved
// from font 1 towards font 2 by a rate in percent (-300..300). Glyphs whose points do
// not correspond are logged and left empty; the rest of the font is built. The
// destination starts from the template for font 1's kind, pitch and em (the gaiji
// template for a ".tte" font 1), is laid out in memory and replaces the chosen file
// through a safe save, so a refusal, a cancel or a quit writes nothing.
//
// Messages go through the host (platform/host.h); the save dialog, the progress
// window and its cancel through KvMiddleFontUi.

#include "geometry/glyphpoint.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CKanvelDoc;

inline constexpr double kMiddleRateMin = -300.0;
inline constexpr double kMiddleRateMax = 300.0;

// The settings section and its values.
inline const QString kSectionMakeMiddleFile = QStringLiteral("MakeMiddleFile");
inline const QString kValueMiddleFont1Path = QStringLiteral("font1Path");
inline const QString kValueMiddleFont2Path = QStringLiteral("font2Path");
inline const QString kValueMiddleRate = QStringLiteral("rate");
inline const QString kValueMiddleTargetType = QStringLiteral("TargetType");
inline const QString kValueMiddleModifyOrder = QStringLiteral("ModifyOrder");
inline const QString kValueMiddleVertical = QStringLiteral("Vertical");

// The log beside font 1.
inline const QString kMiddleErrorLogName = QStringLiteral("２つのフォントから中間フォントを作成エラー(確認後ファイルを削除可).txt");

enum class KvMiddleGlyphResult {
    Built,        // out holds the interpolated points
    NoPoints,     // both outlines are empty
    PointCount,   // the outlines have different numbers of points
    PointType,    // no order makes the point kinds meet
    OutOfRange,   // a result coordinate leaves -32768..32767
};

// Point i of out: the flags of P[i], each coordinate round-half-away-from-zero of
// P + (Q - P) * rate / 100, once both outlines are in an order whose point kinds and
// contour marks meet: as they are when they already meet (and modifyOrder is off),
// else each contour restarted at its extreme on-curve point of mode 0..3 and the
// contours sorted by size, the first mode that makes them meet. With modifyOrder on
// and no mode meeting, outlines that meet as they are still do.
KvMiddleGlyphResult InterpolateMiddleGlyph(const std::vector<CGlyphPoint>& p, const std::vector<CGlyphPoint>& q,
                                           double rate, bool modifyOrder, std::vector<CGlyphPoint>& out);

// The rate text as a number; nothing for text that is not one.
[[nodiscard]] std::optional<double> ParseMiddleRate(const QString& text);
[[nodiscard]] inline bool IsMiddleRateInRange(double rate)
{
    return rate >= kMiddleRateMin && rate <= kMiddleRateMax;
}

// The character of the trial's text: one code unit is that character, a high and a
// low surrogate are the character they encode, anything else a hexadecimal code
// point. Nothing for an empty text, a lone surrogate, text that is not hexadecimal,
// or a value that is no Unicode scalar.
[[nodiscard]] std::optional<uint32_t> ParseMiddleCharacterText(const QString& text);

// The output's default file name (no folder): font 1's name without its extension,
// "_M" for a negative rate or "_P", the absolute rate truncated, ".tte" or ".ttf".
[[nodiscard]] QString MiddleFontDefaultName(const QString& font1Path, double rate, bool gaiji);

// Whether a path names a gaiji font (".tte", any case).
[[nodiscard]] bool IsGaijiFontPath(const QString& path);

// The log line of a failed glyph, with the character as UTF-16 (a surrogate pair
// above U+FFFF) and its code in hexadecimal.
[[nodiscard]] QString MiddleLogLine(uint32_t code, KvMiddleGlyphResult result);

struct KvMiddleFontSettings {
    QString font1Path;
    QString font2Path;
    QString outputPath;   // empty: asked through the user interface
    double rate = 50.0;
    bool modifyOrder = false;
};

class KvMiddleFontUi {
public:
    virtual ~KvMiddleFontUi() = default;
    // The save dialog with the default name, beside font 1; false when cancelled.
    virtual bool ChooseOutputPath(const QString& defaultPath, bool gaiji, QString& path)
    {
        (void)gaiji;
        path = defaultPath;
        return true;
    }
    virtual void BeginBuild() {}
    virtual void EndBuild() {}
    virtual void Progress(uint32_t code, int percent)
    {
        (void)code;
        (void)percent;
    }
    // Keeps the user interface alive; false when the program is ending.
    virtual bool Pump() { return true; }
    // Non-zero when the build is to stop: 1 cancelled, 2 the main window closes, 3 the
    // session ends.
    virtual int AbortState() const { return 0; }
};

enum class KvMiddleFontOutcome {
    Written,             // the output holds the font; every glyph built
    WrittenWithErrors,   // the output holds the font; the log names the failed glyphs
    Refused,             // stopped before building (a message said why)
    Cancelled,           // the save dialog cancelled, the build cancelled or the program ending; nothing written
    Failed,              // a failure (reported); nothing written
};

struct KvMiddleFontStats {
    int built = 0;      // glyph forms interpolated
    int errors = 0;     // log lines written
    QString logPath;
    QString outputPath;
};

// The whole build. Never throws: a file error or memory exhaustion is reported and
// ends it as Failed. The end messages ("正常に終了しました。" or the log notice) are
// shown through the host.
KvMiddleFontOutcome RunMiddleFont(KvMiddleFontSettings settings, KvMiddleFontUi& ui);
const KvMiddleFontStats& LastMiddleFontStats();

// The one-character trial: both fonts held between trials (read again when a path
// or the file's time changes).
class KvMiddleTrial {
public:
    KvMiddleTrial();
    ~KvMiddleTrial();
    // The interpolated outline of the character typed (every point selected) and
    // the em, ascent and descent of font 1; an empty message then. Otherwise the
    // message to show (read failures are shown by the reader and give "-").
    QString Build(const QString& font1Path, const QString& font2Path, const QString& text, bool vertical,
                  double rate, bool modifyOrder, std::vector<CGlyphPoint>& out);
    const CKanvelDoc* Font1() const;
    // How many times a font file has been read, for tests.
    int Reads() const { return m_reads; }

private:
    struct Held;
    bool Hold(Held& held, const QString& path);
    std::unique_ptr<Held> m_font1;
    std::unique_ptr<Held> m_font2;
    int m_reads = 0;
};
