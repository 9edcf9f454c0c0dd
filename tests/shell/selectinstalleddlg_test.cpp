// The installed-font chooser: row texts, the ordering of each column (sizes as
// numbers, names ignoring case, equal rows kept in order), selection, OK, options
// applied in place and the settings written at closing.

#include "shell/installedfontrows.h"
#include "shell/selectinstalleddlg.h"

#include "framework/screendpi.h"
#include "platform/settingsstore.h"
#include "require.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <array>

namespace {

// Builds the size text from the same number that is used for sorting, so the two cannot disagree:
// 1234 becomes "1,234 KB".
KvFontRow Row(const QString& face, const QString& path, int64_t kb, const QString& time)
{
    KvFontRow r;
    r.face = face;
    r.path = path;
    r.sizeKb = kb;
    r.sizeText = FontSizeText(kb * 1024);
    r.timeText = time;
    return r;
}

QStringList Faces(const std::vector<KvFontRow>& rows)
{
    QStringList faces;
    for (const KvFontRow& r : rows)
        faces << r.face;
    return faces;
}

TEST(InstalledFontRows, Texts)
{
    struct Case {
        int64_t bytes;
        const char* text;
    };
    // Sizes are rounded to the nearest KB with halves going up, so 511 bytes show as 0 KB and 512
    // as 1 KB. Thousands are grouped with commas whatever the number's length.
    for (const Case& c : {Case{0, "0 KB"}, Case{511, "0 KB"}, Case{512, "1 KB"}, Case{1024 * 987, "987 KB"},
                          Case{1024 * 1234, "1,234 KB"}, Case{1024LL * 1234567, "1,234,567 KB"}})
        EXPECT_EQ(FontSizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
    // Seconds are dropped and not rounded: 09:05:59 stays 09:05.
    EXPECT_EQ(FontTimeText(QDateTime(QDate(2024, 1, 31), QTime(9, 5, 59))), QStringLiteral("2024/01/31 09:05"));
    const QString ninety(90, u'x');
    EXPECT_EQ(CutFaceForList(ninety), QString(80, u'x') + QStringLiteral("..."));
    // 82 characters stay whole although a cut name keeps only 80, since 80 plus the three dots
    // would be 83 and longer than the name itself.
    EXPECT_EQ(CutFaceForList(QString(82, u'y')), QString(82, u'y'));
    // For a collection, recognised whatever the case of its extension, the row's face lists
    // several names and the sample uses the first. In a plain .ttf file the ampersand belongs to
    // the name, so the text is kept whole.
    EXPECT_EQ(SampleFaceOfRow(QStringLiteral("MS Gothic & MS PGothic"), QStringLiteral("/f/msgothic.TTC")),
              QStringLiteral("MS Gothic"));
    EXPECT_EQ(SampleFaceOfRow(QStringLiteral("A & B"), QStringLiteral("/f/ab.ttf")), QStringLiteral("A & B"));
    // The fallback drops the last word, ignoring a trailing blank, to reach the family's name.
    // With a single word nothing is left to try and the result is empty.
    EXPECT_EQ(SampleFaceFallback(QStringLiteral("IPAGothic Bold ")), QStringLiteral("IPAGothic"));
    EXPECT_EQ(SampleFaceFallback(QStringLiteral("IPAGothic")), QString());
}

TEST(InstalledFontRows, EveryColumnSortsBothWaysAndKeepsEqualRowsInOrder)
{
    // The rows hold two kinds of near-tie: two names that differ only in case, and two sizes of
    // 987 KB. The sizes are chosen so that comparing them as texts would give another order.
    const std::vector<KvFontRow> rows = {
        Row(QStringLiteral("beta"), QStringLiteral("/b.ttf"), 1234, QStringLiteral("2024/01/02 00:00")),
        Row(QStringLiteral("Alpha"), QStringLiteral("/c.ttf"), 987, QStringLiteral("2023/05/01 00:00")),
        Row(QStringLiteral("gamma"), QStringLiteral("/A.ttf"), 987, QStringLiteral("2025/01/01 00:00")),
        Row(QStringLiteral("alpha"), QStringLiteral("/d.ttf"), 5, QStringLiteral("2022/01/01 00:00")),
    };
    struct Case {
        int column;
        bool up;
        QStringList expected;
    };
    const Case cases[] = {
        {kColFace, true, {"Alpha", "alpha", "beta", "gamma"}},
        {kColFace, false, {"gamma", "beta", "alpha", "Alpha"}},
        {kColPath, true, {"gamma", "beta", "Alpha", "alpha"}},
        // 987 KB before 1,234 KB (not as texts); the two 987 KB rows keep their order.
        {kColSize, true, {"alpha", "Alpha", "gamma", "beta"}},
        {kColSize, false, {"beta", "Alpha", "gamma", "alpha"}},
        {kColTime, true, {"alpha", "Alpha", "beta", "gamma"}},
        {kColSample, true, {"beta", "Alpha", "gamma", "alpha"}},
    };
    for (const Case& c : cases) {
        // Each case sorts a fresh copy, because the order of equal rows depends on the order
        // before sorting.
        std::vector<KvFontRow> sorted = rows;
        SortFontRows(sorted, c.column, c.up);
        EXPECT_EQ(Faces(sorted), c.expected) << c.column << " " << c.up;
    }
}

// The dialog keeps its sort column, directions, view and column widths in this section. It is
// emptied around each test, so that one test's closing does not decide how the next dialog looks.
class SelectInstalledDlgTest : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteSection(kvsettings::kSectionInstalledDlg); }
    void TearDown() override { RegDeleteSection(kvsettings::kSectionInstalledDlg); }
    static std::vector<KvFontRow> Rows()
    {
        // Three rows in neither face nor size order. Sorted as texts the sizes would run 1,234,
        // 6,000, 987; as numbers 987 comes first.
        return {Row(QStringLiteral("Big"), QStringLiteral("/f/big.ttf"), 1234, QStringLiteral("2024/01/02 00:00")),
                Row(QStringLiteral("Small"), QStringLiteral("/f/small.ttf"), 987, QStringLiteral("2024/01/01 00:00")),
                Row(QStringLiteral("IPAGothic"), QStringLiteral("/f/ipag.ttf"), 6000,
                    QStringLiteral("2020/01/01 00:00"))};
    }
    template <typename T>
    static T* Control(QWidget& dlg, int id)
    {
        // A control's object name is its numeric id as text. The result is null if the id or the
        // type does not match, so most callers check it before use.
        return dlg.findChild<T*>(QString::number(id));
    }
};

TEST_F(SelectInstalledDlgTest, HeaderClicksSortBySizeAsNumbers)
{
    CSelectInstalledDlg dlg(Rows(), nullptr);
    QTreeWidget* list = dlg.List();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Big"));   // by face, ascending
    // Shown before the header is measured, as section positions and the mouse events need a
    // laid-out window.
    dlg.show();
    // A click on the size header: ascending first time, descending the second.
    const QHeaderView* header = list->header();
    const QPoint sizeHeader(header->sectionViewportPosition(kColSize) + 5, header->height() / 2);
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, sizeHeader);
    EXPECT_EQ(list->topLevelItem(0)->text(kColSize), QStringLiteral("987 KB"));
    EXPECT_EQ(list->topLevelItem(1)->text(kColSize), QStringLiteral("1,234 KB"));
    EXPECT_EQ(list->topLevelItem(2)->text(kColSize), QStringLiteral("6,000 KB"));
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, sizeHeader);
    EXPECT_EQ(list->topLevelItem(0)->text(kColSize), QStringLiteral("6,000 KB"));
    dlg.reject();
    // Closing with cancel also stores the sorting. The size column is stored as 2, and its
    // direction as 0 for descending; size and face name each have a direction setting of their
    // own.
    EXPECT_EQ(ReadSettingOrDefault(kvsettings::installeddlg::kSortColumn), 2u);
    EXPECT_EQ(ReadSettingOrDefault(kvsettings::installeddlg::kSortUpFileSize), 0u);
    EXPECT_EQ(ReadSettingOrDefault(kvsettings::installeddlg::kSortUpFaceName), 0u);
}

TEST_F(SelectInstalledDlgTest, SelectsByFaceAndOkNeedsARow)
{
    {
        CSelectInstalledDlg dlg(Rows(), nullptr);
        auto* ok = Control<QPushButton>(dlg, 1);
        ASSERT_NE(ok, nullptr);
        EXPECT_FALSE(ok->isEnabled());
        // Calling accept() directly bypasses the disabled OK button, so accept() has to check for
        // a row itself.
        dlg.accept();   // no row: stays open
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_TRUE(dlg.ChosenPath().isEmpty());
    }
    {
        // The face wins over the path.
        CSelectInstalledDlg dlg(Rows(), nullptr);
        // Both wishes are given, and they name different rows, so the selected item shows which
        // one wins.
        dlg.SetFaceToSelect(QStringLiteral("Small"));
        dlg.SetPathToSelect(QStringLiteral("/f/ipag.ttf"));
        dlg.show();
        ASSERT_NE(dlg.List()->currentItem(), nullptr);
        EXPECT_EQ(dlg.List()->currentItem()->text(0), QStringLiteral("Small"));
        EXPECT_TRUE(Control<QPushButton>(dlg, 1)->isEnabled());
    }
    CSelectInstalledDlg again(Rows(), nullptr);
    again.SetPathToSelect(QStringLiteral("/f/ipag.ttf"));
    again.show();
    QTreeWidget* list = again.List();
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(0), QStringLiteral("IPAGothic"));
    QTreeWidgetItem* item = list->findItems(QStringLiteral("Small"), Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr);
    // The row's rectangle is only of use for mouse events once the window is on screen and laid
    // out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    // The double click accepts the dialog, and the path must be that of the clicked row and not of
    // the row preselected by path.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(again.ChosenPath(), QStringLiteral("/f/small.ttf"));
}

// Selecting a row shows its sample line, far longer than the dialog is wide: the
// dialog keeps its size and OK and キャンセル stay where they were.
TEST_F(SelectInstalledDlgTest, TheSampleLineMovesNoButton)
{
    KV_REQUIRE(QFontDatabase::families().contains(QStringLiteral("IPAGothic"))) << "fonts-ipafont-gothic is not installed";
    CSelectInstalledDlg dlg(Rows(), nullptr);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* ok = Control<QPushButton>(dlg, 1);
    auto* cancel = Control<QPushButton>(dlg, 2);
    ASSERT_TRUE(ok && cancel);
    // The places are taken before a row is selected, while no sample line is shown yet.
    const QSize size = dlg.size();
    const QRect okPlace = ok->geometry(), cancelPlace = cancel->geometry();
    QTreeWidget* list = dlg.List();
    QTreeWidgetItem* item = list->findItems(QStringLiteral("IPAGothic"), Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    // Lets pending layout requests run. Without this a label that pushes the buttons aside would
    // do so only after the checks.
    QApplication::processEvents();
    // If the sample were empty, the unchanged geometry would prove nothing.
    ASSERT_FALSE(Control<QLabel>(dlg, 1335)->text().isEmpty()) << "no sample shown";
    EXPECT_EQ(dlg.size(), size);
    EXPECT_EQ(ok->geometry(), okPlace);
    EXPECT_EQ(cancel->geometry(), cancelPlace);
    dlg.reject();
}

// Rows of one face in files of one long folder: what the list shows of the path
// still tells them apart, and a collection's member has another picture than a file.
TEST_F(SelectInstalledDlgTest, RowsOfOneFaceShowTheirFileNamesAndWhetherTheyAreCollections)
{
    const QString folder = QStringLiteral("/usr/share/fonts/truetype/a-folder-name-long-enough-to-be-cut/");
    std::vector<KvFontRow> rows = {Row(QStringLiteral("Same"), folder + QStringLiteral("same-a.ttf"), 10, {}),
                                   Row(QStringLiteral("Same"), folder + QStringLiteral("same-m.ttc"), 10, {}),
                                   Row(QStringLiteral("Same"), folder + QStringLiteral("same-z.ttf"), 10, {})};
    // Only the middle row is marked as a collection. The mark is a field of the row, set apart
    // from the .ttc in its path.
    rows[1].collection = true;
    CSelectInstalledDlg dlg(rows, nullptr);
    dlg.resize(500, 300);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTreeWidget* list = dlg.List();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // A precondition of the test: the folder alone must be wider than the column, or the path
    // would fit and its shortening would not be tried.
    ASSERT_LT(list->columnWidth(kColPath), list->fontMetrics().horizontalAdvance(folder));
    const QImage shown = list->viewport()->grab().toImage();
    // Cuts one cell out of the painted list, so the comparison is of what the user sees and not of
    // the item's full text.
    auto cell = [&](int row, int column) {
        return shown.copy(list->visualRect(list->model()->index(row, column)));
    };
    // Rows 0 and 2 share their background colour; only the file name differs.
    EXPECT_NE(cell(0, kColPath), cell(2, kColPath)) << "the file names are cut off";
    // The counterpart to the check above: where the content is the same the pixels are equal, so
    // the difference in the path column comes from the file names.
    EXPECT_EQ(cell(0, kColFace), cell(2, kColFace));
    const QSize edge = list->iconSize();
    EXPECT_EQ(edge, QSize(CScreenDpi::ScaleX(16), CScreenDpi::ScaleX(16)));
    EXPECT_FALSE(list->topLevelItem(0)->icon(kColFace).isNull());
    // The pictures are compared at the size the list uses. The collection's differs from a plain
    // file's, while the two plain files share one.
    EXPECT_NE(list->topLevelItem(0)->icon(kColFace).pixmap(edge).toImage(),
              list->topLevelItem(1)->icon(kColFace).pixmap(edge).toImage());
    EXPECT_EQ(list->topLevelItem(0)->icon(kColFace).pixmap(edge).toImage(),
              list->topLevelItem(2)->icon(kColFace).pixmap(edge).toImage());
    dlg.reject();
}

// The list view shows the names alone: rows of one face (a family's styles in files of
// their own) add their file names there, and only there; choosing one still gives its file.
TEST_F(SelectInstalledDlgTest, TheListViewTellsRowsOfOneFaceApartByTheirFileNames)
{
    std::vector<KvFontRow> rows = {Row(QStringLiteral("Same"), QStringLiteral("/f/Same-Bold.ttf"), 10, {}),
                                   Row(QStringLiteral("Same"), QStringLiteral("/f/Same-Regular.ttf"), 10, {}),
                                   Row(QStringLiteral("Other"), QStringLiteral("/f/Other.ttf"), 10, {})};
    CSelectInstalledDlg dlg(rows, nullptr);
    dlg.show();
    QTreeWidget* list = dlg.List();
    // Sorted, so the comparison does not depend on how the list orders rows of the same face.
    const auto texts = [list] {
        QStringList t;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            t << list->topLevelItem(i)->text(kColFace);
        t.sort();
        return t;
    };
    Control<QPushButton>(dlg, 1062)->click();
    // The file name is added only where a face occurs more than once, so "Other" stays bare.
    // Button 1062 switches to the list view, and 1063 goes back to the columns, where the path
    // already tells the rows apart.
    EXPECT_EQ(texts(), (QStringList{"Other", "Same  (Same-Bold.ttf)", "Same  (Same-Regular.ttf)"}));
    Control<QPushButton>(dlg, 1063)->click();
    EXPECT_EQ(texts(), (QStringList{"Other", "Same", "Same"}));
    Control<QPushButton>(dlg, 1062)->click();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(kColFace) == QStringLiteral("Same  (Same-Regular.ttf)"))
            list->setCurrentItem(list->topLevelItem(i));
    }
    Control<QPushButton>(dlg, 1)->click();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    // The path comes from the row behind the item. Neither the bare face nor the text with the
    // file name added would be enough to find it otherwise.
    EXPECT_EQ(dlg.ChosenPath(), QStringLiteral("/f/Same-Regular.ttf"));
}

TEST_F(SelectInstalledDlgTest, OptionsApplyInPlaceAndAreStored)
{
    CSelectInstalledDlg dlg(Rows(), nullptr);
    dlg.show();
    auto* samples = Control<QCheckBox>(dlg, 1385);
    auto* tall = Control<QCheckBox>(dlg, 1386);
    auto* listView = Control<QPushButton>(dlg, 1062);
    ASSERT_TRUE(samples && tall && listView);
    QTreeWidget* list = dlg.List();
    EXPECT_TRUE(list->isColumnHidden(kColSample));
    // The tall rows are for the samples, so their box is available only while samples are drawn.
    EXPECT_FALSE(tall->isEnabled());
    const int lowRow = list->visualItemRect(list->topLevelItem(0)).height();

    samples->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(list->isColumnHidden(kColSample));
    // Read while the dialog is still open: the two check boxes store their state at the click, not
    // at closing.
    EXPECT_EQ(ReadSettingOrDefault(kvsettings::installeddlg::kDrawSample), 1u);
    ASSERT_TRUE(tall->isEnabled());
    tall->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_GT(list->visualItemRect(list->topLevelItem(0)).height(), lowRow);
    EXPECT_EQ(ReadSettingOrDefault(kvsettings::installeddlg::kLargeValueHeight), 1u);

    listView->click();
    EXPECT_TRUE(list->isColumnHidden(kColPath));
    // The list view has no sample column, so the option for it is disabled along with the hidden
    // columns.
    EXPECT_FALSE(samples->isEnabled());
    dlg.reject();
    // The view is read after closing; 3 is the value stored for the list view.
    EXPECT_EQ(ReadSettingOrDefault(kvsettings::installeddlg::kViewKind), 3u);
}

// Stored names count from 1, so column 0 is "ColumnWidth1". The result is 0 when nothing is
// stored, which no width used in these tests equals.
uint32_t StoredWidth(int column)
{
    uint32_t width = 0;
    if (!RegReadDWORD(kvsettings::kSectionInstalledDlg, QStringLiteral("ColumnWidth%1").arg(column + 1), width))
        return 0;
    return width;
}

TEST_F(SelectInstalledDlgTest, ColumnWidthsAreKeptWhileTheSampleColumnExists)
{
    // Turns the samples on before the first dialog is built, so that it starts with all five
    // columns.
    RegWriteDWORD(kvsettings::installeddlg::kDrawSample.section, kvsettings::installeddlg::kDrawSample.name, 1);
    // Five different widths, so a value stored under the wrong column would be noticed.
    const std::array<int, 5> chosen = {123, 234, 77, 140, 260};
    {
        // Nothing stored: the first two columns take shares of the list's width.
        CSelectInstalledDlg dlg(Rows(), nullptr);
        dlg.show();
        QTreeWidget* list = dlg.List();
        EXPECT_NEAR(list->columnWidth(kColFace), list->width() * 30 / 100, 1);
        EXPECT_NEAR(list->columnWidth(kColPath), list->width() * 25 / 100, 1);
        // Sizes and dates are not cut at their usual widths when the font is larger.
        for (const int column : {int(kColSize), int(kColTime)}) {
            // These columns take at least the larger of the scaled usual width and what their
            // content needs. The cast is there because QTreeView makes sizeHintForColumn()
            // protected, while the base class has it public.
            EXPECT_GE(list->columnWidth(column), static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(column))
                << column;
            EXPECT_GE(list->columnWidth(column), CScreenDpi::ScaleX(column == kColSize ? 60 : 100)) << column;
        }
        for (size_t i = 0; i < chosen.size(); ++i)
            list->setColumnWidth(int(i), chosen[i]);
        // Closed in the list view: the hidden columns keep the widths they had.
        Control<QPushButton>(dlg, 1062)->click();
        ASSERT_TRUE(list->isColumnHidden(kColPath));
        dlg.reject();
    }
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(StoredWidth(column), uint32_t(chosen[size_t(column)])) << column;

    {
        CSelectInstalledDlg dlg(Rows(), nullptr);
        dlg.show();
        // The dialog before this one closed in the list view, and that view was stored. Going back
        // to the columns must bring out the stored widths.
        Control<QPushButton>(dlg, 1063)->click();
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(dlg.List()->columnWidth(column), chosen[size_t(column)]) << column;
        // Without samples the list has four columns: nothing is stored at closing.
        Control<QCheckBox>(dlg, 1385)->click();
        // A width that must not reach the settings: after closing, the face column still has the
        // stored 123 and not 99.
        dlg.List()->setColumnWidth(kColFace, 99);
        dlg.reject();
    }
    EXPECT_EQ(StoredWidth(kColFace), uint32_t(chosen[0]));

    // A sample column stored too narrow to see gets its usual width back.
    RegWriteDWORD(kvsettings::installeddlg::kDrawSample.section, kvsettings::installeddlg::kDrawSample.name, 1);
    // The fifth name belongs to the sample column. Only its width of 3 is replaced, while the face
    // column keeps its stored 123.
    RegWriteDWORD(kvsettings::kSectionInstalledDlg, QStringLiteral("ColumnWidth5"), 3);
    CSelectInstalledDlg narrow(Rows(), nullptr);
    narrow.show();
    EXPECT_EQ(narrow.List()->columnWidth(kColSample), CScreenDpi::ScaleX(310));
    EXPECT_EQ(narrow.List()->columnWidth(kColFace), chosen[0]);
}

} // namespace

// The command through the real main frame: the chooser lists the installed fonts of
// the font services, and the chosen one opens as an installed font.
#include "shellfixture.h"
#include "platform/eudclinks.h"

namespace {

TEST(OpenInstalledCommand, OpensTheChosenFontAsInstalled)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "fonts-ipafont-gothic missing";
    RegDeleteSection(kvsettings::kSectionInstalledDlg);
    shelltest::Shell s;
    KvSystemFontResources resources;
    // The font services are reached through a global pointer and the object is local, so the
    // previous one is kept and put back before the object goes out of scope.
    KvFontResources* previous = SetFontResources(&resources);
    int seen = 0;
    // The handler is set up before the command is run, because Execute() is held up by the modal
    // dialog until the handler closes it. The counter then shows that the dialog came up exactly
    // once.
    shelltest::WhenModal<CSelectInstalledDlg>(
        [](CSelectInstalledDlg* d) {
            // No CFF font is offered; the IPA Gothic file is.
            QTreeWidgetItem* ipag = nullptr;
            for (int i = 0; i < d->List()->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = d->List()->topLevelItem(i);
                EXPECT_FALSE(item->text(kColPath).contains(QStringLiteral("NotoSansCJK")));
                if (item->text(kColPath) == ipafonts::kIpaGothic)
                    ipag = item;
            }
            if (!ipag) {
                ADD_FAILURE() << "IPA Gothic not listed";
                // The dialog is closed even when the font is not found. Returning with it open
                // would leave the command waiting.
                d->reject();
                return;
            }
            d->List()->setCurrentItem(ipag);
            shelltest::ControlById<QPushButton>(d, 1)->click();
        },
        &seen);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kFileOpenInstalled));
    EXPECT_EQ(seen, 1);
    shelltest::Shell::Settle();
    SetFontResources(previous);
    ASSERT_EQ(s.tmpl->Documents().size(), 1u);
    auto* doc = dynamic_cast<KvFontDocument*>(s.tmpl->Documents().front().get());
    ASSERT_NE(doc, nullptr);
    // The path alone would also fit a font opened as an ordinary file. The flag and the face name
    // below show that the document knows it was opened as an installed font.
    EXPECT_EQ(doc->Doc().GetPathName(), ipafonts::kIpaGothic);
    EXPECT_EQ(doc->Doc().m_bInstalledFont, 1);
    EXPECT_EQ(doc->Doc().m_strInstalledFaceName, QStringLiteral("IPAGothic"));
    RegDeleteSection(kvsettings::kSectionInstalledDlg);
}

} // namespace
