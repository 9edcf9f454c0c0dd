// New fonts: for every font kind, width and em size the new-font wizard offers, a
// font made through the document's entry with a few glyphs drawn saves, passes
// ots-sanitize, loads in fontTools, and HarfBuzz maps its characters, variation
// sequences and vertical forms to the glyphs the document gives them; the glyph
// programs written run in FreeType at several sizes without an interpreter error and
// move the outline. Around them: the wizard's, a script's and a batch copy's names,
// the rescaled metrics, the average width rule, the hinting and maxp rules for fonts
// with other hinting tables, and the cmap rebuilt on save (format 12 with OS/2 bit
// 57, and a build that fails and writes nothing).

#include "glyfoutlines.h"
#include "fakedocumentframe.h"
#include "fakehost.h"
#include "fontwritechecks.h"
#include "testenv.h"

#include "document/fontkind.h"
#include "document/kanveldoc.h"
#include "document/newfont.h"
#include "document/templatefonts.h"
#include "fontfile/glyftable.h"
#include "fontfile/opentypeids.h"
#include "fontfile/sfntcontainer.h"
#include "platform/instancelauncher.h"
#include "require.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_DRIVER_H

#include <map>
#include <memory>

namespace {

// Indexed by the wizard's emChoice, so the order has to match the choices CreateNewFont
// understands: choice 2 gives 1024 and choice 4 gives 4096.
constexpr uint16_t kEms[] = {256, 512, 1024, 2048, 4096};

// Points the template lookup at the build's generated templates while it lives.
class TemplatesOfTheBuild {
public:
    // The folder is a setting shared by the whole process, so a test has to create this object
    // before it builds a font. The destructor sets the empty path and not an earlier value, so two
    // of these must not be nested.
    TemplatesOfTheBuild() { SetProgramFolderForTemplates(testenv::BinaryDir()); }
    ~TemplatesOfTheBuild() { SetProgramFolderForTemplates(QString()); }
};

using glyfoutline::AddContour;

// A frame with stems 30 units of 1024 wide (so that they stay within the 127 units
// the programs link at every em): outer clockwise, hole counter-clockwise.
std::vector<CGlyphPoint> Frame(uint16_t em)
{
    // 30 is near the largest stem that works here: at em 4096 it becomes 30 * 4 = 120 units, while
    // 32 would already become 128 and pass the limit of 127.
    std::vector<CGlyphPoint> o;
    // The coordinates are written for an em of 1024, and the em goes along so that the same shape
    // fits every size. The outer contour goes up the left side first and the inner one goes right
    // along the bottom first; the opposite directions keep the hole open when filled by winding
    // number.
    AddContour(o, {{100, 100}, {100, 800}, {900, 800}, {900, 100}}, em);
    AddContour(o, {{130, 130}, {870, 130}, {870, 770}, {130, 770}}, em);
    return o;
}

// Two bars, one horizontal and one vertical.
std::vector<CGlyphPoint> Cross(uint16_t em)
{
    // Each bar is 30 units thick (400 to 430 and 485 to 515), as in the frame. Both run clockwise,
    // so the square where they overlap stays filled. Like the frame this has two contours, and the
    // save test relies on that when it expects 2 for every drawn glyph.
    std::vector<CGlyphPoint> o;
    AddContour(o, {{100, 400}, {100, 430}, {900, 430}, {900, 400}}, em);
    AddContour(o, {{485, 50}, {485, 780}, {515, 780}, {515, 50}}, em);
    return o;
}

void EditStoreGlyph(CKanvelDoc& doc, uint16_t glyph, const std::vector<CGlyphPoint>& points)
{
    // This writes straight into the glyph store, past the editing view. at() throws for an id
    // beyond the store instead of writing outside it. Both flags are set along with the points so
    // that the record counts as loaded and as changed when the document is saved.
    CCharTblData& record = doc.m_arrCharTbl.at(glyph);
    record.m_arrPoints = points;
    record.m_bLoaded = 1;
    record.m_bModified = 1;
}

// Upper case, without prefix or leading zeros, so 0x41 becomes "41". The same text goes to the
// Python checker and is then the key used to look up its JSON answer, so changing the form here
// would make the lookups miss.
QString Hex(uint32_t v) { return QString::number(v, 16).toUpper(); }

// The glyph ids hb-shape gives a sequence of code points.
std::vector<int> Shape(const QString& font, const std::vector<uint32_t>& codes, bool vertical)
{
    QStringList unicodes;
    for (uint32_t c : codes)
        unicodes << QStringLiteral("U+") + Hex(c);
    // Names, positions and clusters are switched off so that the output is a plain list of ids
    // such as [12|57], which the split below can read.
    QStringList args = {font, QStringLiteral("--no-glyph-names"), QStringLiteral("--no-positions"),
                        QStringLiteral("--no-clusters"), QStringLiteral("--unicodes=") + unicodes.join(u',')};
    // Vertical forms depend on the direction and on the script and language the feature is looked
    // up under, so all of them are stated instead of being left to guessing from a single
    // punctuation mark.
    if (vertical)
        args << QStringLiteral("--direction=ttb") << QStringLiteral("--features=vert") << QStringLiteral("--script=Hira")
             << QStringLiteral("--language=ja");
    QProcess p;
    p.start(QStringLiteral("hb-shape"), args);
    // These checks record a failure but do not leave the function, so a caller can still receive
    // an empty list and has to test for it before using front().
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::vector<int> glyphs;
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    // Takes off the outer brackets and splits the rest: "[12|57]" becomes "12|57" and then 12 and
    // 57. Empty output gives an empty list. A part that is not a number would become 0, which is
    // also a valid glyph id.
    for (const QString& g : out.mid(1, out.size() - 2).split(u'|', Qt::SkipEmptyParts))
        glyphs.push_back(g.toInt());
    return glyphs;
}

bool HbShapeInstalled()
{
    // execute() returns a negative value when the program cannot be started, so a machine without
    // hb-shape gives false here and not an error.
    return QProcess::execute(QStringLiteral("hb-shape"), {QStringLiteral("--version")}) == 0;
}

QJsonObject FontToolsCheck(const QString& font, const QStringList& codes, const QStringList& sequences,
                           const std::vector<uint16_t>& glyphs)
{
    // The glyph ids are passed in decimal, and the checker's answer is keyed by the same decimal
    // text, while character codes are passed and keyed in hexadecimal.
    QStringList glyphList;
    for (uint16_t g : glyphs)
        glyphList << QString::number(g);
    QProcess p;
    // The checker reads its arguments by position. An empty sequence list is sent as "-" so that
    // the glyph list after it stays a separate, recognisable argument.
    p.start(fontwrite::kPython, {testenv::SourceDir() + QStringLiteral("/tests/document/newfont_check.py"), font,
                                 codes.join(u','), sequences.isEmpty() ? QStringLiteral("-") : sequences.join(u','),
                                 glyphList.join(u',')});
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Output that is not valid JSON gives an empty object, in which every later lookup yields 0 or
    // an empty value.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// FreeType's view of the glyph programs: every glyph loads with the interpreter in
// pedantic mode (an interpreter error fails the load) at several sizes, under both
// interpreter versions; returns, per glyph, whether the hinted rendering differed
// from the unhinted one at some size.
struct FreeTypeRun {
    // Once true for a glyph, the value stays true through the remaining sizes and interpreter
    // versions. It has an entry only for glyphs that were reached, so it is empty when the library
    // or the face could not be opened.
    std::map<uint16_t, bool> moved;
    // One line of text per failure, left for the caller to report. The values in moved mean
    // something only when this list is empty.
    std::vector<std::string> errors;
};
FreeTypeRun RunGlyphPrograms(const QByteArray& font, const std::vector<uint16_t>& glyphs)
{
    FreeTypeRun run;
    // Each interpreter version gets a library of its own, with the property set before the face is
    // opened, so that no state from the first pass reaches the second.
    for (FT_UInt version : {FT_UInt(TT_INTERPRETER_VERSION_35), FT_UInt(TT_INTERPRETER_VERSION_40)}) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) {
            run.errors.push_back("FT_Init_FreeType");
            return run;
        }
        FT_Property_Set(library, "truetype", "interpreter-version", &version);
        FT_Face face = nullptr;
        // FreeType does not copy a memory font, so the bytes must stay alive until FT_Done_Face.
        // The callers' temporary from ReadSaved does, since it lives until the end of the full
        // expression containing the call.
        if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.constData()), FT_Long(font.size()), 0,
                               &face)
            != 0) {
            run.errors.push_back("FT_New_Memory_Face");
            // A face that fails to open leaves the library allocated, so it is released before
            // this early return.
            FT_Done_FreeType(library);
            return run;
        }
        // These are small sizes, at which fitting thin stems to the pixel grid makes a visible
        // difference. A glyph needs to differ at just one of them to count as moved.
        for (const FT_UInt ppem : {9u, 12u, 16u, 24u, 36u, 48u}) {
            FT_Set_Pixel_Sizes(face, 0, ppem);
            for (const uint16_t g : glyphs) {
                std::vector<unsigned char> bitmaps[2];
                for (int hinted = 0; hinted < 2; ++hinted) {
                    // Pedantic mode turns interpreter errors into load errors. The automatic
                    // hinter is excluded because its changes would otherwise pass for the work of
                    // the glyph's own program.
                    const FT_Int32 flags = hinted ? FT_LOAD_DEFAULT | FT_LOAD_PEDANTIC | FT_LOAD_NO_AUTOHINT
                                                  : FT_LOAD_NO_HINTING;
                    const FT_Error e = FT_Load_Glyph(face, g, flags | FT_LOAD_RENDER);
                    // A failed load leaves its bitmap empty, and the comparison below can then
                    // report a difference. That is why callers check the error list as well as
                    // moved.
                    if (e != 0) {
                        run.errors.push_back("glyph " + std::to_string(g) + " at " + std::to_string(ppem) +
                                             " ppem, interpreter " + std::to_string(version) + ": error " +
                                             std::to_string(e));
                        continue;
                    }
                    const FT_Bitmap& b = face->glyph->bitmap;
                    auto& out = bitmaps[hinted];
                    // The size and position go in front of the pixels, so a glyph shifted as a
                    // whole counts as moved even when its pixels are the same. Only the low byte
                    // of each value is kept, which is enough to compare two renderings at these
                    // sizes.
                    out = {static_cast<unsigned char>(b.width), static_cast<unsigned char>(b.rows),
                           static_cast<unsigned char>(face->glyph->bitmap_left),
                           static_cast<unsigned char>(face->glyph->bitmap_top)};
                    // Copies width bytes from each row and steps by the pitch, so padding at the
                    // row ends does not enter the comparison. The pitch can be negative; the cast
                    // to ptrdiff_t keeps its sign, which multiplying by the unsigned row number
                    // would lose.
                    for (unsigned r = 0; r < b.rows; ++r)
                        out.insert(out.end(), b.buffer + ptrdiff_t(r) * b.pitch, b.buffer + ptrdiff_t(r) * b.pitch + b.width);
                }
                // try_emplace in the other branch adds false only when the glyph has no entry yet,
                // so a later size without a difference does not undo an earlier true.
                if (bitmaps[0] != bitmaps[1])
                    run.moved[g] = true;
                else
                    run.moved.try_emplace(g, false);
            }
        }
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    return run;
}

QByteArray ReadSaved(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives empty bytes and no failure here; the problem then shows
    // in whatever reads the result.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The instruction length of a glyph in a saved font, through the program's own reader.
int InstructionLength(const QByteArray& font, uint16_t glyph)
{
    // Parses the saved bytes step by step in a separate document, so the result depends on what
    // was written and not on what the saving document still holds in memory.
    CKanvelDoc doc;
    doc.m_fontFile.Attach(LargeByteBuffer::CopyOf(std::span(reinterpret_cast<const uint8_t*>(font.constData()),
                                                            size_t(font.size()))),
                          QString());
    const BinaryReader file = doc.m_fontFile.Reader();
    // The order matters: the offset table tells how many directory records follow, the directory
    // tells where the tables are, and the glyph offset below needs the tables to have been read.
    doc.ReadOffsetTable(file);
    doc.ReadTableDirectory(file);
    doc.ReadFontTables(file);
    const int64_t offset = doc.GetGlyphOffset(glyph);
    const auto summary = ReadSimpleGlyphSummary(TableBytes(file, doc.TableRecord(kSlotGlyf)), uint64_t(offset));
    // -1 stands for a glyph without a simple-glyph summary, which keeps it apart from a simple
    // glyph with 0 instruction bytes. Tests that expect 0 therefore also prove that an outline was
    // written.
    return summary ? summary->instructionLength : -1;
}

// ---------------------------------------------------------------------------
// Every kind, width and em size the wizard offers

struct NewFontCase {
    int32_t fontKind;
    bool fixed;
    // Set only together with the Japanese kind; AllCases makes no other combination.
    bool ivs;
    // An index into kEms, passed on unchanged as the settings' emChoice.
    int32_t emChoice;
};

std::string CaseName(const ::testing::TestParamInfo<NewFontCase>& info)
{
    // gtest accepts only letters, digits and underscores in these names and needs each to be
    // unique, so every field that varies is part of it: a proportional Japanese font with
    // sequences at choice 2 is "JapaneseIvsProportionalEm1024".
    const NewFontCase& c = info.param;
    const char* kind = c.fontKind == kFontKindJapanese ? "Japanese" : c.fontKind == kFontKindWestern ? "Western" : "Symbol";
    return std::string(kind) + (c.ivs ? "Ivs" : "") + (c.fixed ? "Fixed" : "Proportional") + "Em" +
           std::to_string(kEms[c.emChoice]);
}

std::vector<NewFontCase> AllCases()
{
    std::vector<NewFontCase> cases;
    // Five em sizes times two widths times four kinds, with Japanese counted once with and once
    // without variation sequences, make 40 cases.
    for (int32_t em = 0; em < 5; ++em) {
        for (bool fixed : {false, true}) {
            cases.push_back({kFontKindJapanese, fixed, false, em});
            cases.push_back({kFontKindJapanese, fixed, true, em});
            cases.push_back({kFontKindWestern, fixed, false, em});
            cases.push_back({kFontKindSymbol, fixed, false, em});
        }
    }
    return cases;
}

class NewFontSaves : public ::testing::TestWithParam<NewFontCase> {};

TEST_P(NewFontSaves, PassesTheCheckersAndMapsAndHintsAsDrawn)
{
    const NewFontCase& c = GetParam();
    KV_REQUIRE(fontwrite::CheckersInstalled() && HbShapeInstalled()) << "fontTools, ots-sanitize or hb-shape missing";
    TemplatesOfTheBuild templates;
    FakeHost host;
    const uint16_t em = kEms[c.emChoice];

    KvNewFontSettings settings = KvNewFontSettings::WizardPreset();
    settings.fontKind = c.fontKind;
    settings.widthKind = c.fixed ? 1 : 0;
    settings.variationSequences = c.ivs;
    settings.emChoice = c.emChoice;
    // The division leaves no remainder at any of the five sizes: 256 gives 220 and 4096 gives
    // 3520. The descent is the rest of the em, 36 and 576 in those cases, so that the two always
    // add up to the em.
    settings.ascent = 880 * em / 1024;
    settings.descent = em - settings.ascent;
    settings.faceNameEn = QStringLiteral("Kanvel Test");
    settings.faceNameJa = QStringLiteral("テスト書体");
    CKanvelDoc doc;
    ASSERT_TRUE(doc.CreateNewFont(settings)) << host.Texts().join(u'\n').toStdString();
    // This has to hold before anything is drawn, because the outlines below are scaled by em.
    ASSERT_EQ(doc.m_head.unitsPerEm, em);
    EXPECT_EQ(doc.m_hhea.ascender, settings.ascent);
    EXPECT_EQ(doc.m_os2.usWinDescent, settings.descent);
    // With no path yet, the DoFileSave further down has to ask for one.
    EXPECT_TRUE(doc.GetPathName().isEmpty());

    // The first character is in view state 0; draw it there, and two more glyphs
    // through the store.
    const bool japanese = c.fontKind == kFontKindJapanese;
    // The symbol font's characters lie in the private use area, at 0xF000 plus the Latin code, so
    // its "A" is 0xF041.
    const uint32_t first = japanese ? 0x3042 : c.fontKind == kFontKindWestern ? 0x41 : 0xF041;
    // A reference into the view, not a copy, so drawing here takes the path of a glyph open in the
    // editor. The other glyphs go through the store, and the save has to pick up changes from both
    // places.
    CCharData& chr = doc.m_arrViewData.at(0).m_charData;
    ASSERT_EQ(uint32_t(chr.m_nCode), first);
    chr.m_arrPoints = Frame(em);
    chr.m_bModified = 1;
    const uint32_t second = japanese ? 0x4E00 : c.fontKind == kFontKindWestern ? 0x42 : 0xF042;
    std::vector<uint32_t> codes = {first, second};
    std::vector<uint16_t> drawn = {chr.m_nGlyphIndex, doc.FindGlyphIndex(second, 0, kCodeTypeUnicode, false)};
    EditStoreGlyph(doc, drawn[1], Cross(em));
    // A character with a vertical form, drawn upright and in its vertical glyph.
    const uint32_t verticalChar = 0x3001;
    uint16_t verticalGlyph = kNoGlyph;
    if (japanese) {
        // Adding the character here also checks that its upright glyph is the one used in
        // horizontal text.
        codes.push_back(verticalChar);
        const uint16_t upright = doc.FindGlyphIndex(verticalChar, 0, kCodeTypeUnicode, false);
        verticalGlyph = doc.FindGlyphIndex(verticalChar, 0, kCodeTypeUnicode, true);
        ASSERT_NE(verticalGlyph, kNoGlyph);
        // If both lookups gave the same glyph, the vertical shaping check at the end would pass
        // without any substitution taking place.
        ASSERT_NE(verticalGlyph, upright);
        EditStoreGlyph(doc, verticalGlyph, Frame(em));
        drawn.push_back(verticalGlyph);
    }
    // A variation sequence, drawn in its own glyph.
    std::pair<uint32_t, uint32_t> sequence{0, 0};
    uint16_t sequenceGlyph = kNoGlyph;
    if (c.ivs) {
        // The sequences may be held in either of two lists; the second is used when the first is
        // empty. The first entry with its first selector is enough for this test.
        const auto& list = doc.m_arrUnicodeIVS.empty() ? doc.m_arrSingleIVS : doc.m_arrUnicodeIVS;
        ASSERT_FALSE(list.empty());
        sequence = {list.front().m_nCodePoint, list.front().m_arrSelectors.front().m_nVariationSelector};
        sequenceGlyph = doc.FindGlyphIndex(sequence.first, sequence.second, kCodeTypeUnicode, false);
        ASSERT_NE(sequenceGlyph, kNoGlyph);
        // The sequence must lead to a different glyph from the bare character, or a shaper that
        // ignored the selector would still pass.
        ASSERT_NE(sequenceGlyph, doc.FindGlyphIndex(sequence.first, 0, kCodeTypeUnicode, false));
        EditStoreGlyph(doc, sequenceGlyph, Cross(em));
        drawn.push_back(sequenceGlyph);
    }
    // Read from the document before the save, so that the saved file is compared with what the
    // document promised and not with itself.
    std::map<uint32_t, uint16_t> expected;
    for (uint32_t code : codes)
        expected[code] = doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, false);

    // The first save asks for the file as Save As does.
    const QString path = testenv::MakeTempDir(QStringLiteral("newfont")) + QStringLiteral("/new.ttf");
    // Queued before the save so that the fake host can answer the file dialog. The checks after it
    // confirm that there was exactly one dialog and that the document took over the path.
    host.m_saveAnswers.push_back(path);
    ASSERT_TRUE(doc.DoFileSave()) << host.Texts().join(u'\n').toStdString();
    ASSERT_EQ(host.m_saveDialogs.size(), 1u);
    EXPECT_EQ(doc.GetPathName(), path);

    const fontwrite::OtsResult ots = fontwrite::RunOts(path);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;

    QStringList codeList;
    for (uint32_t code : codes)
        codeList << Hex(code);
    QStringList sequenceList;
    if (c.ivs)
        sequenceList << Hex(sequence.first) + u':' + Hex(sequence.second);
    const QJsonObject tools = FontToolsCheck(path, codeList, sequenceList, drawn);
    ASSERT_FALSE(tools.isEmpty());
    EXPECT_EQ(tools[QStringLiteral("unitsPerEm")].toInt(), em);
    EXPECT_GE(tools[QStringLiteral("maxFunctionDefs")].toInt(), 20);
    for (const auto& [code, glyph] : expected)
        EXPECT_EQ(tools[QStringLiteral("cmap")].toObject()[Hex(code)].toInt(), glyph) << std::hex << code;
    // The same list serves every kind, so glyphs drawn through the view, the store, the vertical
    // form and the sequence are all checked for an outline and a program.
    for (uint16_t g : drawn) {
        const QJsonObject glyph = tools[QStringLiteral("glyphs")].toObject()[QString::number(g)].toObject();
        EXPECT_EQ(glyph[QStringLiteral("contours")].toInt(), 2) << g;
        EXPECT_GT(glyph[QStringLiteral("instructions")].toInt(), 3) << g;   // stems linked, not IUP alone
    }

    // HarfBuzz: characters, then the vertical form, then the variation sequence.
    std::vector<int> expectedGlyphs;
    // Built from codes and not by walking the map, because the map is sorted: in a Japanese font
    // U+3001 would come first there, while the text is shaped as U+3042, U+4E00, U+3001.
    for (uint32_t code : codes)
        expectedGlyphs.push_back(expected[code]);
    EXPECT_EQ(Shape(path, codes, false), expectedGlyphs);
    if (japanese) {
        const std::vector<int> vertical = Shape(path, {verticalChar}, true);
        ASSERT_FALSE(vertical.empty());
        EXPECT_EQ(vertical.front(), verticalGlyph);
    }
    if (c.ivs) {
        EXPECT_EQ(tools[QStringLiteral("sequences")].toObject()[sequenceList.front()].toInt(), sequenceGlyph);
        // Two code points go in, and the first glyph out has to be the sequence's own and not that
        // of the base character.
        const std::vector<int> shaped = Shape(path, {sequence.first, sequence.second}, false);
        ASSERT_FALSE(shaped.empty());
        EXPECT_EQ(shaped.front(), sequenceGlyph);
    }

    // FreeType runs every glyph program without an interpreter error, and the
    // programs move the outline.
    const FreeTypeRun run = RunGlyphPrograms(ReadSaved(path), drawn);
    for (const std::string& e : run.errors)
        ADD_FAILURE() << e;
    // count() comes first because at() throws for a glyph without an entry, as happens when
    // FreeType could not open the font.
    for (uint16_t g : drawn)
        EXPECT_TRUE(run.moved.count(g) && run.moved.at(g)) << "hinting left glyph " << g << " as it was";
}

INSTANTIATE_TEST_SUITE_P(EveryKindAndEm, NewFontSaves, ::testing::ValuesIn(AllCases()), CaseName);

// ---------------------------------------------------------------------------
// The document entry

class NewFontWizardHost : public KvNewFontHost {
public:
    // Registers itself as the process-wide host for as long as it lives and puts the previous one
    // back afterwards, so a test declares it before calling OnNewDocument.
    NewFontWizardHost() : m_previous(SetNewFontHost(this)) {}
    ~NewFontWizardHost() override { SetNewFontHost(m_previous); }
    // Copying is forbidden because the registered pointer is this very object, and a copy's
    // destructor would restore the previous host too early.
    NewFontWizardHost(const NewFontWizardHost&) = delete;
    NewFontWizardHost& operator=(const NewFontWizardHost&) = delete;

    bool RunNewFontWizard(KvNewFontSettings& settings) override
    {
        // Recorded before the answer is looked at, so a test can inspect what the wizard was
        // offered even when it is cancelled.
        m_presets.push_back(settings);
        if (!m_answer)
            return false;
        settings = *m_answer;
        return true;
    }
    bool IsBatchCopyIntoNewFont() const override { return m_batch; }
    std::optional<KvNewFontSettings> AutomationNewFont() const override { return m_automation; }

    // Empty means that the user cancels the wizard.
    std::optional<KvNewFontSettings> m_answer;
    bool m_batch = false;
    // When set, these settings stand in for the wizard's answers, as for a font made by a script.
    std::optional<KvNewFontSettings> m_automation;
    // One entry per wizard run, in order; an empty list proves that no wizard was shown.
    std::vector<KvNewFontSettings> m_presets;

private:
    // Declared last, so the members above are already initialised when the initialiser registers
    // this object.
    KvNewFontHost* m_previous;
};

TEST(NewFontDocument, WhileAFontIsHeldANewInstanceIsStarted)
{
    FakeHost host;
    FakeDocumentFrame frame;
    frame.m_holdsDocument = true;
    NewFontWizardHost wizard;
    QStringList started;
    // The replacement starts nothing: it only notes the arguments and reports success. It refers
    // to the local list, so the real launcher has to be put back before the test returns.
    const InstanceLauncher previous = SetInstanceLauncher([&](const QString&, const QStringList& args) {
        started << args;
        return true;
    });
    CKanvelDoc doc;
    // False even though the launch succeeded, because the new font belongs to the other instance
    // and this document stays empty.
    EXPECT_FALSE(doc.OnNewDocument());
    SetInstanceLauncher(previous);
    EXPECT_EQ(started, QStringList{QStringLiteral("/NewFile")});
    EXPECT_TRUE(wizard.m_presets.empty());
    EXPECT_EQ(doc.m_maxp.numGlyphs, 0);
}

TEST(NewFontDocument, WizardAnswersNameTheFontAndAreRemembered)
{
    TemplatesOfTheBuild templates;
    FakeHost host;
    NewFontWizardHost wizard;
    // The remembered holders outlive a single document, so they are cleared to keep what another
    // test stored out of this one.
    RememberNewFontRightsHolders(QString(), QString());

    // Cancelled: nothing is built.
    {
        CKanvelDoc doc;
        EXPECT_FALSE(doc.OnNewDocument());
        ASSERT_EQ(wizard.m_presets.size(), 1u);
        const KvNewFontSettings& preset = wizard.m_presets.front();
        EXPECT_EQ(preset.fontKind, 0);
        EXPECT_EQ(preset.widthKind, 0);
        // Choice 2 is an em of 1024, which the ascent of 880 and the descent of 144 below add up
        // to.
        EXPECT_EQ(preset.emChoice, 2);
        EXPECT_EQ(preset.ascent, 880);
        EXPECT_EQ(preset.descent, 144);
        EXPECT_EQ(preset.faceNameJa, QStringLiteral("書体名未設定"));
        EXPECT_EQ(preset.faceNameEn, QStringLiteral("KanvelFont"));
        EXPECT_EQ(preset.version, QStringLiteral("Version 1.00"));
        EXPECT_EQ(doc.m_maxp.numGlyphs, 0);
    }

    struct Case {
        int32_t kind;
        uint32_t first;
        QString ja[6];   // family, unique id, full name, trademark, copyright (ID 0), PostScript
    };
    // A Japanese font takes the Japanese answers for its Japanese name slots, while the other two
    // kinds put the Latin answers there as well. The PostScript name is Latin for every kind.
    const std::vector<Case> cases = {
        {kFontKindJapanese, 0x3042, {"和文", "和文", "和文", "和文", "権利者", "Latin"}},
        {kFontKindWestern, 0x41, {"Latin", "Latin", "Latin", "Latin", "Holder", "Latin"}},
        {kFontKindSymbol, 0xF041, {"Latin", "Latin", "Latin", "Latin", "Holder", "Latin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        KvNewFontSettings answer;
        answer.fontKind = c.kind;
        answer.faceNameJa = QStringLiteral("和文");
        answer.faceNameEn = QStringLiteral("Latin");
        answer.rightsHolderJa = QStringLiteral("権利者");
        answer.rightsHolderEn = QStringLiteral("Holder");
        answer.version = QStringLiteral("Version 2.50");
        wizard.m_answer = answer;
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        const auto& n = doc.m_strNames;
        EXPECT_EQ(n[kNameFamilyJa], c.ja[0]);
        EXPECT_EQ(n[kNameUniqueIdJa], c.ja[1]);
        EXPECT_EQ(n[kNameFullNameJa], c.ja[2]);
        EXPECT_EQ(n[kNameTrademarkJa], c.ja[3]);
        EXPECT_EQ(n[kNameCopyrightJa], c.ja[4]);
        EXPECT_EQ(n[kNamePostScript], c.ja[5]);
        for (int i : {kNameFamilyEn, kNameUniqueIdEn, kNameFullNameEn, kNameTrademarkEn})
            EXPECT_EQ(n[size_t(i)], QStringLiteral("Latin"));
        EXPECT_EQ(n[kNameCopyrightEn], QStringLiteral("Holder"));
        EXPECT_EQ(n[kNameSubfamily], QStringLiteral("Regular"));
        EXPECT_EQ(n[kNameVersion], QStringLiteral("Version 2.50"));
        EXPECT_TRUE(n[kNameTypoFamilyEn].isEmpty());
        EXPECT_EQ(doc.m_nFontKind, c.kind);
        EXPECT_EQ(uint32_t(doc.m_arrViewData[0].m_charData.m_nCode), c.first);
        EXPECT_NE(doc.m_arrViewData[0].m_charData.m_nGlyphIndex, kNoGlyph);
    }
    // The next wizard starts from the holders given last.
    wizard.m_answer.reset();
    CKanvelDoc doc;
    EXPECT_FALSE(doc.OnNewDocument());
    EXPECT_EQ(wizard.m_presets.back().rightsHolderJa, QStringLiteral("権利者"));
    EXPECT_EQ(wizard.m_presets.back().rightsHolderEn, QStringLiteral("Holder"));
}

TEST(NewFontDocument, ScriptsAndBatchCopiesNameTheirFontsThemselves)
{
    TemplatesOfTheBuild templates;
    FakeHost host;
    NewFontWizardHost wizard;
    // Both holders get a value, so the checks below can tell which of them a scripted font takes
    // over: the Japanese one appears, the English one stays empty.
    RememberNewFontRightsHolders(QStringLiteral("前回の権利者"), QStringLiteral("Last"));

    wizard.m_automation = KvNewFontSettings::ForAutomation(kFontKindJapanese, true);
    {
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        EXPECT_TRUE(wizard.m_presets.empty());
        EXPECT_EQ(doc.m_strNames[kNameFullNameJa], QStringLiteral("書体名未設定"));
        EXPECT_EQ(doc.m_strNames[kNameFullNameEn], QStringLiteral("KanvelFont"));
        EXPECT_EQ(doc.m_strNames[kNameCopyrightJa], QStringLiteral("前回の権利者"));
        EXPECT_TRUE(doc.m_strNames[kNameCopyrightEn].isEmpty());
        EXPECT_EQ(doc.m_strNames[kNameFamilyJa], QStringLiteral("書体名未設定"));
        EXPECT_EQ(doc.m_head.unitsPerEm, 1024);
        EXPECT_EQ(doc.m_hhea.ascender, 880);
        EXPECT_EQ(doc.m_bFixedWidth, 1);
    }
    // Cleared so that the second font is made as a batch copy and not from the script's settings.
    wizard.m_automation.reset();
    wizard.m_batch = true;
    {
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        EXPECT_EQ(doc.m_nFontKind, kFontKindSymbol);
        EXPECT_EQ(uint32_t(doc.m_arrViewData[0].m_charData.m_nCode), 0xF041u);
        // A batch copy asks for no names, so the same default fills the Japanese, English and
        // PostScript slots alike.
        for (int i : {kNameFamilyJa, kNameFamilyEn, kNameUniqueIdJa, kNameFullNameEn, kNamePostScript, kNameTrademarkJa})
            EXPECT_EQ(doc.m_strNames[size_t(i)], QStringLiteral("KanvelFont"));
        EXPECT_TRUE(doc.m_strNames[kNameCopyrightJa].isEmpty());
        EXPECT_TRUE(doc.m_strNames[kNameTypoFamilyJa].isEmpty());
        EXPECT_EQ(doc.m_strNames[kNameVersion], QStringLiteral("Version 1.00"));
    }
    // Leaves no holders behind for tests that run later in the same process.
    RememberNewFontRightsHolders(QString(), QString());
}

TEST(NewFontDocument, AMissingTemplateIsReportedAndNothingIsBuilt)
{
    // An existing but empty folder, so the lookup works and only the template file itself cannot
    // be found.
    SetProgramFolderForTemplates(testenv::MakeTempDir(QStringLiteral("notemplates")));
    FakeHost host;
    CKanvelDoc doc;
    EXPECT_FALSE(doc.CreateNewFont(KvNewFontSettings::WizardPreset()));
    // Reset before the ASSERT lines, since a failing ASSERT leaves the test at once and would skip
    // it.
    SetProgramFolderForTemplates(QString());
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_TRUE(host.m_messages[0].text.contains(QStringLiteral("Kanvel2P_4.bin")));
    EXPECT_FALSE(doc.m_fontFile.IsOpen());
}

TEST(NewFontDocument, MetricsFollowTheEm)
{
    TemplatesOfTheBuild templates;
    FakeHost host;
    CKanvelDoc base;
    ASSERT_TRUE(base.CreateNewFont(KvNewFontSettings::WizardPreset()));
    // At 1024 the default vertical metrics put glyph 0's square under the ascender.
    EXPECT_EQ(base.GetTopSideBearing(0), 402);
    EXPECT_EQ(base.GetAdvanceHeight(5), 1024);

    KvNewFontSettings settings = KvNewFontSettings::WizardPreset();
    // Choice 4 is 4096, four times the base font's em. The ascent of 3600 is deliberately not the
    // scaled default, 880 * 4 = 3520, so the checks can tell values taken from the settings from
    // values multiplied by four.
    settings.emChoice = 4;
    settings.ascent = 3600;
    settings.descent = 496;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.CreateNewFont(settings));
    EXPECT_EQ(doc.m_head.unitsPerEm, 4096);
    EXPECT_EQ(doc.m_hhea.ascender, 3600);
    // The settings hold the descent as a positive distance, while hhea stores it below the
    // baseline as a negative number.
    EXPECT_EQ(doc.m_hhea.descender, -496);
    EXPECT_EQ(doc.m_os2.sTypoAscender, 3600);
    EXPECT_EQ(doc.m_os2.usWinAscent, 3600);
    EXPECT_EQ(doc.m_head.xMin, base.m_head.xMin * 4);
    EXPECT_EQ(doc.m_head.yMax, base.m_head.yMax * 4);
    EXPECT_EQ(doc.m_hhea.advanceWidthMax, base.m_hhea.advanceWidthMax * 4);
    EXPECT_EQ(doc.GetAdvanceWidth(5), base.GetAdvanceWidth(5) * 4);
    EXPECT_EQ(doc.GetLeftSideBearing(0), 1608);   // the large square of a 4096 em
    // 402 * 4 = 1608, equal to the left bearing above: the top bearing scales with the em and is
    // not moved by the 80 units between 3600 and 3520.
    EXPECT_EQ(doc.GetTopSideBearing(0), 402 * 4);
    EXPECT_EQ(doc.m_post.underlineThickness, base.m_post.underlineThickness * 4);
    EXPECT_EQ(doc.m_nDefaultTop, 3600);
}

TEST(NewFontDocument, AverageWidthFollowsTheOs2Version)
{
    TemplatesOfTheBuild templates;
    FakeHost host;
    KvNewFontSettings western = KvNewFontSettings::WizardPreset();
    western.fontKind = kFontKindWestern;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.CreateNewFont(western));
    // Looks the glyph up anew on each call, so it follows the cmap and the widths the document has
    // at that moment.
    const auto width = [&](uint32_t c) { return doc.GetAdvanceWidth(doc.FindGlyphIndex(c, 0, kCodeTypeUnicode, false)); };
    // Give the letters and the space widths of their own.
    const int weights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56, 56, 17, 4, 49, 56, 71, 31, 10, 18, 3, 18, 2};
    int64_t sum = 0;
    for (uint32_t c = 'a'; c <= 'z'; ++c) {
        // Every letter gets a different width, so a weight applied to the wrong letter changes the
        // result. For example 'a' is 300 + 97 = 397 wide and adds 397 * 64 = 25408.
        doc.SetAdvanceWidth(doc.FindGlyphIndex(c, 0, kCodeTypeUnicode, false), uint16_t(300 + c));
        sum += int64_t(300 + c) * weights[c - 'a'];
    }
    // The 26 letter weights add up to 834, and with 166 for the space the total is 1000, which is
    // the divisor used below.
    sum += int64_t(width(0x20)) * 166;

    doc.m_os2.version = 1;
    EXPECT_EQ(doc.CalcAvgCharWidth(), uint16_t(sum / 1000));
    // Without 'q': the average of every advance, zero ones counted in a Western font.
    const auto average = [&](bool countZero) {
        // Recomputes the plain mean over all glyphs, rounded down. The width of 'z' is set to 0
        // before the first use, so that the results with and without zero advances come from
        // different sets of glyphs.
        int64_t total = 0, count = 0;
        for (uint16_t g = 0; g < doc.m_maxp.numGlyphs; ++g) {
            if (doc.GetAdvanceWidth(g) == 0 && !countZero)
                continue;
            total += doc.GetAdvanceWidth(g);
            ++count;
        }
        return uint16_t(total / count);
    };
    // Without 'q' (unmapped through a cmap built without it): the average of every
    // advance, zero ones counted in a Western font, skipped in a symbol font.
    doc.SetAdvanceWidth(doc.FindGlyphIndex('z', 0, kCodeTypeUnicode, false), 0);
    std::vector<CmapCodeGlyph> mapping;
    doc.m_cmap.format4.ForEachMapping([&](uint32_t code, uint16_t glyph) {
        // Entries that map to no glyph are left out as well, so the list holds real mappings only.
        if (code != 'q' && glyph != sfnt_cmap_Format4::kNoGlyph)
            mapping.push_back({code, glyph});
    });
    uint32_t counter = doc.m_maxp.numGlyphs;
    // Removing 'q' breaks the run of letters, so 'p' and 'r' fall into separate groups. The
    // encodings are taken from the document itself, so the new cmap has the same records as the
    // old one.
    CmapBuild built = BuildCmap(GroupConsecutiveCodes(mapping), {},
                                [&](uint16_t p, uint16_t e) { return doc.HasCmapEncoding(p, e); }, counter);
    ASSERT_EQ(built.status, CmapBuildStatus::Built);
    doc.m_cmap = built.cmap;
    // Confirms that the lookup for 'q' now fails; otherwise the weighted rule would still apply
    // and the next checks would test the wrong branch.
    ASSERT_EQ(doc.FindGlyphIndex('q', 0, kCodeTypeUnicode, false), kNoGlyph);
    EXPECT_EQ(doc.CalcAvgCharWidth(), average(true));
    doc.m_nFontKind = kFontKindSymbol;
    EXPECT_EQ(doc.CalcAvgCharWidth(), average(false));
    doc.m_nFontKind = kFontKindJapanese;
    // At this font's em of 1024 the expected width is 512, whatever the advances are.
    EXPECT_EQ(doc.CalcAvgCharWidth(), doc.m_head.unitsPerEm / 2);
    // From version 3 on: the average of the advances that are not zero.
    doc.m_os2.version = 4;
    // The kind is still Japanese here, so this also shows that from version 3 on the font kind no
    // longer decides the rule.
    EXPECT_EQ(doc.CalcAvgCharWidth(), average(false));
}

// ---------------------------------------------------------------------------
// Hinting and maxp

TEST(NewFontHinting, FontsWithOtherHintingTablesGetNoGlyphPrograms)
{
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"))) << "IPA Gothic missing";
    FakeHost host;
    FakeDocumentFrame frame;
    const QString dir = testenv::MakeTempDir(QStringLiteral("ownhints"));
    const QString path = dir + QStringLiteral("/ipag.ttf");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"), path));
    // The copy takes over the permissions of the system font, which may not be writable, and the
    // test saves over this same file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    // Checked before the edit, because it is the condition that makes the save leave out the glyph
    // program.
    EXPECT_FALSE(doc.HasDefaultHintingTables());
    const uint16_t g = doc.FindGlyphIndex(0x4E00, 0, kCodeTypeUnicode, false);
    EditStoreGlyph(doc, g, Frame(doc.m_head.unitsPerEm));
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_EQ(InstructionLength(ReadSaved(path), g), 0);
}

TEST(NewFontHinting, HintingOffWritesNoPrograms)
{
    TemplatesOfTheBuild templates;
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.CreateNewFont(KvNewFontSettings::WizardPreset()));
    ASSERT_TRUE(doc.HasDefaultHintingTables());
    const uint16_t g = doc.FindGlyphIndex(0x4E00, 0, kCodeTypeUnicode, false);
    EditStoreGlyph(doc, g, Frame(1024));
    const QString path = testenv::MakeTempDir(QStringLiteral("nohint")) + QStringLiteral("/font.ttf");
    doc.m_prefs.bAddHint = 0;
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_EQ(InstructionLength(ReadSaved(path), g), 0);
    // The glyph is marked as changed again so that the second save has a reason to write it anew,
    // this time with hinting on. Apart from that setting the two saves get the same outline, so
    // the different lengths come from the setting alone.
    EditStoreGlyph(doc, g, Frame(1024));
    doc.m_prefs.bAddHint = 1;
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_GT(InstructionLength(ReadSaved(path), g), 3);
}

TEST(NewFontHinting, MaxpCoversADeepGlyphProgram)
{
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize missing";
    TemplatesOfTheBuild templates;
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.CreateNewFont(KvNewFontSettings::WizardPreset()));
    // Kept so that the check after the save can show that the new font's own limit was below what
    // the program needs; without that, the test would prove nothing about raising it.
    const uint16_t before = doc.m_maxp.maxStackElements;
    // 400 thin bars, each its own x stem: 1600 values pushed before the first CALL.
    std::vector<CGlyphPoint> bars;
    // Bar k runs from x = 2k to 2k + 1, so the last one ends at 799 and no two bars share an edge.
    // Four values for each of the 400 bars make the 1600.
    for (int k = 0; k < 400; ++k)
        AddContour(bars, {{k * 2, 0}, {k * 2, 300}, {k * 2 + 1, 300}, {k * 2 + 1, 0}}, 1024);
    const uint16_t g = doc.FindGlyphIndex(0x4E00, 0, kCodeTypeUnicode, false);
    EditStoreGlyph(doc, g, bars);
    const QString path = testenv::MakeTempDir(QStringLiteral("deep")) + QStringLiteral("/font.ttf");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    ASSERT_LT(before, 1600);
    const QJsonObject tools = FontToolsCheck(path, {}, {}, {g});
    EXPECT_GE(tools[QStringLiteral("maxStackElements")].toInt(), 1600);
    EXPECT_GE(tools[QStringLiteral("maxSizeOfInstructions")].toInt(),
              tools[QStringLiteral("glyphs")].toObject()[QString::number(g)].toObject()[QStringLiteral("instructions")].toInt());
    // FreeType sizes its stack from maxp, so a limit set too low would also show up here as an
    // interpreter error.
    const FreeTypeRun run = RunGlyphPrograms(ReadSaved(path), {g});
    for (const std::string& e : run.errors)
        ADD_FAILURE() << e;
    EXPECT_EQ(fontwrite::RunOts(path).exitCode, 0);
}

// ---------------------------------------------------------------------------
// The cmap rebuilt on save

TEST(NewFontCmap, SupplementaryCodesGetFormat12AndOs2Bit57)
{
    KV_REQUIRE(fontwrite::CheckersInstalled() && HbShapeInstalled()) << "checkers missing";
    TemplatesOfTheBuild templates;
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.CreateNewFont(KvNewFontSettings::WizardPreset()));
    // Map U+20B9F to glyph 1 (the template's unmapped glyph) through a format-12
    // subtable under a (3,10) record, and draw it.
    doc.m_cmap.encodingRecords.push_back({3, 10, 0xFFFF0});
    doc.m_cmap.format12Record = int(doc.m_cmap.encodingRecords.size()) - 1;
    doc.m_cmap.hasFormat12 = true;
    // A group is first code, last code and first glyph, so this one maps a single character.
    // numGroups is a separate field and has to be kept equal to the size of the list.
    doc.m_cmap.format12.groups = {{0x20B9F, 0x20B9F, 1}};
    doc.m_cmap.format12.numGroups = 1;
    EditStoreGlyph(doc, 1, Cross(1024));
    const QString path = testenv::MakeTempDir(QStringLiteral("supp")) + QStringLiteral("/font.ttf");
    ASSERT_TRUE(doc.OnSaveDocument(path)) << host.Texts().join(u'\n').toStdString();
    EXPECT_EQ(fontwrite::RunOts(path).exitCode, 0);
    // U+3042 is checked along with the new character to show that the ordinary mapping survives
    // beside format 12.
    const QJsonObject tools = FontToolsCheck(path, {QStringLiteral("20B9F"), QStringLiteral("3042")}, {}, {1});
    EXPECT_EQ(tools[QStringLiteral("cmap")].toObject()[QStringLiteral("20B9F")].toInt(), 1);
    EXPECT_EQ(tools[QStringLiteral("cmap")].toObject()[QStringLiteral("3042")].toInt(),
              doc.FindGlyphIndex(0x3042, 0, kCodeTypeUnicode, false));
    // The second range field starts at bit 32, so bit 57 is its bit 57 - 32 = 25.
    EXPECT_NE(tools[QStringLiteral("unicodeRange2")].toInteger() & (1 << 25), 0);
    EXPECT_EQ(Shape(path, {0x20B9F, 0x3042}, false),
              (std::vector<int>{1, int(doc.FindGlyphIndex(0x3042, 0, kCodeTypeUnicode, false))}));
}

// The bytes of one table of a font file.
std::vector<uint8_t> TableOf(const QByteArray& font, const char (&tag)[5])
{
    const BinaryReader file(std::span(reinterpret_cast<const uint8_t*>(font.constData()), size_t(font.size())));
    const sfnt_OffsetTable offsetTable = sfnt_OffsetTable::Parse(file, 0);
    // The records follow directly after the offset table. Each Parse in the loop moves this reader
    // on by one record, so the loop needs no offsets of its own.
    BinaryReader directory = file.slice(sfnt_OffsetTable::kSize, offsetTable.numTables * sfnt_TableRecord::kSize);
    for (uint16_t i = 0; i < offsetTable.numTables; ++i) {
        const sfnt_TableRecord r = sfnt_TableRecord::Parse(directory);
        if (r.TagValue() == MakeTag(tag[0], tag[1], tag[2], tag[3])) {
            const std::span<const uint8_t> bytes = TableBytes(file, r).data();
            // Returned as a copy because the span points into the font's bytes, which in the
            // callers below are a temporary.
            return {bytes.begin(), bytes.end()};
        }
    }
    // An absent table gives an empty result; the caller tests for that first, so that two absent
    // tables do not compare as equal.
    return {};
}

TEST(NewFontCmap, TheRebuiltCmapIsTheTemplatesOwn)
{
    TemplatesOfTheBuild templates;
    FakeHost host;
    for (const bool ivs : {false, true}) {
        for (const int32_t kind : {kFontKindJapanese, kFontKindWestern, kFontKindSymbol}) {
            // Variation sequences are tried with the Japanese kind only, which leaves four
            // combinations.
            if (ivs && kind != kFontKindJapanese)
                continue;
            SCOPED_TRACE(kind * 10 + ivs);
            KvNewFontSettings settings = KvNewFontSettings::WizardPreset();
            settings.fontKind = kind;
            settings.variationSequences = ivs;
            CKanvelDoc doc;
            ASSERT_TRUE(doc.CreateNewFont(settings));
            QString templatePath;
            // The width, sequence and em arguments have to describe the same font as the settings
            // above: the preset is proportional with an em of 1024.
            GetTemplateFontPath(kind, false, ivs, templatePath, false, 1024);
            const QString path = testenv::MakeTempDir(QStringLiteral("samecmap")) + QStringLiteral("/font.ttf");
            ASSERT_TRUE(doc.OnSaveDocument(path)) << host.Texts().join(u'\n').toStdString();
            const std::vector<uint8_t> saved = TableOf(ReadSaved(path), "cmap");
            ASSERT_FALSE(saved.empty());
            // Compared byte for byte, so a different order of subtables, another way of splitting
            // segments or changed padding inside the table would fail too.
            EXPECT_EQ(saved, TableOf(ReadSaved(templatePath), "cmap"));
        }
    }
}

TEST(NewFontCmap, KeptCodesAreNumberedFromGlyph2WithTheSourcesRecords)
{
    TemplatesOfTheBuild templates;
    FakeHost host;
    CKanvelDoc source;   // a Japanese font: (3,1) alone
    ASSERT_TRUE(source.CreateNewFont(KvNewFontSettings::WizardPreset()));
    CKanvelDoc target;
    // Numbered in this order from glyph 2: 0x20 gets 2, 0x41 gets 3, 0x42 gets 4 and 0x3042 gets
    // 5.
    const std::vector<uint32_t> kept = {0x20, 0x41, 0x42, 0x3042};
    ASSERT_TRUE(target.BuildCmapData(source, kept, {}));
    ASSERT_EQ(target.m_cmap.encodingRecords.size(), 1u);
    EXPECT_EQ(target.m_cmap.encodingRecords[0].platformID, 3);
    EXPECT_EQ(target.m_cmap.encodingRecords[0].encodingID, 1);
    // The subtable starts right after the 4-byte cmap header and the single 8-byte encoding
    // record.
    EXPECT_EQ(target.m_cmap.encodingRecords[0].offset, 12u);
    // The segments are 0x20, 0x41 to 0x42, 0x3042 and the closing one at 0xFFFF that format 4
    // requires.
    EXPECT_EQ(target.m_cmap.format4.SegCount(), 4u);
    EXPECT_EQ(target.m_cmap.format4.idRangeOffsetAndGlyphIdArray.size(), 4u);   // no glyphIdArray
    for (size_t k = 0; k < kept.size(); ++k)
        EXPECT_EQ(target.m_cmap.format4.Lookup(kept[k]), k + 2);
    // The counter holds the last glyph id given out, not the number of glyphs.
    EXPECT_EQ(target.m_nGlyphCounter, 5u);

    const std::vector<uint32_t> one = {0x41};
    // Building again into the same target starts the numbering afresh at 2 instead of continuing
    // after 5.
    ASSERT_TRUE(target.BuildCmapData(source, one, {}));
    EXPECT_EQ(target.m_nGlyphCounter, 2u);
    EXPECT_EQ(target.m_cmap.format4.Lookup(0x41), 2);

    // Variation sequences: a source with a (0,5) record gets format 14, the glyph-less
    // sequence numbered after the kept codes.
    KvNewFontSettings ivsSettings = KvNewFontSettings::WizardPreset();
    ivsSettings.variationSequences = true;
    CKanvelDoc ivsSource;
    ASSERT_TRUE(ivsSource.CreateNewFont(ivsSettings));
    std::vector<CMakeCmapIVS> records(1);
    records[0].baseCode = 0x845B;
    records[0].defaultSelector = 0xE0100;
    // The first selector is the default one, so it is stored as a default sequence and uses no new
    // glyph. The second has no glyph yet (0) and is given the next free number: after 2 for 0x41
    // and 3 for 0x845B that is 4.
    records[0].selectors = {{0xE0100, 0}, {0xE0101, 0}};
    const std::vector<uint32_t> withBase = {0x41, 0x845B};
    ASSERT_TRUE(target.BuildCmapData(ivsSource, withBase, records));
    ASSERT_TRUE(target.m_cmap.hasFormat14);
    const auto& f14 = target.m_cmap.format14;
    ASSERT_EQ(f14.records.size(), 2u);
    EXPECT_EQ(f14.records[0].defaultUVS.size(), 1u);
    ASSERT_EQ(f14.records[1].nonDefaultUVS.size(), 1u);
    EXPECT_EQ(f14.records[1].nonDefaultUVS[0].glyphID, 4);
    EXPECT_EQ(target.m_nGlyphCounter, 4u);

    // A run across U+FFFF: refused with the message, the cmap as it was.
    const sfnt_cmap before = target.m_cmap;
    const std::vector<uint32_t> crossing = {0xFFFE, 0xFFFF, 0x10000};
    EXPECT_FALSE(target.BuildCmapData(source, crossing, {}));
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text, CmapBuildErrorMessage(CmapBuildStatus::GroupCrossesBmp));
    EXPECT_EQ(target.m_cmap.format4.startCode, before.format4.startCode);
    // Still 4 from the build before, so a refused build does not disturb the numbering either.
    EXPECT_EQ(target.m_nGlyphCounter, 4u);
}

TEST(NewFontCmap, AFailedBuildStopsTheSaveAndWritesNothing)
{
    TemplatesOfTheBuild templates;
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.CreateNewFont(KvNewFontSettings::WizardPreset()));
    // A run of consecutive glyphs across U+FFFF cannot be split between formats 4 and 12.
    doc.m_cmap.encodingRecords.push_back({3, 10, 0xFFFF0});
    doc.m_cmap.format12Record = int(doc.m_cmap.encodingRecords.size()) - 1;
    doc.m_cmap.hasFormat12 = true;
    // Six codes, 0xFFFD to 0x10002, mapped to glyphs 1 to 6: the first three lie below the limit
    // and the last three above it.
    doc.m_cmap.format12.groups = {{0xFFFD, 0x10002, 1}};
    doc.m_cmap.format12.numGroups = 1;
    EditStoreGlyph(doc, 1, Cross(1024));
    const QString dir = testenv::MakeTempDir(QStringLiteral("failed"));
    const QString path = dir + QStringLiteral("/font.ttf");
    EXPECT_FALSE(doc.OnSaveDocument(path));
    EXPECT_FALSE(QFile::exists(path));
    // Hidden files are listed too, so that a temporary file left behind by the stopped save would
    // be noticed, not just the target.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text, CmapBuildErrorMessage(CmapBuildStatus::GroupCrossesBmp));
    // The document stays marked as changed, so the edit still counts as unsaved after the failure.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.m_bSaveFailed);
}

} // namespace
