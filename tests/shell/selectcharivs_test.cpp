// The character chooser on IPAex Gothic's ideographic variation sequences: every
// sequence the font's format-14 subtable lists (read with fontTools) is accepted and
// names the glyph HarfBuzz shapes it to; a selector the base lacks is refused; and a
// sequence typed as characters or as codes comes out as code and selector.

#include "document/kanveldoc.h"
#include "shell/selectchar.h"
#include "shell/selectchardlg.h"
#include "programrun.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "require.h"

#include <QComboBox>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using programrun::ProgramRun;

// The expected values come from two outside programs: fontTools lists the sequences and hb-shape
// gives a glyph number for each. Position ties the three steps together, since line i of the
// shaped output belongs to sequences[i], so nothing may be dropped or reordered between them.
TEST(SelectCharVariations, SequencesOfTheFontAreAcceptedAsHarfBuzzShapesThem)
{
    const QString font = ipafonts::kIpaexGothic;
    KV_REQUIRE(QFileInfo::exists(font)) << "IPAex Gothic is not installed";
    KV_REQUIRE(QFileInfo::exists(QStringLiteral("/usr/bin/hb-shape"))) << "HarfBuzz's hb-shape is not installed";
    // With -c, sys.argv[0] is "-c" itself, so the font path arrives as argv[1]. The glyph name is
    // ignored, so sequences that merely select the base's ordinary glyph, whose name is None, are
    // listed too.
    const ProgramRun listed = programrun::Run(QStringLiteral("/usr/bin/python3"),
                                              {QStringLiteral("-c"), QStringLiteral(
                                                   "import sys\n"
                                                   "from fontTools.ttLib import TTFont\n"
                                                   "f = TTFont(sys.argv[1])\n"
                                                   "for t in f['cmap'].tables:\n"
                                                   "    if t.format == 14:\n"
                                                   "        for sel, pairs in sorted(t.uvsDict.items()):\n"
                                                   "            for base, name in pairs:\n"
                                                   "                print('%x %x' % (base, sel))\n"),
                                               font});
    KV_REQUIRE(listed.exitCode == 0) << "fontTools is not installed";
    std::vector<std::pair<uint32_t, uint32_t>> sequences;
    QByteArray text;
    // The output ends in a newline, so the last piece is empty; it splits into one field and is
    // skipped.
    for (const QByteArray& line : listed.outBytes.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 2)
            continue;
        const uint32_t base = f[0].toUInt(nullptr, 16), sel = f[1].toUInt(nullptr, 16);
        sequences.emplace_back(base, sel);
        // The length 2 counts code points, not UTF-16 units: 845B E0100 becomes three QChars.
        // hb-shape shapes each input line as a text of its own, hence the newline after every
        // sequence.
        text += QString::fromUcs4(reinterpret_cast<const char32_t*>(std::array<uint32_t, 2>{base, sel}.data()), 2).toUtf8()
                + '\n';
    }
    ASSERT_GT(sequences.size(), 100u);
    programrun::RunOptions withText;
    withText.input = text;
    // These options reduce a result to bare glyph numbers in brackets, the form that can be
    // compared with FindGlyphIndex.
    const ProgramRun shaped = programrun::Run(QStringLiteral("/usr/bin/hb-shape"),
                                              {QStringLiteral("--no-glyph-names"), QStringLiteral("--no-positions"),
                                               QStringLiteral("--no-clusters"), font},
                                              withText);
    ASSERT_EQ(shaped.exitCode, 0);
    // Without trimming, the final newline would add an empty line and the counts would differ.
    const QList<QByteArray> lines = shaped.outBytes.trimmed().split('\n');
    ASSERT_EQ(size_t(lines.size()), sequences.size());

    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(font));
    for (size_t i = 0; i < sequences.size(); ++i) {
        const auto [base, sel] = sequences[i];
        // "[1247]": one glyph, the sequence's.
        const QByteArray gid = lines[qsizetype(i)].mid(1).split(']').front().split('|').front();
        // Stops at the first refused sequence, before its glyph is looked up.
        ASSERT_TRUE(CharExistsInFont(doc, base, sel, kInputUnicode, false, false)) << std::hex << base << " " << sel;
        EXPECT_EQ(doc.FindGlyphIndex(base, sel, kInputUnicode, false), gid.toUInt()) << std::hex << base << " " << sel;
        // Typed as the two characters, or as two codes.
        const QString chars = QString::fromUcs4(reinterpret_cast<const char32_t*>(std::array<uint32_t, 2>{base, sel}.data()), 2);
        // Both forms must give the same pair. For 845B with E0100, the second form is "845b
        // e0100": lowercase hexadecimal without padding, one blank between.
        for (const auto& [entry, method] : {std::pair{chars, kInputChar},
                                            std::pair{QStringLiteral("%1 %2").arg(base, 0, 16).arg(sel, 0, 16), kInputUnicode}}) {
            // The entry is checked in its prepared form, and parsed only once it has passed.
            ASSERT_TRUE(IsValidCharInput(PrepareCharInput(entry, method), method)) << std::hex << base << " " << sel;
            uint32_t code = 0, selector = 0;
            ParseCharInput(PrepareCharInput(entry, method), method, code, selector);
            EXPECT_EQ(code, base);
            EXPECT_EQ(selector, sel);
        }
    }
    // A selector the font does not list for the base.
    EXPECT_FALSE(CharExistsInFont(doc, 0x845B, 0xE01EF, kInputUnicode, false, false));
    // The same base without a selector is accepted, which shows that the refusal above is due to
    // the selector and not to a missing 845B.
    EXPECT_TRUE(CharExistsInFont(doc, 0x845B, 0, kInputUnicode, false, false));
}

} // namespace
