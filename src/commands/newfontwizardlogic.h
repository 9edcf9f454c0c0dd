#pragma once
// What the new-font wizard decides without a widget: the texts it shows, the
// ascent and descent each em size proposes, the checks of the metrics and name
// pages with their messages, and how its answers become the settings of a new font.

#include "document/newfont.h"

#include <QString>

#include <optional>

// Control ids of the wizard's pages (the widgets carry them as object names).
namespace kvnewfont {
inline constexpr int kIdcPicture = 1132;
inline constexpr int kIdcDescription = 1129;
inline constexpr int kIdcKindJapanese = 1124;
inline constexpr int kIdcKindWestern = 1125;
inline constexpr int kIdcKindSymbol = 1126;
inline constexpr int kIdcAddIvs = 1399;
inline constexpr int kIdcProportional = 1126;
inline constexpr int kIdcFixedWidth = 1083;
inline constexpr int kIdcEmSize = 1252;
inline constexpr int kIdcAscent = 1106;
inline constexpr int kIdcDescent = 1107;
inline constexpr int kIdcAscentSpin = 1108;
inline constexpr int kIdcDescentSpin = 1109;
inline constexpr int kIdcFaceNameJa = 1051;
inline constexpr int kIdcFaceNameEn = 1053;
inline constexpr int kIdcCopyrightJa = 1052;
inline constexpr int kIdcCopyrightEn = 1054;
inline constexpr int kIdcVersion = 1055;

// Longest texts of the name page, in characters.
inline constexpr int kMaxFaceNameJa = 30;
inline constexpr int kMaxFaceNameEn = 31;
inline constexpr int kMaxCopyright = 256;
inline constexpr int kMaxVersion = 256;

// Spin ranges of the metrics page.
inline constexpr int kAscentSpinMin = 128;
inline constexpr int kAscentSpinMax = 4096;
inline constexpr int kDescentSpinMin = 0;
inline constexpr int kDescentSpinMax = 2048;

// The result of a wizard finished with valid values.
inline constexpr int kIdWizFinish = 12325;
} // namespace kvnewfont

// The description texts and messages by their string id.
[[nodiscard]] QString NewFontWizardText(int id);

// A page that refuses to be left: the message shown and the control that gets the focus.
struct KvWizardRefusal {
    QString message;
    int field = 0;
    bool operator==(const KvWizardRefusal&) const = default;
};

// The ascent and descent an em size choice (0..4) proposes; nothing for another choice.
struct KvEmPreset {
    int ascent = 0;
    int descent = 0;
};
[[nodiscard]] std::optional<KvEmPreset> NewFontEmPreset(int emChoice);

// The metrics page's values as the user typed them.
struct KvNewFontMetricsInput {
    int emChoice = 2;
    QString ascent;
    QString descent;
};

// Checks the metrics page against the em size of the choice: the ascent within
// E/2..E and the descent within 0..E/2, each a whole unsigned number. On success
// sets ascent and descent.
[[nodiscard]] std::optional<KvWizardRefusal> CheckNewFontMetrics(const KvNewFontMetricsInput& input, int& ascent,
                                                                 int& descent);

// The name page's texts.
struct KvNewFontNames {
    QString faceNameJa;
    QString faceNameEn;
    QString copyrightJa;
    QString copyrightEn;
    QString version;
};

// Trims the trailing half-width spaces of every text and checks them in the wizard's
// order; the Japanese texts only when their fields are enabled (a Japanese font).
[[nodiscard]] std::optional<KvWizardRefusal> CheckNewFontNames(KvNewFontNames& names, bool japaneseFieldsEnabled);

// The wizard's answers as a whole.
struct KvNewFontAnswers {
    int fontKind = -1;
    bool addIvs = false;
    int widthKind = -1;
    int emChoice = -1;
    int ascent = 0;
    int descent = 0;
    KvNewFontNames names;

    // The caller's presets go in, the answers come out.
    static KvNewFontAnswers FromSettings(const KvNewFontSettings& settings);
    void ApplyTo(KvNewFontSettings& settings) const;
};
