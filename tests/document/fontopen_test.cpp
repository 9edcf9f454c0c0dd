// Opening a font as File > Open does: the refusals with their messages, the
// progress, the choice of a collection member (dialog and automation), the
// questions asked of the main frame before the file is read, the first character
// and the state a successful open leaves.

#include "fakedocumentframe.h"
#include "fakehost.h"
#include "glyphfontbuilder.h"
#include "testenv.h"
#include "testfiles.h"

#include "document/kanveldoc.h"
#include "platform/fileerrors.h"
#include "fontfile/fontmessages.h"
#include "platform/settingsstore.h"
#include "platform/stringtable.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using glyphfont::Bytes;
using glyphfont::SimpleGlyph;
using testfont::Tag;

using glyphfont::on;

QString WriteFont(const Bytes& font, const QString& name = QStringLiteral("font.ttf"))
{
    return testfiles::WriteTempFile(testfont::ToQByteArray(font), name);
}

// 'A' is a triangle; the font opens at 'A'.
Bytes LatinFont()
{
    return glyphfont::GlyphFont({{}, SimpleGlyph({{{0, 0, on}, {90, 0, on}, {0, 90, on}}})});
}

// Only the private-use codes U+E000.. (empty glyphs).
Bytes PrivateUseFont()
{
    auto tables = testfont::MinimalFont(0x101);
    testfont::SetTable(tables, Tag("cmap"), testfont::Cmap({{3, 1, testfont::CmapFormat4(0xE000, 0x100)}}));
    return testfont::BuildSfnt(tables);
}

// A name table of Windows records (UTF-16BE strings).
struct NameEntry {
    uint16_t languageID;
    uint16_t nameID;
    QString text;
};
Bytes NameTable(const std::vector<NameEntry>& entries)
{
    Bytes records, strings;
    for (const NameEntry& e : entries) {
        QByteArray utf16;
        for (const QChar c : e.text) {
            utf16.append(char(c.unicode() >> 8));
            utf16.append(char(c.unicode() & 0xFF));
        }
        for (uint16_t v : {uint16_t(3), uint16_t(1), e.languageID, e.nameID, uint16_t(utf16.size()),
                           uint16_t(strings.size())})
            glyphfont::Put16(records, v);
        strings.insert(strings.end(), utf16.begin(), utf16.end());
    }
    Bytes b;
    glyphfont::Put16(b, 0);
    glyphfont::Put16(b, uint16_t(entries.size()));
    glyphfont::Put16(b, uint16_t(6 + records.size()));
    b.insert(b.end(), records.begin(), records.end());
    b.insert(b.end(), strings.begin(), strings.end());
    return b;
}

std::vector<testfont::Table> LatinFontNamed(const std::vector<NameEntry>& names)
{
    auto tables = glyphfont::GlyphFontTables({{}, SimpleGlyph({{{0, 0, on}, {90, 0, on}, {0, 90, on}}})});
    if (!names.empty())
        testfont::SetTable(tables, Tag("name"), NameTable(names));
    return tables;
}

TEST(FontOpen, BrokenAndForeignFilesAreRefusedWithTheirMessages)
{
    auto without = [](uint32_t tag) {
        auto t = testfont::MinimalFont();
        testfont::RemoveTable(t, tag);
        return t;
    };
    auto cffInsteadOfGlyf = without(Tag("glyf"));
    testfont::SetTable(cffInsteadOfGlyf, Tag("CFF "), Bytes(8, 1));
    Bytes outside = testfont::BuildSfnt(testfont::MinimalFont());
    testfont::PutU32(outside, testfont::DirectoryRecordAt(1) + 12, 0x7FFFFFF0);   // glyf's length
    // A Macintosh cmap that maps only U+3042: no Windows record, no Latin or symbol
    // code, so the font's kind cannot be told.
    auto undecided = testfont::MinimalFont();
    testfont::SetTable(undecided, Tag("cmap"), testfont::Cmap({{1, 0, testfont::CmapFormat4(0x3042, 1)}}));
    // maxp cut after numGlyphs: its limits run past the table's end.
    auto shortMaxp = testfont::MinimalFont();
    for (testfont::Table& t : shortMaxp) {
        if (t.tag == Tag("maxp"))
            t.bytes.resize(20);
    }
    // Only U+0000 has a glyph: the first character would be code 0.
    auto onlyNull = testfont::MinimalFont();
    testfont::SetTable(onlyNull, Tag("cmap"), testfont::Cmap({{3, 1, testfont::CmapFormat4(0x0000, 1)}}));

    struct Case {
        const char* what;
        QByteArray bytes;
        bool eudcMode;
        QString message;
    };
    const Case cases[] = {
        {"not a font", QByteArray("plain text, not a font"), false, fontmsg::NotTrueType()},
        {"an empty file", QByteArray(), false, fontmsg::NotTrueType()},
        {"gaiji mode, PostScript-flavoured", QByteArray("OTTO\0\0\0\0", 8), true, fontmsg::GaijiIsPostScript()},
        {"gaiji mode, not a font", QByteArray("plain text"), true, fontmsg::GaijiNotTrueType()},
        {"no glyf, CFF", testfont::ToQByteArray(testfont::BuildSfnt(cffInsteadOfGlyf)), false,
         fontmsg::PostScriptOpenType()},
        {"no glyf", testfont::ToQByteArray(testfont::BuildSfnt(without(Tag("glyf")))), false, fontmsg::NotTrueType()},
        {"a table outside the file", testfont::ToQByteArray(outside), false, fontmsg::FileMayBeBroken()},
        {"no hmtx", testfont::ToQByteArray(testfont::BuildSfnt(without(Tag("hmtx")))), false, fontmsg::NotValidFontFile()},
        {"a table shorter than its fields", testfont::ToQByteArray(testfont::BuildSfnt(shortMaxp)), false,
         fontmsg::ReadError()},
        {"font kind undecided", testfont::ToQByteArray(testfont::BuildSfnt(undecided)), false,
         fontmsg::UnsupportedFormat()},
        {"no first character", testfont::ToQByteArray(testfont::BuildSfnt(onlyNull)), false,
         fontmsg::UnsupportedFormat()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        FakeDocumentFrame frame;
        frame.m_eudcMode = c.eudcMode;
        CKanvelDoc doc;
        const QString path = testfiles::WriteTempFile(c.bytes);
        EXPECT_FALSE(doc.OnOpenDocument(path));
        EXPECT_EQ(host.Texts(), QStringList{c.message});
        EXPECT_EQ(doc.m_bLoadFailed, 1);
        EXPECT_EQ(host.m_progressEnds, host.m_progressTexts.size());   // a progress begun has ended
        EXPECT_TRUE(frame.m_sharedPath.isEmpty());
        EXPECT_TRUE(doc.GetPathName().isEmpty());
        EXPECT_FALSE(doc.m_fontFile.IsOpen());
    }
}

TEST(FontOpen, AFileThatCannotBeReadIsReported)
{
    FakeHost host;
    CKanvelDoc doc;
    const QString path = testenv::MakeTempDir() + QStringLiteral("/missing.ttf");
    EXPECT_FALSE(doc.OnOpenDocument(path));
    EXPECT_EQ(host.Texts(), QStringList{KvFormatString(61697, QStringLiteral("missing.ttf"),
                                                       FileErrorCauseText(FileException::fileNotFound))});
}

TEST(FontOpen, AnOpenedFontShowsItsFirstCharacterInViewStateZero)
{
    FakeHost host;
    FakeDocumentFrame frame;
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), 1));
    CKanvelDoc doc;
    const QString path = WriteFont(LatinFont());
    ASSERT_TRUE(doc.OnOpenDocument(path)) << host.Texts().join(u'|').toStdString();
    EXPECT_TRUE(host.m_messages.empty());

    const CViewData& view = doc.m_arrViewData.at(0);
    EXPECT_EQ(view.m_charData.m_nCode, 'A');
    EXPECT_EQ(view.m_charData.m_nCodeType, kCodeTypeUnicode);
    EXPECT_EQ(view.m_charData.m_nVariationSelector, 0);
    EXPECT_EQ(view.m_charData.m_bVertical, 0);
    EXPECT_EQ(view.m_charData.m_nGlyphIndex, 1);
    EXPECT_EQ(view.m_charData.m_nAdvanceWidth, 1000);
    std::vector<CGlyphPoint> decoded;
    doc.ReadGlyphOfIndex(decoded, 1, doc.m_fontFile.Reader());
    EXPECT_EQ(view.m_charData.m_arrPoints, decoded);
    ASSERT_EQ(view.m_arrUndo.size(), 1u);
    EXPECT_EQ(view.m_nUndoPos, 0);
    EXPECT_EQ(view.m_arrUndo[0].m_arrPoints, decoded);

    // One unloaded store record per glyph; view 0 owns the first glyph.
    ASSERT_EQ(doc.m_arrCharTbl.size(), 2u);
    EXPECT_EQ(doc.m_arrCharTbl[1].m_bLoaded, 0);
    EXPECT_EQ(doc.m_arrCharTbl[1].m_nOwnerView, 0);
    EXPECT_EQ(doc.m_nPointLimitXMax, 4000);   // the data range of em 1000

    // Progress from 5 % to 100 % through every table step, ended once.
    EXPECT_EQ(host.m_progressTexts, QStringList{QStringLiteral("読み込み中...")});
    EXPECT_EQ(host.m_progressPositions,
              (std::vector<int>{5, 10, 15, 20, 30, 40, 45, 50, 55, 60, 70, 75, 80, 85, 90, 100}));
    EXPECT_EQ(host.m_progressEnds, 1);

    // What the main frame is told.
    EXPECT_EQ(frame.m_currentDoc, &doc);
    EXPECT_EQ(frame.m_sharedPath, path);
    EXPECT_EQ(frame.m_title, QStringLiteral(" [") + QFileInfo(path).absoluteFilePath() + QStringLiteral("] - Kanvel"));
    EXPECT_EQ(frame.m_commands, std::vector<int>{32892});
    ASSERT_EQ(frame.m_messages.size(), 1u);
    EXPECT_EQ(frame.m_messages[0].first, 0x467u);
    EXPECT_EQ(frame.m_charTableChars, (std::vector<std::pair<uint32_t, int32_t>>{{'A', kCodeTypeUnicode}}));
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(doc.m_nFileSize, QFileInfo(path).size());
    EXPECT_TRUE(doc.m_fontFile.IsOpen());
}

TEST(FontOpen, TheFirstCharacterFollowsTheSearchOrder)
{
    auto withCmap = [](uint16_t platform, uint16_t encoding, uint16_t first, uint16_t count) {
        auto tables = testfont::MinimalFont(uint16_t(count + 1));
        testfont::SetTable(tables, Tag("cmap"), testfont::Cmap({{platform, encoding, testfont::CmapFormat4(first, count)}}));
        return testfont::BuildSfnt(tables);
    };
    struct Case {
        const char* what;
        Bytes font;
        uint32_t firstChar;
    };
    const Case cases[] = {
        {"private use only, outside gaiji mode", PrivateUseFont(), 0xE000},
        {"symbol font with U+F041", withCmap(3, 0, 0xF021, 0xDF), 0xF041},
        {"symbol font without U+F041", withCmap(3, 0, 0xF021, 0x10), 0xF021},
        {"Latin letters from U+0041", withCmap(3, 1, 0x0030, 0x30), 0x0041},
        {"punctuation only", withCmap(3, 1, 0x0021, 0x05), 0x0021},
        {"CJK ideographs", withCmap(3, 1, 0x4E10, 0x20), 0x4E10},
        {"nothing searched: the font's first code", withCmap(3, 1, 0x0400, 0x20), 0x0400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(WriteFont(c.font))) << host.Texts().join(u'|').toStdString();
        EXPECT_EQ(uint32_t(doc.m_arrViewData[0].m_charData.m_nCode), c.firstChar);
    }
}

TEST(FontOpen, TheFrameIsAskedBeforeTheFileIsRead)
{
    const QString path = WriteFont(LatinFont());
    {
        SCOPED_TRACE("another instance has the file");
        FakeHost host;
        FakeDocumentFrame frame;
        frame.m_otherInstanceHasFile = true;
        CKanvelDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path));
        EXPECT_EQ(frame.m_calls, QStringList{QStringLiteral("BringToFront ") + path});
        EXPECT_EQ(doc.m_bIsFont, 0);   // not read
        EXPECT_EQ(frame.m_currentDoc, nullptr);
    }
    {
        SCOPED_TRACE("a collection is never handed to another instance");
        FakeHost host;
        FakeDocumentFrame frame;
        frame.m_otherInstanceHasFile = true;
        CKanvelDoc doc;
        EXPECT_TRUE(doc.OnOpenDocument(WriteFont(LatinFont(), QStringLiteral("font.TTC"))));
        EXPECT_TRUE(frame.m_calls.isEmpty());
    }
    {
        SCOPED_TRACE("this instance holds a font already");
        FakeHost host;
        FakeDocumentFrame frame;
        frame.m_holdsDocument = true;
        CKanvelDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path));
        EXPECT_EQ(frame.m_calls.last(), QStringLiteral("StartInstance ") + path);
        EXPECT_EQ(frame.m_currentDoc, nullptr);
        EXPECT_EQ(doc.m_bIsFont, 0);
    }
    {
        SCOPED_TRACE("an installed font");
        FakeHost host;
        FakeDocumentFrame frame;
        frame.m_installed = {{QStringLiteral("Other"), QStringLiteral("/nowhere/other.ttf"), QStringLiteral("other.ttf")},
                             {QStringLiteral("Fixture Face"), path, QStringLiteral("font.ttf")}};
        CKanvelDoc doc;
        EXPECT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(doc.m_bInstalledFont, 1);
        EXPECT_EQ(doc.m_strInstalledFaceName, QStringLiteral("Fixture Face"));
        EXPECT_EQ(doc.m_bProtectedLocation, 0);   // a temporary folder
    }
}

TEST(FontOpen, GaijiFontsOpenInGaijiMode)
{
    const QString path = WriteFont(PrivateUseFont());
    struct Case {
        const char* what;
        std::vector<KvEudcLink> links;
        QString chooserFace;
        QString fileName;   // empty: path
        QString displayName;
        QString faceName;
    };
    const Case cases[] = {
        {"linked to one typeface", {{QStringLiteral("Fixture Gothic"), path}}, {}, {}, QStringLiteral("Fixture Gothic"),
         QStringLiteral("Fixture Gothic")},
        {"linked to every typeface", {{QStringLiteral("SystemDefaultEUDCFont"), path}}, QStringLiteral("Chosen Face"), {},
         QStringLiteral("Windows標準"), QStringLiteral("Chosen Face")},
        {"linked to every typeface, nothing chosen", {{QStringLiteral("SystemDefaultEUDCFont"), path}}, {}, {},
         QStringLiteral("Windows標準"), QStringLiteral("ＭＳ Ｐゴシック")},
        {"a .tte file", {}, {}, QStringLiteral("gaiji.TTE"), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        FakeDocumentFrame frame;
        frame.m_links = c.links;
        frame.m_eudcChooserFace = c.chooserFace;
        RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), 1);
        CKanvelDoc doc;
        const QString file = c.fileName.isEmpty() ? path : WriteFont(PrivateUseFont(), c.fileName);
        ASSERT_TRUE(doc.OnOpenDocument(file)) << host.Texts().join(u'|').toStdString();
        EXPECT_TRUE(frame.m_eudcMode);
        EXPECT_EQ(frame.m_linkedDisplayName, c.displayName);
        EXPECT_EQ(frame.m_linkedFaceName, c.faceName);
        EXPECT_EQ(doc.m_prefs.nFntSlctDlgCodeKind, kCodeTypeUnicode);
        EXPECT_EQ(doc.m_arrViewData[0].m_charData.m_nCode, 0xE000);
        EXPECT_TRUE(frame.m_commands.empty());   // no character table in gaiji mode
        EXPECT_TRUE(frame.m_title.startsWith(QStringLiteral("外字(") + c.displayName + QStringLiteral(") [")));
    }
    {
        SCOPED_TRACE("a gaiji font just created");
        FakeHost host;
        FakeDocumentFrame frame;
        frame.m_eudcMode = true;
        frame.m_newGaijiFont = true;
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(host.m_progressTexts, QStringList{QStringLiteral("初期化中...")});
    }
}

TEST(FontOpen, CompositeFirstGlyphWithInstructionsIsNoticedOnce)
{
    const Bytes font = glyphfont::GlyphFont({{}, glyphfont::CompositeGlyph({{2}}, 0, Bytes{0xB0, 0x00}),
                                             SimpleGlyph({{{0, 0, on}, {90, 0, on}, {0, 90, on}}})});
    const QString path = WriteFont(font);
    for (const bool automation : {false, true}) {
        SCOPED_TRACE(automation);
        FakeHost host;
        FakeDocumentFrame frame;
        host.m_tickDontShowAgain = true;
        CKanvelDoc doc;
        doc.m_bOpenedByAutomation = automation;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(doc.m_bCompositeWithInstructions, 1);
        EXPECT_EQ(doc.m_arrViewData[0].m_charData.m_arrPoints.size(), 3u);
        if (automation) {
            EXPECT_TRUE(host.m_notices.isEmpty());
        } else {
            EXPECT_EQ(host.m_notices,
                      QStringList{QStringLiteral("Kanvel|この文字はフォント内に描画命令を持っているため、正常に表示できません。\n"
                                                 "（このフォーマットには対応していません。）")});
            EXPECT_EQ(doc.m_bHideCompositeNotice, 1);
        }
    }
}

// A collection of three members named "Member 0".."Member 2" (Japanese records).
Bytes ThreeMembers()
{
    std::vector<std::vector<testfont::Table>> fonts;
    for (int i = 0; i < 3; ++i)
        fonts.push_back(LatinFontNamed({{1041, 4, QStringLiteral("Member %1").arg(i)}}));
    return testfont::BuildCollection(fonts);
}

TEST(FontOpen, TheCollectionMemberIsChosenInTheDialog)
{
    const QString path = WriteFont(ThreeMembers(), QStringLiteral("three.ttc"));
    struct Case {
        const char* what;
        int answer;
        bool opens;
        int chosen;
    };
    for (const Case& c : {Case{"second member", 1, true, 1}, Case{"cancelled", -1, false, 0},
                          Case{"an index past the members", 7, true, 0}}) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        host.m_memberAnswers.push_back(c.answer);
        CKanvelDoc doc;
        EXPECT_EQ(doc.OnOpenDocument(path), c.opens);
        ASSERT_EQ(host.m_memberLists.size(), 1u);
        EXPECT_EQ(host.m_memberLists[0], (QStringList{QStringLiteral("Member 0"), QStringLiteral("Member 1"),
                                                      QStringLiteral("Member 2")}));
        EXPECT_TRUE(host.m_messages.empty());   // a cancelled choice says nothing
        if (c.opens) {
            EXPECT_EQ(doc.m_nChosenFont, c.chosen);
        }
    }
}

TEST(FontOpen, AScriptNamesTheCollectionMember)
{
    const QString path = WriteFont(ThreeMembers(), QStringLiteral("three.ttc"));
    struct Case {
        const char* what;
        QVariant member;
        bool opens;
        int chosen;
    };
    const Case cases[] = {
        {"a full name", QStringLiteral("Member 2"), true, 2},
        {"a name no member has", QStringLiteral("Member 9"), false, 0},
        {"an index", QVariant(int(1)), true, 1},
        {"a 16-bit index", QVariant::fromValue<short>(2), true, 2},
        {"an index past the three members", QVariant(int(7)), true, 0},
        {"a number of another type", QVariant(1.0), false, 0},
        {"nothing", QVariant(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        FakeDocumentFrame frame;
        frame.m_automationMember = c.member;
        CKanvelDoc doc;
        doc.m_bOpenedByAutomation = 1;
        EXPECT_EQ(doc.OnOpenDocument(path), c.opens);
        EXPECT_TRUE(host.m_memberLists.empty());   // no dialog for a script
        EXPECT_TRUE(host.m_messages.empty());
        if (c.opens) {
            EXPECT_EQ(doc.m_nChosenFont, c.chosen);
        }
    }
}

TEST(FontOpen, MemberNamesAreBoundedAndDamagedMembersEndTheSearch)
{
    const QString longName = QStringLiteral("a") + QString(2000, QChar(0x3042));
    // The Shift-JIS name buffer holds 511 bytes: "a" and 255 two-byte characters.
    const QString shown = QStringLiteral("a") + QString(255, QChar(0x3042));
    auto broken = LatinFontNamed({{1041, 4, QStringLiteral("Broken")}});
    const Bytes collection = testfont::BuildCollection({
        LatinFontNamed({{1041, 4, longName}}),
        LatinFontNamed({{0x0409, 4, QStringLiteral("English Only")}, {0x0409, 1, QStringLiteral("Family")}}),
        LatinFontNamed({}),   // no name table
        broken,
        LatinFontNamed({{1041, 4, QStringLiteral("After")}}),
    });
    Bytes damaged = collection;
    // Member 3's glyf: far past the end of the file.
    const uint32_t member3 = testfont::GetU32(collection, 12 + 4 * 3);
    testfont::PutU32(damaged, member3 + testfont::DirectoryRecordAt(testfont::RecordIndex(broken, Tag("glyf"))) + 8,
                     0x7FFFFFF0);

    FakeHost host;
    CKanvelDoc doc;
    const KvFontFileImage* image = &doc.m_fontFile;
    (void)image;
    const QByteArray bytes = testfont::ToQByteArray(damaged);
    const BinaryReader file(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                     size_t(bytes.size())));
    EXPECT_EQ(doc.ReadTTCMemberNames(file), (QStringList{shown, QStringLiteral("English Only"), QStringLiteral("????"),
                                                         QStringLiteral("????"), QStringLiteral("After")}));
    EXPECT_EQ(doc.FindTTCMemberByName(shown, file), 0);
    EXPECT_EQ(doc.FindTTCMemberByName(longName, file), -1);
    EXPECT_EQ(doc.FindTTCMemberByName(QStringLiteral("English Only"), file), 1);
    EXPECT_EQ(doc.FindTTCMemberByName(QStringLiteral("????"), file), 2);
    // The search stops at the member whose tables leave the file.
    EXPECT_EQ(doc.FindTTCMemberByName(QStringLiteral("After"), file), -1);
}

} // namespace
