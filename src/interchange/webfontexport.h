#pragma once
// The one-character web font: the character being edited becomes a complete
// TrueType font of three glyphs (the .notdef square, an empty glyph, the
// character) and is written in up to five forms beside a base path: TrueType
// (.ttf), WOFF 1.0 (.woff), Embedded OpenType (.eot), an SVG font (.svg, or gzip's
// .svgz) and a sample XHTML page (.html) that uses the written files through an
// @font-face rule.
//
// The font is laid out by the program's own table writers on a scratch document,
// so its glyph data and tables come from the same code that saves whole fonts.
// Every file is written aside and renamed over its name: a failure is reported and
// leaves no empty or partial file.

#include "fontfile/sfntcontainer.h"
#include "geometry/glyphpoint.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CKanvelDoc;

// The refusal of a Unicode value that no font can map: 0, a surrogate, U+FFFF
// (the closing segment of every format-4 subtable) or anything above U+10FFFF.
inline const QString kMsgBadUnicode = QStringLiteral("Unicodeの入力が不適当です。");
[[nodiscard]] bool IsExportableUnicode(uint32_t code);

// The program's own vendor tag in OS/2 achVendID.
inline constexpr std::array<uint8_t, 4> kKanvelVendorTag{{'K', 'N', 'V', 'L'}};

// The em of the web font for a source em: below 384 256, below 768 512, below 1536
// 1024, below 3072 2048, else 4096.
[[nodiscard]] uint16_t WebFontUnitsPerEm(uint16_t sourceUnitsPerEm);

// The user name written as name ID 0 and into the SVG font's metadata: the string
// value "UserName" of section "Settings", blanks around it removed; empty when
// missing. It is never taken from the login account.
[[nodiscard]] QString WebFontUserName();

// Which files to write.
struct WebFontOutputs {
    bool woff = true;
    bool eot = true;
    bool svg = true;
    bool svgz = false;      // the SVG font gzip-compressed, as .svgz instead of .svg
    bool trueType = true;
    bool sampleHtml = true;
};

// The character to export, read from the outline being edited.
struct WebFontGlyph {
    std::vector<CGlyphPoint> points;   // font units of the source font, contour order
    uint16_t advanceWidth = 0;
    uint32_t code = 0;                 // the Unicode value the font maps to the outline
};

class CWebFontExport {
public:
    // The font is stamped with the current time; the user name comes from the settings.
    CWebFontExport();
    ~CWebFontExport();
    CWebFontExport(const CWebFontExport&) = delete;
    CWebFontExport& operator=(const CWebFontExport&) = delete;

    // The whole export: the font built from the glyph and the source document's
    // metrics, then each chosen file at basePath + ".woff", ".ttf", ".eot", ".svg"
    // or ".svgz" and ".html". Refusals and failures are shown through the host and
    // end the export (files already written stay); true when every chosen file was
    // written. A code IsExportableUnicode refuses is refused before anything is written.
    bool ExportOneCharWebFont(const CKanvelDoc& source, const WebFontGlyph& glyph, const QString& basePath,
                              const WebFontOutputs& outputs);

    // The finished TrueType font of the glyph (steps up to the directory and the
    // checksums). InvalidArgumentException for an outline the format cannot hold
    // (a point scaled off the 16-bit range, too many points).
    std::vector<uint8_t> BuildFont(const CKanvelDoc& source, const WebFontGlyph& glyph);

    // The scratch document's table model of a one-glyph font at 1024 units (the
    // character's glyph still empty) for the code.
    void BuildWebFontTables(uint32_t code);
    void BuildWebFontHead();
    void BuildWebFontHhea();
    void BuildWebFontMaxp();
    void BuildWebFontHmtx();
    void BuildWebFontLoca();
    void BuildWebFontCmap(uint32_t code);
    void BuildWebFontOS2(uint32_t code);
    void BuildWebFontName();
    // Rescales the 1024-unit defaults to em (v * em / 1024, integer arithmetic):
    // head's box, hhea advanceWidthMax and xMaxExtent, OS/2 xAvgCharWidth, the
    // subscript, superscript and strikeout values and sTypoLineGap, every hmtx
    // advance and glyph 0's side bearing. post keeps its underline (-96, 48) at
    // every em.
    void ScaleMetricsToUnitsPerEm(uint16_t em);

    // The directory record of a tag in the scratch document; zeros when none.
    [[nodiscard]] sfnt_TableRecord FindTableRecord(const std::array<uint8_t, 4>& tag) const;

    // What BuildFont chose and wrote, for the SVG font.
    uint16_t UnitsPerEm() const { return m_em; }
    int32_t Ascent() const { return m_ascent; }
    int32_t Descent() const { return m_descent; }
    uint16_t ScaledAdvance() const { return m_advance; }
    const std::vector<CGlyphPoint>& ScaledPoints() const { return m_points; }

    CKanvelDoc& ScratchDocument() { return *m_doc; }

    // For tests: a fixed user name and time stamp (seconds since 1970).
    void SetUserName(const QString& name) { m_userName = name; }
    void SetTimeStamp(int64_t unixSeconds) { m_unixTime = unixSeconds; }

private:
    std::unique_ptr<CKanvelDoc> m_doc;
    QString m_userName;
    int64_t m_unixTime = 0;
    uint16_t m_em = 1024;
    int32_t m_ascent = 0;
    int32_t m_descent = 0;
    uint16_t m_advance = 0;
    std::vector<CGlyphPoint> m_points;
};

// WOFF 1.0 of a TrueType font: every table zlib-compressed at level 9 (stored as it
// is when that is not smaller), each starting on a four-byte boundary, no metadata
// and no private block. False with the message shown when the font's directory or
// a table cannot be read ("作成した1文字フォントファイルが壊れています。") or zlib fails
// ("圧縮に失敗しました。"; "メモリが足りません。" without memory).
bool WriteWoff(std::span<const uint8_t> trueType, QByteArray& woff);

// Embedded OpenType of a TrueType font: the header of version 0x00020001 (little-
// endian, the names of IDs 1, 2, 5 and 4 from the Windows English records, no root
// string) followed by the font itself, uncompressed. FontFormatError when the font's
// directory or its OS/2, head or name table cannot be read.
[[nodiscard]] QByteArray BuildEot(std::span<const uint8_t> trueType);
// Makes the .eot from a TrueType file on disk. A font that cannot be read is
// reported as a broken font, a file that cannot be made or written through the
// file-error messages; false then, and nothing is left at eotPath.
bool WriteEotFile(const QString& trueTypePath, const QString& eotPath);

// Appends the SVG font document (UTF-8, declared so): the metadata with the user name
// escaped, the font face of the em, ascent and descent, one glyph for the code with
// its advance and path data (font units, y up). True when the text was built.
bool WriteSvgFont(const std::vector<CGlyphPoint>& points, QByteArray& out, uint16_t unitsPerEm, int32_t ascent,
                  int32_t descent, uint16_t advance, uint32_t code, const QString& userName);

// gzip data of bytes at zlib's default level; empty when zlib fails.
[[nodiscard]] QByteArray GzipBytes(const QByteArray& bytes);

// The sample page's text: the formats whose names are not empty, in the order EOT,
// WOFF, TrueType, SVG, in the @font-face rule (names percent-encoded in the URLs),
// and the character in a span of that font.
[[nodiscard]] QString BuildWebFontSampleHtml(uint32_t code, const QString& woffName, const QString& eotName,
                                             const QString& trueTypeName, const QString& svgName);
// Writes the page as UTF-8; a failure is reported. True when written.
bool WriteWebFontSampleHtml(uint32_t code, const QString& pagePath, const QString& woffName, const QString& eotName,
                            const QString& trueTypeName, const QString& svgName);
