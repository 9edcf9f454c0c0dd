// Font information: which fields may be edited, the checks of the name page and the
// name table dialog, and applying names and metrics to a real font that is then
// saved and read back with fontTools, ots-sanitize and fc-query.

#include "document/fontinfo.h"
#include "platform/stringtable.h"

#include "fakedocumentframe.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "namestrings.h"
#include "require.h"
#include "testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The Western example: its Japanese name fields are expected to be disabled, where those of IPAex
// Gothic are only read-only.
const QString kFreeSerif = QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSerif.ttf");

using namestrings::SoundNames;

TEST(NameTableRules, EachRuleNamesItsFieldAndMessage)
{
    // One kanji takes two bytes in Shift-JIS, so 16 of them are just over the limit of 30 bytes
    // for family and full names.
    const QString tooLong16Kanji = QString(16, QChar(0x6F22));   // 32 bytes
    const QString ascii = QStringLiteral("にはASCII文字列を入力してください。\n半角カタカナやひらがな、漢字は使用できません。");
    const QString allOrNone = QStringLiteral(
        "拡張ファミリーネームと拡張サブファミリーネームは、全て設定するか全て削除（空にする）かのどちらかにしてください。");
    struct Case {
        const char* what;
        // The one name that is replaced in an otherwise sound set.
        int index;
        QString text;
        // 0 is a Japanese font, 1 a Western one, whose Japanese column is not checked.
        int fontKind;
        int field;        // 0: passes
        QString message;
        bool extendedSet = false;   // the four extended names filled first
    };
    // Each row breaks one rule, so the field and message can only come from that rule. Lengths
    // count Shift-JIS bytes: a single kana has 2 and misses the minimum of 4, and 129 kanji have
    // 258 and exceed 256. The all-or-none rule points to a name that is still empty: with only the
    // English extended family filled, that is 1261 in a Japanese font and 1274 in a Western one,
    // where the Japanese fields do not count.
    const Case cases[] = {
        {"sound names pass", kNameVersion, QStringLiteral("1.0"), 0, 0, {}},
        {"1 family ja short", kNameFamilyJa, QStringLiteral("あ"), 0, 1259,
         QStringLiteral("ファミリーネーム[日本語用]は4文字(漢字で2文字)以上入力してください。")},
        {"1 family ja long", kNameFamilyJa, tooLong16Kanji, 0, 1259,
         QStringLiteral("ファミリーネーム[日本語用]は30文字(漢字で15文字)以内にしてください。")},
        {"1 family ja no Shift-JIS", kNameFamilyJa, QStringLiteral("テスト\u4E02"), 0, 1259,
         QStringLiteral("シフトJISに存在しない文字は入力できません。")},
        {"1 family ja machine dependent", kNameFamilyJa, QStringLiteral("テスト①"), 0, 1259,
         QStringLiteral("機種依存文字「①」は入力できません。")},
        {"2 family en not ASCII", kNameFamilyEn, QStringLiteral("Testé"), 0, 1260,
         QStringLiteral("ファミリーネーム[英語用]にはASCII文字列を入力してください。\nｶﾀｶﾅや漢字は使用できません。")},
        {"2 family en short", kNameFamilyEn, QStringLiteral("Tes"), 0, 1260,
         QStringLiteral("ファミリーネーム[英語用]は4文字以上入力してください。")},
        {"3 subfamily empty", kNameSubfamily, QString(), 0, 1262, QStringLiteral("サブファミリーネームを入力してください。")},
        {"3 subfamily lower case", kNameSubfamily, QStringLiteral("bold"), 0, 1262,
         QStringLiteral("サブファミリーネームには、「Regular」　「Bold」　「Italic」　「Bold Italic」　のいずれかを入力してください。")},
        {"3 Bold Italic passes", kNameSubfamily, QStringLiteral("Bold Italic"), 0, 0, {}},
        {"4 only English extended family, Japanese font", kNameTypoFamilyEn, QStringLiteral("Test"), 0, 1261, allOrNone},
        {"4 only English extended family, Western font", kNameTypoFamilyEn, QStringLiteral("Test"), 1, 1274, allOrNone},
        {"4 extended subfamily ja alone", kNameTypoSubfamilyJa, QStringLiteral("標準"), 0, 1261, allOrNone},
        {"4 extended subfamily ja not Shift-JIS", kNameTypoSubfamilyJa, QStringLiteral("標準\u4E02"), 0, 1273,
         QStringLiteral("シフトJISに存在しない文字は入力できません。"), true},
        {"4 extended family en empty", kNameTypoFamilyEn, QString(), 0, 1268, allOrNone, true},
        {"4 extended subfamily en not ASCII", kNameTypoSubfamilyEn, QStringLiteral("標準"), 0, 1274,
         QStringLiteral("拡張サブファミリーネーム[英語用]") + ascii, true},
        {"4 all four extended names pass", kNameVersion, QStringLiteral("1.0"), 0, 0, {}, true},
        {"5 unique id ja short", kNameUniqueIdJa, QStringLiteral("あ"), 0, 1263,
         QStringLiteral("フォント識別文字[日本語用]は4文字(漢字で2文字)以上入力してください。")},
        {"6 unique id en short", kNameUniqueIdEn, QStringLiteral("abc"), 0, 1264,
         QStringLiteral("フォント識別文字[英語用]は4文字以上入力してください。")},
        {"7 full name ja long", kNameFullNameJa, tooLong16Kanji, 0, 1265,
         QStringLiteral("フルフォントネーム[日本語用]は30文字(漢字で15文字)以内にしてください。")},
        {"8 full name en not ASCII", kNameFullNameEn, QStringLiteral("テスト"), 0, 1266,
         QStringLiteral("フルフォントネーム[英語用]") + ascii},
        {"9 PostScript blank", kNamePostScript, QStringLiteral("Test Face"), 0, 1267,
         QStringLiteral("PostScriptネームには半角スペース、[、]、(、)、{、}、<、>、/、%を使用できません。")},
        {"9 PostScript three letters", kNamePostScript, QStringLiteral("Abc"), 0, 1267,
         QStringLiteral("PostScriptネームは4文字以上入力してください。")},
        {"10 copyright ja empty", kNameCopyrightJa, QStringLiteral("   "), 0, 1269,
         QStringLiteral("著作権[日本語用]を入力してください。")},
        {"11 copyright en empty", kNameCopyrightEn, QString(), 0, 1270, QStringLiteral("著作権[英語用]を入力してください。")},
        {"12 trademark ja long", kNameTrademarkJa, QString(129, QChar(0x6F22)), 0, 1271,
         QStringLiteral("商標[日本語用]は256文字(漢字で128文字)以内にしてください。")},
        {"13 trademark en empty", kNameTrademarkEn, QString(), 0, 1272, QStringLiteral("商標[英語用]を入力してください。")},
        {"14 version not ASCII", kNameVersion, QStringLiteral("版1"), 0, 1055, QStringLiteral("バージョン") + ascii},
        {"15 designer ja machine dependent", kNameDesignerJa, QStringLiteral("Ⅰ"), 0, 1275,
         QStringLiteral("機種依存文字「Ⅰ」は入力できません。")},
        {"16 designer en not ASCII", kNameDesignerEn, QStringLiteral("é"), 0, 1276,
         QStringLiteral("デザイナー[英語用]") + ascii},
        {"17 manufacturer ja long", kNameManufacturerJa, QString(129, QChar(0x6F22)), 0, 1277,
         QStringLiteral("製造元[日本語用]は256文字(漢字で128文字)以内にしてください。")},
        {"18 manufacturer en not ASCII", kNameManufacturerEn, QStringLiteral("é"), 0, 1278,
         QStringLiteral("製造元[英語用]") + ascii},
        {"Western font: Japanese column never checked", kNameFamilyJa, QString(), 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each row, because the check can change the names it is given by cutting
        // trailing blanks.
        KvNameStrings names = SoundNames();
        // Filled before the text of the row is put in, so a row can empty or spoil one of the four
        // again, as the one that expects 1268 does.
        if (c.extendedSet) {
            names[kNameTypoFamilyJa] = QStringLiteral("テスト");
            names[kNameTypoFamilyEn] = QStringLiteral("Test");
            names[kNameTypoSubfamilyJa] = QStringLiteral("標準");
            names[kNameTypoSubfamilyEn] = QStringLiteral("Regular");
        }
        names[size_t(c.index)] = c.text;
        KvFontInfoFlags flags;
        flags.fontKind = c.fontKind;
        const std::optional<KvNameCheckFailure> failure = CheckNameTable(names, flags);
        if (c.field == 0) {
            EXPECT_FALSE(failure) << failure->message.toStdString();
            // A row that passes has no failure to look into, so the checks below are left out.
            continue;
        }
        // Has to stop the test here, since the next lines read the content of the optional.
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->controlId, c.field);
        EXPECT_EQ(failure->message, c.message);
    }
}

TEST(NameTableRules, InstalledFontsCheckOnlyWhatTheyMayEditAndTrailingBlanksGo)
{
    KvNameStrings names = SoundNames();
    names[kNameFamilyJa].clear();             // a name field: read-only, never checked
    // The blank would be refused in a font whose PostScript name can be edited.
    names[kNamePostScript] = QStringLiteral("A B");
    names[kNameCopyrightEn] = QStringLiteral("Copyright   ");
    KvFontInfoFlags installed;
    installed.installed = true;
    // Passes despite the empty family name and the blank in the PostScript name, because both are
    // read-only in an installed font.
    EXPECT_FALSE(CheckNameTable(names, installed));
    EXPECT_EQ(names[kNameCopyrightEn], QStringLiteral("Copyright"));
    names[kNameVersion].clear();               // still editable there
    const auto failure = CheckNameTable(names, installed);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->controlId, 1055);
    // Protected, not editable or gaiji: nothing is checked.
    for (KvFontInfoFlags f : {KvFontInfoFlags{0, true, true, false, true}, KvFontInfoFlags{0, false},
                              KvFontInfoFlags{0, true, false, true}}) {
        // All names are empty, which would break several rules at once if anything were checked.
        KvNameStrings empty;
        EXPECT_FALSE(CheckNameTable(empty, f));
        EXPECT_FALSE(CheckNamePage(empty, f));
    }
}

TEST(NamePageRules, FullNameLengthsInShiftJisBytesAndTheOtherFields)
{
    struct Case {
        const char* what;
        int index;
        QString text;
        // The control that gets the failure; 0 means the row passes.
        int field;
        // The id in the string table, so the expected text is loaded and not repeated here.
        int messageId;
    };
    // The limits for the full name are counted in Shift-JIS bytes: 15 kanji are 30 bytes and pass,
    // 16 are 32 and fail, and one kana is 2 bytes, below the minimum of 4.
    const Case cases[] = {
        {"15 kanji pass", kNameFullNameJa, QString(15, QChar(0x6F22)), 0, 0},
        {"16 kanji fail", kNameFullNameJa, QString(16, QChar(0x6F22)), 1051, 10147},
        {"one kana fails", kNameFullNameJa, QStringLiteral("あ"), 1051, 10142},
        {"not Shift-JIS", kNameFullNameJa, QStringLiteral("テスト\u4E02"), 1051, 10161},
        {"English not ASCII", kNameFullNameEn, QStringLiteral("あいう"), 1053, 10139},
        {"English short", kNameFullNameEn, QStringLiteral("abc"), 1053, 10143},
        {"copyright ja empty", kNameCopyrightJa, QString(), 1052, 10146},
        {"copyright en not ASCII", kNameCopyrightEn, QStringLiteral("©"), 1054, 10140},
        {"version empty", kNameVersion, QString(), 1055, 10148},
        {"version not ASCII", kNameVersion, QStringLiteral("版"), 1055, 10141},
    };
    FakeHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh set for each row, so that a name spoiled by one row does not reach the next.
        KvNameStrings names = SoundNames();
        names[size_t(c.index)] = c.text;
        // Default flags describe a Japanese font whose fields can all be edited.
        const auto failure = CheckNamePage(names, KvFontInfoFlags{});
        if (c.field == 0) {
            EXPECT_FALSE(failure);
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->controlId, c.field);
        EXPECT_EQ(failure->message, KvLoadString(c.messageId));
    }
}

// --- Real fonts ---------------------------------------------------------------------

class FontInfoRealFont : public ::testing::Test {
protected:
    QString CopyOf(const QString& font, const QString& name)
    {
        const QString path = m_dir + QLatin1Char('/') + name;
        QFile::copy(font, path);
        // QFile::copy takes over the permissions of the source, and a system font may be
        // read-only. The owner gets write access, so the copy can count as a file the user may
        // change.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    static int RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr)
    {
        QProcess p;
        p.start(program, args);
        // -1 stands for a tool that did not start, did not finish within 300 seconds or crashed.
        // It cannot be mistaken for the exit code of a normal end, and out is left as it was.
        if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit)
            return -1;
        // Standard output comes first and the errors after it, so a caller that parses the output
        // needs a tool that writes no errors when it succeeds.
        if (out)
            *out = p.readAllStandardOutput() + p.readAllStandardError();
        return p.exitCode();
    }

    FakeHost m_host;
    FakeDocumentFrame m_frame;
    const QString m_dir = testenv::MakeTempDir();
};

TEST_F(FontInfoRealFont, EditabilityFollowsWhereTheFontComesFrom)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "fonts-ipaexfont-gothic is not installed";
    KV_REQUIRE(QFile::exists(kFreeSerif)) << "fonts-freefont-ttf is not installed";
    using S = KvFieldState;
    struct Case {
        const char* what;
        QString path;
        // Whether the frame lists the font as installed, which counts separately from the folder
        // it lies in.
        bool listedInstalled;
        bool eudcMode;
        // 1051, 1053, 1052, 1054, 1055 on the name page; 1259 (family ja), 1260
        // (family en), 1269 (copyright ja), 1270 (copyright en) in the name table.
        std::array<S, 9> states;
    };
    const Case cases[] = {
        {"IPAex Gothic from the system folder", ipafonts::kIpaexGothic, true, false,
         {S::ReadOnly, S::ReadOnly, S::ReadOnly, S::ReadOnly, S::ReadOnly, S::ReadOnly, S::ReadOnly, S::ReadOnly,
          S::ReadOnly}},
        {"a copy of IPAex Gothic", CopyOf(ipafonts::kIpaexGothic, QStringLiteral("copy.ttf")), false, false,
         {S::Editable, S::Editable, S::Editable, S::Editable, S::Editable, S::Editable, S::Editable, S::Editable,
          S::Editable}},
        {"a copy installed outside the system folders", CopyOf(ipafonts::kIpaexGothic, QStringLiteral("user.ttf")),
         true, false,
         {S::ReadOnly, S::ReadOnly, S::Editable, S::Editable, S::Editable, S::ReadOnly, S::ReadOnly, S::Editable,
          S::Editable}},
        {"GNU FreeSerif from the system folder", kFreeSerif, true, false,
         {S::Disabled, S::ReadOnly, S::Disabled, S::ReadOnly, S::ReadOnly, S::Disabled, S::ReadOnly, S::Disabled,
          S::ReadOnly}},
        {"a gaiji font", CopyOf(ipafonts::kIpaexGothic, QStringLiteral("gaiji.ttf")), false, true,
         {S::ReadOnly, S::ReadOnly, S::ReadOnly, S::ReadOnly, S::ReadOnly, S::ReadOnly, S::ReadOnly, S::ReadOnly,
          S::ReadOnly}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each row, so a font listed for an earlier one does not count as installed
        // here. The list is filled before the document opens the font.
        m_frame.m_installed.clear();
        if (c.listedInstalled)
            m_frame.m_installed.push_back({QStringLiteral("Face"), c.path, QFileInfo(c.path).fileName()});
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(c.path)) << m_host.Texts().join(QLatin1Char('\n')).toStdString();
        const KvFontInfoFlags flags = FontInfoFlagsOf(doc, c.eudcMode);
        const int ids[] = {1051, 1053, 1052, 1054, 1055};
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(NamePageFieldState(ids[i], flags), c.states[i]) << ids[i];
        // The states of the name table follow the five of the page, so 1259 is at index 5 and 1270
        // at index 8.
        const int tableIds[] = {1259, 1260, 1269, 1270};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(NameTableFieldState(tableIds[i], flags), c.states[5 + i]) << tableIds[i];
        // Whatever is read-only, its names pass unchecked.
        KvNameStrings names = doc.m_strNames;
        if (c.states[0] == S::ReadOnly && c.states[2] == S::ReadOnly) {
            EXPECT_FALSE(CheckNamePage(names, flags));
        }
    }
}

TEST_F(FontInfoRealFont, NamesAndARaisedAscentAreSavedAndTopSideBearingsFollow)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "fonts-ipaexfont-gothic is not installed";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/ots-sanitize"))) << "opentype-sanitizer is not installed";
    const QString path = CopyOf(ipafonts::kIpaexGothic, QStringLiteral("ipaex.ttf"));
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    // Read as unsigned, so a stored value above 32767 would not turn negative.
    const int ascent = uint16_t(doc.m_nAscent);
    // Taken before anything is applied, since the open view is expected to move along with the
    // ascent.
    const int16_t viewTop = doc.m_arrViewData[0].m_charData.m_nVertTop;

    KvFontInfoValues v = LoadFontInfoValues(doc);
    // The values just loaded are applied unchanged. The result false and the unmodified document
    // show that opening and closing the dialog alone does not ask for a save.
    EXPECT_FALSE(ApplyFontInfo(doc, v, false));   // nothing changed: nothing applied
    EXPECT_FALSE(doc.IsModified());

    // Typed on the page without opening the name table: the family names follow.
    v.names[kNameFullNameJa] = QStringLiteral("改名ゴシック");
    v.names[kNameFullNameEn] = QStringLiteral("Renamed Gothic");
    v.ascent = ascent + 100;
    ASSERT_TRUE(ApplyFontInfo(doc, v, false));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_strNames[kNameFamilyJa], QStringLiteral("改名ゴシック"));
    EXPECT_EQ(doc.m_strNames[kNamePostScript], QStringLiteral("Renamed Gothic"));
    // The top line of the open glyph view rises by the same 100 units as the ascent, without the
    // glyph being loaded again.
    EXPECT_EQ(doc.m_arrViewData[0].m_charData.m_nVertTop, viewTop + 100);
    // The window title takes the new Japanese name at once, before the font is saved.
    EXPECT_TRUE(m_frame.m_title.startsWith(QStringLiteral("改名ゴシック [")));

    const QString saved = m_dir + QStringLiteral("/saved.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << m_host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(doc.IsModified());

    QByteArray out;
    // The script gets the original font, the saved one and the rise of 100 units, so it can
    // compare the two files table by table.
    ASSERT_EQ(RunTool(QStringLiteral("/usr/bin/python3"),
                      {testenv::SourceDir() + QStringLiteral("/tests/document/fontinfo_check.py"),
                       ipafonts::kIpaexGothic, saved, QStringLiteral("100"), QString()},
                      &out),
              0)
        << out.toStdString();
    const QJsonObject verdict = QJsonDocument::fromJson(out).object();
    // Each error of the script becomes a failure of its own, so one run shows them all.
    for (const QJsonValue& e : verdict.value(QStringLiteral("errors")).toArray())
        ADD_FAILURE() << e.toString().toStdString();
    // Guards against an empty success: a script that compared no vertical metrics would report no
    // errors either.
    EXPECT_GT(verdict.value(QStringLiteral("vmtxChecked")).toInt(), 1000);
    const QJsonObject names = verdict.value(QStringLiteral("names")).toObject();
    // The keys are platform, language and name id: 3 is Windows, 1041 Japanese and 1033 English
    // (United States), while id 4 is the full name and id 1 the family. Only the full names were
    // typed; the family in the third check had to follow.
    EXPECT_EQ(names.value(QStringLiteral("3,1041,4")).toString(), QStringLiteral("改名ゴシック"));
    EXPECT_EQ(names.value(QStringLiteral("3,1033,4")).toString(), QStringLiteral("Renamed Gothic"));
    EXPECT_EQ(names.value(QStringLiteral("3,1041,1")).toString(), QStringLiteral("改名ゴシック"));
    // The raised ascent must reach both the hhea and the OS/2 table, or programs that read
    // different tables would space the lines differently.
    EXPECT_EQ(verdict.value(QStringLiteral("hhea")).toArray().at(0).toInt(), ascent + 100);
    const QJsonArray os2 = verdict.value(QStringLiteral("os2")).toArray();
    EXPECT_EQ(os2.at(0).toInt(), ascent + 100);
    EXPECT_EQ(os2.at(2).toInt(), ascent + 100);   // the Windows ascent follows: not set in the metrics dialog

    // The cleaned font is thrown away; only the exit code counts.
    EXPECT_EQ(RunTool(QStringLiteral("/usr/bin/ots-sanitize"), {saved, QStringLiteral("/dev/null")}, &out), 0)
        << out.toStdString();
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/fc-query"))) << "fontconfig is not installed";
    // Prints the full names of every language in the font, so both the English and the Japanese
    // one must appear in the same output.
    ASSERT_EQ(RunTool(QStringLiteral("/usr/bin/fc-query"), {QStringLiteral("--format=%{fullname}\n"), saved}, &out), 0);
    EXPECT_TRUE(QString::fromUtf8(out).contains(QStringLiteral("Renamed Gothic"))) << out.toStdString();
    EXPECT_TRUE(QString::fromUtf8(out).contains(QStringLiteral("改名ゴシック"))) << out.toStdString();
}

TEST(FontInfoValues, MetricsDialogDecidesTheWindowsPairUntilTheAscentChangesAgain)
{
    KvFontInfoValues page;
    // The committed values equal those on the page, so nothing counts as changed yet and the
    // proposal keeps the Windows pair of 1000 and 300.
    page.ascent = page.committedAscent = 880;
    page.descent = page.committedDescent = 120;
    page.winAscent = 1000;
    page.winDescent = 300;
    KvMetricsDetail d = ProposeMetricsDetail(page);
    EXPECT_EQ(d.winAscent, 1000);   // untouched: the font's Windows pair
    // 900 now differs from the committed 880, so the proposal drops the 1000 and takes the new
    // ascent.
    page.ascent = 900;
    d = ProposeMetricsDetail(page);
    EXPECT_EQ(d.winAscent, 900);    // the ascent changed on the page: the Windows pair follows it
    d.winAscent = 1100;
    // Accepting the dialog commits the 900 as well as the 1100 typed there. The ascent no longer
    // differs from its committed value, so the typed Windows ascent holds until the ascent changes
    // again.
    TakeMetricsDetail(page, d);
    EXPECT_EQ(page.committedAscent, 900);
    EXPECT_EQ(page.winAscent, 1100);

    // Names proposed for the name table dialog from a full name changed on the page.
    page.names = SoundNames();
    // With both full names committed as they are, the change made next to the English one is the
    // only difference.
    page.committedFullNameJa = page.names[kNameFullNameJa];
    page.committedFullNameEn = page.names[kNameFullNameEn];
    page.names[kNameFullNameEn] = QStringLiteral("New Face");
    const KvNameStrings proposed = ProposeNameTable(page);
    EXPECT_EQ(proposed[kNameFamilyEn], QStringLiteral("New Face"));
    EXPECT_EQ(proposed[kNamePostScript], QStringLiteral("New Face"));
    EXPECT_EQ(proposed[kNameTypoFamilyEn], QString());   // empty stays empty
    // The Japanese full name was not changed, so the Japanese family keeps the name it had; each
    // language follows its own full name.
    EXPECT_EQ(proposed[kNameFamilyJa], QStringLiteral("テスト書体"));
}

} // namespace
