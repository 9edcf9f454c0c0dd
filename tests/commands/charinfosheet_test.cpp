// Character information: the derived metrics as fields are edited, applying what
// changed as one undo step, the centre line that follows the left side bearing, and
// the reference side-bearing lists.

#include "commands/charinfosheet.h"

#include "document/fontinfo.h"

#include "fakedocumentframe.h"
#include "commandtestutil.h"
#include "fakehost.h"
#include "fifoprobe.h"
#include "platform/settingsstore.h"
#include "require.h"
#include "testenv.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using commandtest::Glyph;

// A glyph of ink 100..900 by 0..700 in an advance of 1000, metrics unlocked.
void SquareGlyph(FakeActiveEdit& edit)
{
    // The font-unit figures set here are the start of the sums in the tests below; changing one
    // changes their expected values.
    CCharData& c = edit.Char();
    c.m_nAdvanceWidth = 1000;
    c.m_bWidthLock = 0;
    c.m_bVertMetricsLock = 0;
    c.m_bVertCenterLock = 0;
    c.m_nVertTop = 880;
    // Stored as a distance below the baseline: 120 is loaded as a bottom line of -120, so the
    // height is 880 + 120 = 1000.
    c.m_nVertBottom = 120;
    c.m_nVertCenter = 500;
    edit.SetPoints(Glyph({{{100, 0}, {900, 0}, {900, 700}, {100, 700}}}));   // the undo history starts here
}

// What the sheet opens with for that glyph.
KvCharInfoValues SquareValues()
{
    // The edit window and the record end with this function. The values are returned on their own,
    // which is enough for tests that drive the sheet without applying anything.
    FakeActiveEdit edit;
    SquareGlyph(edit);
    KvCharInfoRecord record;
    return LoadCharInfo(edit, record);
}

// Follows one set of values through a chain of edits, so each expected number builds on the edits
// before it.
TEST(CharInfoValues, FieldsDeriveTheirNeighbours)
{
    FakeActiveEdit edit;
    SquareGlyph(edit);
    KvCharInfoRecord record;
    KvCharInfoValues v = LoadCharInfo(edit, record);
    // From the ink box 100..900 by 0..700: width 900 - 100, right bearing 1000 - 900, top bearing
    // 880 - 700, bottom bearing 0 - (-120).
    EXPECT_EQ(v.inkWidth, 800);
    EXPECT_EQ(v.lsb, 100);
    EXPECT_EQ(v.rsb, 100);
    EXPECT_EQ(v.tsb, 180);
    EXPECT_EQ(v.bottom, -120);
    EXPECT_EQ(v.bsb, 120);
    EXPECT_EQ(v.height, 1000);
    ChangeLeftSideBearing(v, 50);
    EXPECT_EQ(v.advance, 950);   // 50 + 800 + 100
    // A typed advance leaves the left bearing and the ink alone, and the right bearing takes the
    // rest: 1000 - 50 - 800 = 150.
    ChangeAdvance(v, 1000);
    EXPECT_EQ(v.rsb, 150);
    // The top line moves with its bearing, 700 + 200 = 900, and the height follows: 900 + 120 =
    // 1020.
    ChangeTopSideBearing(v, 200);
    EXPECT_EQ(v.top, 900);
    EXPECT_EQ(v.height, 1020);
    // The bottom bearing is measured from the lowest ink at 0 down to the line at -200.
    ChangeBottom(v, -200);
    EXPECT_EQ(v.bsb, 200);

    // An empty glyph: left side bearing 0, right side bearing the advance.
    FakeActiveEdit empty;
    // No points are set, so there is no ink box to measure the bearings from.
    empty.Char().m_nAdvanceWidth = 600;
    const KvCharInfoValues e = LoadCharInfo(empty, record);
    EXPECT_EQ(e.lsb, 0);
    EXPECT_EQ(e.rsb, 600);
}

TEST(CharInfoValues, PageChecksInTheirOrder)
{
    KvCharInfoValues v;
    v.advance = 500;
    EXPECT_FALSE(CheckHorizontalPage(v));
    // The change is a plain function pointer, so the lambdas in the table must not capture
    // anything.
    struct Case {
        const char* what;
        void (*change)(KvCharInfoValues&);
        bool horizontal;
        const char* message;
    };
    // Advance and height have a message of their own for negative values, while side bearings and
    // lines may be negative down to -30,000. The value 30001 is the first one over the upper
    // limit.
    const Case cases[] = {
        {"negative advance", [](KvCharInfoValues& x) { x.advance = -1; }, true, "文字幅がマイナス値です。"},
        {"advance too large", [](KvCharInfoValues& x) { x.advance = 30001; }, true,
         "文字幅は0～30,000の範囲で設定してください。"},
        {"lsb", [](KvCharInfoValues& x) { x.lsb = -30001; }, true,
         "レフトサイドベアリングは-30,000～30,000の範囲で設定してください。"},
        {"negative height", [](KvCharInfoValues& x) { x.height = -1; }, false, "文字高さがマイナス値です。"},
        {"top", [](KvCharInfoValues& x) { x.top = 30001; }, false, "上端ラインは-30,000～30,000の範囲で設定してください。"},
        {"centre", [](KvCharInfoValues& x) { x.centre = 40000; }, false,
         "横方向センターラインは-30,000～30,000の範囲で設定してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh values for each case, so that one bad field does not carry over into the next and
        // bring up its message instead.
        KvCharInfoValues x;
        x.advance = 500;
        c.change(x);
        const auto problem = c.horizontal ? CheckHorizontalPage(x) : CheckVerticalPage(x);
        // Fatal, because the message is read through the optional on the next line.
        ASSERT_TRUE(problem);
        EXPECT_EQ(*problem, QString::fromUtf8(c.message));
    }
}

TEST(ApplyCharMetrics, LeftSideBearingMovesTheOutlineAsOneUndoStepAndASecondApplyDoesNothing)
{
    FakeActiveEdit edit;
    SquareGlyph(edit);
    // A copy, since applying moves the points of the edit window in place.
    const std::vector<CGlyphPoint> before = edit.Points();
    KvCharInfoRecord record;
    KvCharInfoValues v = LoadCharInfo(edit, record);
    v.setWidthBySideBearing = 1;
    // Moving the bearing from 100 to 120 shifts each point by 20 and widens the advance to 120 +
    // 800 + 100 = 1020, which puts the centre line at 510.
    ChangeLeftSideBearing(v, 120);
    ASSERT_TRUE(ApplyCharMetrics(edit, v, record));
    EXPECT_EQ(edit.m_snapshots, 1);
    EXPECT_EQ(edit.Char().m_nAdvanceWidth, 1020);
    EXPECT_EQ(edit.Char().m_nVertCenter, 510);   // half the advance, the default setting
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(edit.Points()[i].x, before[i].x + 20);
    EXPECT_EQ(edit.Char().m_bModified, 1);
    // Applying also stores the choice of setting the width by the side bearings; it is read back
    // from the settings here.
    uint32_t stored = 0;
    EXPECT_TRUE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("bSetWidthBySideBearing"), stored));
    EXPECT_EQ(stored, 1u);

    // 適用 again without edits changes nothing.
    EXPECT_FALSE(ApplyCharMetrics(edit, v, record));
    EXPECT_EQ(edit.m_snapshots, 1);

    // One undo gives the glyph as it was.
    const CViewData& view = edit.ViewData();
    // The position counts the recorded steps, and slot 0 holds the glyph from before the change,
    // its advance as well as its points. Undo has to bring back both.
    ASSERT_EQ(view.m_nUndoPos, 1);
    EXPECT_EQ(view.m_arrUndo[0].m_arrPoints.size(), before.size());
    EXPECT_EQ(view.m_arrUndo[0].m_arrPoints[0].x, before[0].x);
    EXPECT_EQ(view.m_arrUndo[0].m_nAdvanceWidth, 1000);
}

TEST(ApplyCharMetrics, ShiftsThatLeaveSixteenBitsAreClampedNotWrapped)
{
    FakeActiveEdit edit;
    edit.SetPoints(Glyph({{{32000, 0}, {32700, 0}, {32700, 100}}}));
    edit.Char().m_nAdvanceWidth = 1000;
    edit.Char().m_bWidthLock = 0;
    KvCharInfoRecord record;
    KvCharInfoValues v = LoadCharInfo(edit, record);
    // The field is set directly, without ChangeLeftSideBearing, so the advance is not
    // recalculated. The bearing rises by 500 from 32000, the leftmost point.
    v.lsb += 500;
    ASSERT_TRUE(ApplyCharMetrics(edit, v, record));
    EXPECT_EQ(edit.Points()[0].x, 32500);
    // 32700 + 500 = 33200 is over the 16-bit limit and stops at 32767; wrapping would give -32336
    // and throw the point to the far left.
    EXPECT_EQ(edit.Points()[1].x, 32767);
}

TEST(CharInfoSheet, TheCentreLineMovesOncePerChangeOfTheLeftSideBearing)
{
    FakeHost host;
    KvCharInfoValues v = SquareValues();
    v.moveCentreWithLsb = 1;
    v.setWidthBySideBearing = 1;
    CSetCharInfoSheet sheet(v, true, false);
    sheet.show();
    // Child names are unique within a page only: "1119" is a button control on page 0 and the
    // centre line's field on page 1. Searches therefore have to start from the page, not from the
    // sheet.
    QLineEdit* lsb = sheet.Page(0)->findChild<QLineEdit*>(QStringLiteral("1115"));
    ASSERT_TRUE(lsb);
    // Selecting the old text makes the typed digits replace it instead of being added to it.
    lsb->selectAll();
    // The keys arrive one at a time, so the field passes through 1 and 13 before 130. The advance
    // is recalculated from the final 130 + 800 + 100, and the centre may move just by the total
    // change, 30, not once per key.
    QTest::keyClicks(lsb, QStringLiteral("130"));
    EXPECT_EQ(sheet.Values().advance, 1030);
    sheet.Tabs()->setCurrentIndex(1);   // leaving the page moves the centre by +30
    EXPECT_EQ(sheet.Values().centre, 530);
    sheet.Tabs()->setCurrentIndex(0);
    sheet.Tabs()->setCurrentIndex(1);   // left again without a new change: no second move
    EXPECT_EQ(sheet.Values().centre, 530);
    // The field on the page has to show the moved value too, not just the values behind the sheet.
    EXPECT_EQ(sheet.Page(1)->findChild<QLineEdit*>(QStringLiteral("1119"))->text(), QStringLiteral("530"));
    // Leaving a page with acceptable values must not bring up a message.
    EXPECT_TRUE(host.m_messages.empty());
}

TEST(CharInfoSheet, TypingALoneSignChangesNothingUntilADigitFollows)
{
    KvCharInfoValues v = SquareValues();
    v.setWidthBySideBearing = 1;
    CSetCharInfoSheet sheet(v, false, true);
    ASSERT_EQ(sheet.PageCount(), 1);
    QLineEdit* lsb = sheet.Page(0)->findChild<QLineEdit*>(QStringLiteral("1115"));
    lsb->selectAll();
    // A sign alone is not yet a number. The advance stays at 1000 so that a half-typed value does
    // not disturb the other fields.
    QTest::keyClicks(lsb, QStringLiteral("-"));
    EXPECT_EQ(sheet.Values().advance, 1000);
    QTest::keyClicks(lsb, QStringLiteral("5"));
    EXPECT_EQ(sheet.Values().lsb, -5);
    // -5 + 800 + 100 = 895.
    EXPECT_EQ(sheet.Values().advance, 895);
    // With the width set by the side bearings, the advance cannot be typed.
    EXPECT_TRUE(sheet.Page(0)->findChild<QLineEdit*>(QStringLiteral("1016"))->isReadOnly());
    // The grey background marks a field that cannot be typed in; the left side bearing, which can
    // be, must not have it.
    EXPECT_EQ(sheet.Page(0)->findChild<QLineEdit*>(QStringLiteral("1016"))->palette().color(QPalette::Base),
              QColor(240, 240, 240));
    EXPECT_NE(lsb->palette().color(QPalette::Base), QColor(240, 240, 240));
}

TEST(CharInfoSheet, UpAndDownStepTheFieldsThatCanBeTypedAndTheCentreLineIsInItsGroup)
{
    KvCharInfoValues v = SquareValues();
    // The centre line has to be unlocked to be stepped below. The option that moves it with the
    // left side bearing is off, so a step of the key is the one thing that can change it.
    v.centreLocked = 0;
    v.moveCentreWithLsb = 0;
    CSetCharInfoSheet sheet(v, true, false);
    sheet.show();
    QLineEdit* advance = sheet.Page(0)->findChild<QLineEdit*>(QStringLiteral("1016"));
    QLineEdit* lsb = sheet.Page(0)->findChild<QLineEdit*>(QStringLiteral("1115"));
    ASSERT_TRUE(advance && lsb);
    // Two steps of one unit give 1002. The ink ends at 900, so the right side bearing, "1117",
    // follows to 102.
    QTest::keyClick(advance, Qt::Key_Up);
    QTest::keyClick(advance, Qt::Key_Up);
    EXPECT_EQ(advance->text(), QStringLiteral("1002"));
    EXPECT_EQ(sheet.Page(0)->findChild<QLineEdit*>(QStringLiteral("1117"))->text(), QStringLiteral("102"));
    // The side bearings are read-only while the width is typed: their keys and buttons do nothing.
    QTest::keyClick(lsb, Qt::Key_Down);
    EXPECT_EQ(lsb->text(), QStringLiteral("100"));
    // The step buttons follow their fields: the advance's can be used here, while "1119" is
    // disabled along with its read-only side bearing. They are checked for existence first, since
    // the lines below use the pointers unchecked.
    for (const char* spin : {"1018", "1119", "1118"})
        ASSERT_TRUE(sheet.Page(0)->findChild<QWidget*>(QString::fromLatin1(spin))) << spin;
    EXPECT_TRUE(sheet.Page(0)->findChild<QWidget*>(QStringLiteral("1018"))->isEnabled());
    EXPECT_FALSE(sheet.Page(0)->findChild<QWidget*>(QStringLiteral("1119"))->isEnabled());

    sheet.Tabs()->setCurrentIndex(1);
    QLineEdit* top = sheet.Page(1)->findChild<QLineEdit*>(QStringLiteral("1106"));
    // Lowering the top line by one also lowers the height in "1105": 879 + 120 = 999.
    QTest::keyClick(top, Qt::Key_Down);
    EXPECT_EQ(top->text(), QStringLiteral("879"));
    EXPECT_EQ(sheet.Page(1)->findChild<QLineEdit*>(QStringLiteral("1105"))->text(), QStringLiteral("999"));
    // Takes the first group box found on the page; the title check below makes sure it is the
    // horizontal one.
    auto* across = sheet.Page(1)->findChild<QGroupBox*>();
    ASSERT_TRUE(across);
    EXPECT_EQ(across->title(), QStringLiteral("横方向"));
    // Searched from the group rather than the page, so that finding the field proves it lies
    // inside the group.
    QLineEdit* centre = across->findChild<QLineEdit*>(QStringLiteral("1119"));
    ASSERT_TRUE(centre);
    ASSERT_TRUE(across->findChild<QWidget*>(QStringLiteral("1115")));
    QTest::keyClick(centre, Qt::Key_Up);
    EXPECT_EQ(sheet.Values().centre, 501);
    EXPECT_EQ(centre->text(), QStringLiteral("501"));
}

TEST(SideBearingLists, MalformedLinesAreSkippedAndAnUnwritableFileIsReported)
{
    const QString dir = testenv::MakeTempDir();
    const QString path = dir + QStringLiteral("/LRSide.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Blanks inside a number are ignored, so " 3 0 , - 5 " reads as 30 and -5. The empty line, the
    // text, the single number and the line of three numbers are skipped without ending the
    // reading, which leaves two pairs.
    f.write("10,20\r\n\r\n 3 0 , - 5 \r\nnot a pair\r\n7\r\n40,50,60\r\n");
    // Closing flushes the text to disk before the list is loaded by its path.
    f.close();
    EXPECT_EQ(LoadSideBearingList(path), (std::vector<std::pair<int, int>>{{10, 20}, {30, -5}}));
    EXPECT_TRUE(LoadSideBearingList(dir + QStringLiteral("/missing.csv")).empty());
    // A pipe in the list's place is not waited on.
    const QString pipe = dir + QStringLiteral("/pipe.csv");
    ASSERT_TRUE(fifoprobe::MakeFifo(pipe));
    // Starts with one pair, so an empty list afterwards shows that the load really returned and
    // gave nothing.
    std::vector<std::pair<int, int>> fromPipe{{1, 1}};
    EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(pipe, [&] { fromPipe = LoadSideBearingList(pipe); }));
    EXPECT_TRUE(fromPipe.empty());

    // The folder "new" does not exist yet, so saving has to create it. Lines are written without
    // blanks and each ends in CR LF, the last one too.
    ASSERT_TRUE(SaveSideBearingList(dir + QStringLiteral("/new/TBSide.csv"), {{1, 2}, {-3, 4}}));
    QFile written(dir + QStringLiteral("/new/TBSide.csv"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("1,2\r\n-3,4\r\n"));

    // Created before the failing save, so that its message is caught here and can be counted.
    FakeHost host;
    const QString blocked = dir + QStringLiteral("/blocked");
    // The temporary QFile closes at the end of the statement and leaves an empty file behind. No
    // folder can be made under that name, so the save must return false and report once.
    ASSERT_TRUE(QFile(blocked).open(QIODevice::WriteOnly));   // a file where the folder should be
    EXPECT_FALSE(SaveSideBearingList(blocked + QStringLiteral("/LRSide.csv"), {{1, 2}}));
    EXPECT_EQ(host.m_messages.size(), 1u);
}

TEST(SideBearingLists, TheReferenceDialogAddsOnceKeepsItSortedAndGivesThePairChosen)
{
    FakeHost host;
    // The dialog is given the relative name, so the list is prepared at the path that this name
    // resolves to.
    const QString path = SideBearingListPath(QStringLiteral("Data/LRSide.csv"));
    ASSERT_FALSE(path.isEmpty());
    // Saved out of order on purpose, so that the sorted file at the end cannot come from the
    // input's own order.
    ASSERT_TRUE(SaveSideBearingList(path, {{50, 50}, {10, 90}}));
    CRefSideBearingDlg dialog(QStringLiteral("Data/LRSide.csv"), QStringLiteral("ﾚﾌﾄｻｲﾄﾞﾍﾞｱﾘﾝｸﾞ"),
                              QStringLiteral("ﾗｲﾄｻｲﾄﾞﾍﾞｱﾘﾝｸﾞ"));
    ASSERT_EQ(dialog.List()->count(), 2);
    dialog.AddPair({10, 90});   // already listed
    EXPECT_EQ(dialog.List()->count(), 2);
    dialog.AddPair({5, 5});
    ASSERT_EQ(dialog.List()->count(), 3);
    // The pair just added sorts before 10 and 50 and is therefore in row 0. If it were appended
    // instead, another pair would be chosen.
    dialog.List()->setCurrentRow(0);
    dialog.accept();
    // Fatal, because the chosen pair is read through the optional on the next line.
    ASSERT_TRUE(dialog.Chosen());
    EXPECT_EQ(*dialog.Chosen(), (std::pair<int, int>{5, 5}));
    // The file is read again to show that the added pair is kept, sorted and without the
    // duplicate.
    EXPECT_EQ(LoadSideBearingList(path), (std::vector<std::pair<int, int>>{{5, 5}, {10, 90}, {50, 50}}));
}

} // namespace

// A copy of IPAex Gothic: names and the ascent (+100) changed as font information's OK
// does, then the first character's left side bearing (+20) as character information's
// OK does; saved, then read back with fontTools.
TEST(CharInfoRealFont, NamesAscentAndOneGlyphsMetricsAreSavedAndOneUndoRestoresTheGlyph)
{
    const QString ipaex = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    KV_REQUIRE(QFile::exists(ipaex)) << "fonts-ipaexfont-gothic is not installed";
    FakeHost host;
    FakeDocumentFrame frame;
    const QString dir = testenv::MakeTempDir();
    const QString copy = dir + QStringLiteral("/ipaexg.ttf");
    ASSERT_TRUE(QFile::copy(ipaex, copy));
    // QFile::copy takes over the permissions of the source, and an installed font may be read-only
    // for this user.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    FakeActiveEdit edit;
    ASSERT_TRUE(edit.m_doc.OnOpenDocument(copy)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    // The glyph came in by opening the font, not through SetPoints, so the history is started here
    // with the glyph as opened.
    edit.ResetUndo();
    CKanvelDoc& doc = edit.m_doc;
    const uint16_t glyph = edit.Char().m_nGlyphIndex;
    ASSERT_NE(glyph, kNoGlyph);
    // Copied before any change, for the comparison with the undo step at the end.
    const std::vector<CGlyphPoint> original = edit.Points();
    ASSERT_FALSE(original.empty());

    // The font's values are loaded and applied as a whole, so fields left alone keep what the font
    // had.
    KvFontInfoValues info = LoadFontInfoValues(doc);
    info.names[kNameFullNameJa] = QStringLiteral("改名ゴシック");
    info.names[kNameFullNameEn] = QStringLiteral("Renamed Gothic");
    info.ascent += 100;
    ASSERT_TRUE(ApplyFontInfo(doc, info, false));

    KvCharInfoRecord record;
    KvCharInfoValues v = LoadCharInfo(edit, record);
    // Ink and right side bearing stay, so the advance grows by the same 20; the check of the saved
    // table relies on this.
    ChangeLeftSideBearing(v, v.lsb + 20);
    // あ has no vertical substitute in this font: its vertical metrics are locked.
    EXPECT_EQ(v.vertLocked, 1);
    ASSERT_TRUE(ApplyCharMetrics(edit, v, record));
    EXPECT_EQ(edit.m_snapshots, 1);

    // Saved under a new name. The script gets the installed font as the unchanged reference and
    // this file as the result.
    const QString saved = dir + QStringLiteral("/saved.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    QProcess check;
    // The 100 passed here is the amount added to the ascent above; the two have to be changed
    // together. The glyph number says which glyph was edited.
    check.start(QStringLiteral("/usr/bin/python3"),
                {testenv::SourceDir() + QStringLiteral("/tests/document/fontinfo_check.py"), ipaex, saved,
                 QStringLiteral("100"), QString::number(glyph)});
    // The exit code has a meaning only once the process has ended. The limit is in milliseconds,
    // five minutes.
    ASSERT_TRUE(check.waitForFinished(300000));
    ASSERT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
    const QJsonObject verdict = QJsonDocument::fromJson(check.readAllStandardOutput()).object();
    // Each error in the script's answer becomes a non-fatal failure of its own, so one run shows
    // them all.
    for (const QJsonValue& e : verdict.value(QStringLiteral("errors")).toArray())
        ADD_FAILURE() << e.toString().toStdString();
    // The key is platform, language and name ID as in the OpenType name table: Windows, US
    // English, full name.
    EXPECT_EQ(verdict.value(QStringLiteral("names")).toObject().value(QStringLiteral("3,1033,4")).toString(),
              QStringLiteral("Renamed Gothic"));
    const QJsonObject g = verdict.value(QStringLiteral("edited")).toObject().value(QString::number(glyph)).toObject();
    const QJsonArray hBefore = g.value(QStringLiteral("hmtxBefore")).toArray();
    const QJsonArray hAfter = g.value(QStringLiteral("hmtxAfter")).toArray();
    EXPECT_EQ(hAfter.at(0).toInt(), hBefore.at(0).toInt() + 20);   // the advance follows the side bearing
    EXPECT_EQ(hAfter.at(1).toInt(), hBefore.at(1).toInt() + 20);
    // The outline itself must have moved, not just the number in the table, so the glyph's own
    // left edge is compared with the new side bearing.
    EXPECT_EQ(g.value(QStringLiteral("xMinAfter")).toInt(), hBefore.at(1).toInt() + 20);
    const QJsonArray vBefore = g.value(QStringLiteral("vmtxBefore")).toArray();
    const QJsonArray vAfter = g.value(QStringLiteral("vmtxAfter")).toArray();
    // A glyph saved from a horizontal edit window stands below the (new) ascent.
    EXPECT_EQ(vAfter.at(1).toInt(), info.ascent - v.yMax);
    // The vertical metrics are locked, so the advance height stays as it was although the top side
    // bearing is written anew.
    EXPECT_EQ(vAfter.at(0).toInt(), vBefore.at(0).toInt());
    QProcess ots;
    // Just the verdict on the font is wanted, so the sanitized copy is thrown away.
    ots.start(QStringLiteral("/usr/bin/ots-sanitize"), {saved, QStringLiteral("/dev/null")});
    ASSERT_TRUE(ots.waitForFinished(120000));
    EXPECT_EQ(ots.exitCode(), 0) << ots.readAll().toStdString();

    // One undo step back is the glyph as it was opened.
    const CViewData& view = edit.ViewData();
    ASSERT_GE(view.m_nUndoPos, 1);
    // The position points past the last recorded step, so the glyph as it was before the change is
    // one slot lower. The edit moved points sideways, which is why x is the coordinate compared.
    const std::vector<CGlyphPoint>& undone = view.m_arrUndo[size_t(view.m_nUndoPos - 1)].m_arrPoints;
    ASSERT_EQ(undone.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i)
        EXPECT_EQ(undone[i].x, original[i].x) << i;
}
