#pragma once
// The fonts installed on the desktop: their families, files and collection members
// as the font configuration lists them, and what the program reads from one of them
// through FreeType: glyph indices (with variation selectors and vertical forms),
// outlines and advances in font units, and the measurements of a character at a
// point size. Nothing here keeps state between calls.
//
// A font is named by its file and member index (KvFontFaceRef) or found by family
// name through the font configuration. Where the desktop would hand over a device
// context with a font selected, these functions take that font's face instead. The
// glyph indices the desktop gives for a face (variation sequences, vertical forms)
// are the font-table layer's (fontfile/installedfontglyphs.h): they need its GSUB
// reader.

#include "platform/logfont.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// Character sets a family record carries, in the numbering callers compare with.
inline constexpr uint8_t kFontCharsetAnsi = 0;
inline constexpr uint8_t kFontCharsetSymbol = 2;
inline constexpr uint8_t kFontCharsetShiftJis = 128;

// The outline technology of an installed font file.
enum class KvFontFormat { TrueType, PostScriptOpenType, Type1, Other };

// One installed font: one face of a file (a collection holds several).
struct KvInstalledFontFile {
    QString filePath;                  // absolute path of the file
    int faceIndex = 0;                 // member of a collection; 0 for a single font
    KvFontFormat format = KvFontFormat::Other;
    QStringList familyNames;           // every family name the font gives, in its own order
    QStringList familyLanguages;       // the language of each family name ("en", "ja" ...; may be empty)
    QStringList fullNames;             // every full name the font gives
    QStringList fullNameLanguages;
    bool supportsJapanese = false;     // the font's character coverage includes Japanese
    bool symbol = false;               // the font maps its characters through a symbol cmap
};

// Every scalable installed font the font configuration knows (also those added for
// this process only), in the configuration's order. Named instances of variable
// fonts are listed like the configuration lists them (their index carries the
// instance number in its upper 16 bits).
[[nodiscard]] std::vector<KvInstalledFontFile> ListInstalledFontFiles();

// Whether the file lies in one of the font configuration's font folders (its own
// path or the path links resolve it to). An installed font's file does, but for a
// link from a font folder to a file elsewhere: false answers "not installed" for all
// other files without reading the font list.
[[nodiscard]] bool IsInFontFolder(const QString& path);

// A family as the enumeration gives it.
struct KvFontFamilyRecord {
    QString faceName;                  // the Japanese family name when the font has one, else its first
    QString fullName;                  // the same choice among the full names
    uint8_t charSet = kFontCharsetAnsi;   // Shift-JIS for Japanese fonts, symbol for symbol fonts
    QStringList otherNames;            // every other family and full name of the family's fonts
};

// Appends one record per installed family (several fonts of one family give one
// record) whose fonts have a format the flags take: TrueType (collections included),
// PostScript-flavoured OpenType, Type 1. Families come in the configuration's order.
void EnumFontFamilyNames(std::vector<KvFontFamilyRecord>& records, bool includeTrueType, bool includePostScript,
                         bool includeType1);

// Whether an installed family has this name (any of its family names, compared
// exactly).
[[nodiscard]] bool IsFontFamilyInstalled(const QString& faceName);

// A font file and member.
struct KvFontFaceRef {
    QString filePath;
    int faceIndex = 0;
};

// The installed font the font configuration chooses for a family name: the family
// itself when it is installed. Nothing for an empty name or when nothing matches.
[[nodiscard]] std::optional<KvFontFaceRef> MatchInstalledFont(const QString& familyName);

// One point of an outline in font units.
struct KvOutlinePoint {
    int32_t x = 0;
    int32_t y = 0;
    enum Kind : uint8_t { OnCurve, Quadratic, Cubic } kind = OnCurve;   // control points say their curve
};

// A glyph outline in font units, y upwards, as stored (no hinting, no scaling).
struct KvGlyphOutline {
    std::vector<KvOutlinePoint> points;
    std::vector<uint16_t> contourEnds;     // index of each contour's last point
    int32_t advanceWidth = 0;              // font units
};

// An open installed font, read through FreeType. Opening fails for a file FreeType
// cannot read (nothing is then returned by Open).
class KvFontFace {
public:
    ~KvFontFace();
    KvFontFace(const KvFontFace&) = delete;
    KvFontFace& operator=(const KvFontFace&) = delete;

    [[nodiscard]] static std::unique_ptr<KvFontFace> Open(const KvFontFaceRef& ref);
    // The font the configuration matches for a family name.
    [[nodiscard]] static std::unique_ptr<KvFontFace> OpenFamily(const QString& familyName);

    const KvFontFaceRef& Ref() const { return m_ref; }
    // The em square (1024 when the font does not say).
    uint16_t UnitsPerEm() const;
    // The first family name the font gives.
    QString FamilyName() const;

    // The glyph of a character through the font's cmap; 0 when it has none. With a
    // variation selector, the glyph of that sequence (a default sequence gives the
    // character's own glyph); 0 when the font does not list the sequence.
    uint32_t GlyphOfChar(uint32_t codePoint, uint32_t variationSelector = 0) const;
    // Glyph → its vertical form, as `read` finds them in the font's GSUB table (the
    // font-table layer owns the GSUB reader: see VerticalGlyph there). `read` runs on
    // the first call only, and not at all for a font without GSUB (no forms); the
    // forms then stay with the face, so its GSUB is read once however many glyphs
    // are asked.
    using GlyphMap = std::unordered_map<uint32_t, uint32_t>;
    const GlyphMap& VerticalForms(const std::function<GlyphMap(const std::vector<uint8_t>& gsub)>& read) const;
    // The outline of a glyph (empty for a glyph without contours); nothing for an
    // index the font does not have or a glyph FreeType cannot load.
    [[nodiscard]] std::optional<KvGlyphOutline> Outline(uint32_t glyph) const;
    // The advance width of a glyph in font units; nothing when it cannot be loaded.
    [[nodiscard]] std::optional<int32_t> AdvanceWidth(uint32_t glyph) const;

    // Windows ascent and descent (OS/2 usWinAscent and usWinDescent, descent
    // positive) and the average character width, font units; nothing without OS/2.
    struct WinMetrics {
        int32_t ascent = 0;
        int32_t descent = 0;
        int32_t avgCharWidth = 0;
    };
    [[nodiscard]] std::optional<WinMetrics> Metrics() const;

    struct Private;

private:
    explicit KvFontFace(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
    KvFontFaceRef m_ref;
};

// What MeasureCharScaled gives: widths and heights in 1/10000 point at the size
// asked, the em square in font units.
struct KvCharMeasure {
    int32_t width = 0;
    int32_t height = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t emSize = 1024;
};

// Measures a character of an installed family at pointSize: its advance (0 for tab,
// line feed and carriage return; the em when the font gives none), the font's
// height (ascent + descent), ascent and descent, each value / em × size / 72 ×
// 10000 rounded half away from zero. widthPercent other than 100 condenses or
// widens the font: the advance scales by it. A family that cannot be opened gives
// an em of 1024, the advance the em, ascent 880/1024 em and descent 144/1024 em.
[[nodiscard]] KvCharMeasure MeasureCharScaled(const QString& faceName, uint8_t charSet, char32_t character,
                                              double pointSize, int32_t widthPercent);

// The font request for a size in points on a screen of dpi dots per inch: height
// -(pointSize × dpi / 72) rounded half away from zero (-1 when that gives 0);
// escapement 2700 (text running downwards) when vertical; weight 700 when bold, else
// 0 (the font's own); output precision 2 (TrueType preferred), clip precision 1;
// the character set, quality and face name given.
[[nodiscard]] KvLogFont CreateScaledFont(int dpi, const QString& faceName, uint8_t charSet, double pointSize, bool bold,
                                         bool italic, bool vertical, uint8_t quality);
