// The font document's construction (defaults, preferences from the settings store,
// the template font) and tear-down (the last document resets the main frame's
// font state; temporary files and tool windows go with the document).

#include "fakedocumentframe.h"
#include "testenv.h"

#include "document/kanveldoc.h"
#include "platform/apppaths.h"
#include "platform/otherinstances.h"
#include "platform/screenmetrics.h"
#include "platform/settingsstore.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The main frame, script host, other instances and screen, recording what the
// document asks of them.
constexpr unsigned kShellRoles = FakeDocumentFrame::kFrame | FakeDocumentFrame::kAutomation |
                                 FakeDocumentFrame::kInstances | FakeDocumentFrame::kScreenDpi;

class FakeWindow final : public KvDocumentWindow {
public:
    explicit FakeWindow(bool* destroyed) : m_destroyed(destroyed) {}
    ~FakeWindow() override { *m_destroyed = true; }
    void Close() override {}

private:
    bool* m_destroyed;
};

// The live document count and the settings store are shared by all tests in the process, so each
// test starts by checking the one and emptying the other.
class KanvelDocTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A document left over from an earlier test would upset the count checks. A fatal failure
        // in SetUp makes gtest skip the test body.
        ASSERT_EQ(CKanvelDoc::LiveDocumentCount(), 0);
        // Clearing before the test rather than after it also removes values left by tests outside
        // this fixture.
        RegDeleteSection(QStringLiteral("Settings"));
        RegDeleteSection(QStringLiteral("Debug"));
    }
};

// Stores one number as the document will find it. A failed ASSERT leaves only this helper and not
// the calling test, which goes on with the value missing.
void Store(const char* section, const char* key, uint32_t value)
{
    ASSERT_TRUE(RegWriteDWORD(QString::fromLatin1(section), QString::fromLatin1(key), value));
}

} // namespace

TEST_F(KanvelDocTest, FreshDocumentHasItsDefaults)
{
    CKanvelDoc doc;
    // View 0 exists before any font is opened, so m_arrViewData[0] can be used right after
    // construction.
    ASSERT_EQ(doc.m_arrViewData.size(), 1u);
    EXPECT_EQ(doc.m_arrViewData[0].m_charData.m_nGlyphIndex, 0xFFFF);
    EXPECT_EQ(doc.m_arrViewData[0].m_nUndoPos, -1);
    EXPECT_EQ(doc.m_nNextViewIndex, 0);
    EXPECT_TRUE(doc.m_arrCharTbl.empty());
    // The loop covers the whole array whatever its length, so a slot added later must also start
    // at -1.
    for (int32_t slot : doc.m_nTableSlots)
        EXPECT_EQ(slot, -1);
    EXPECT_EQ(doc.m_head.unitsPerEm, 1024);
    EXPECT_EQ(doc.m_dDataVersion, 1.0);
    EXPECT_EQ(doc.m_nFontKind, 0);
    EXPECT_EQ(doc.m_nNativeCodeType, 3);
    EXPECT_EQ(doc.m_nFirstCode, 1);
    EXPECT_EQ(doc.m_nLastCode, 0xFFFF);
    EXPECT_EQ(doc.m_bIsFont, 0);
    EXPECT_EQ(doc.m_bFixedWidth, 0);
    EXPECT_EQ(doc.m_bLoadFailed, 0);
    EXPECT_EQ(doc.m_bOpenedByAutomation, 0);
    EXPECT_FALSE(doc.m_cmap.hasFormat4);
    EXPECT_TRUE(doc.m_gsub.vertPairs.empty());
    EXPECT_EQ(doc.m_pRelationshipWnd, nullptr);
    EXPECT_EQ(doc.m_lfDisplay.lfHeight, -34);
    EXPECT_EQ(doc.m_lfDisplay.lfCharSet, kShiftJisCharset);
    EXPECT_EQ(doc.m_lfDisplay.lfFaceName, QString());
    EXPECT_EQ(doc.FaceName(), QString());
    EXPECT_EQ(CKanvelDoc::LiveDocumentCount(), 1);
}

// SetUp has emptied both sections, so the document's loading finds no values and every number here
// is a default.
TEST_F(KanvelDocTest, PreferencesKeepTheirDefaultsWhenNothingIsStored)
{
    // This object never has Load() called on it, so it shows the initial values of the struct
    // alone.
    const KvDocPreferences defaults;
    CKanvelDoc doc;
    const KvDocPreferences& p = doc.m_prefs;
    EXPECT_EQ(p.nGridSize, 4);
    EXPECT_EQ(p.bSnapToGrid, 1);
    EXPECT_EQ(p.nViewGridSizeMin, 8);
    EXPECT_EQ(p.bAddHint, 1);
    EXPECT_EQ(p.bDispTmplFontWhenNoPoint, 0);
    EXPECT_EQ(p.PasteTolerance, 8);
    EXPECT_EQ(p.bVertCenterIsHalfWidth, 1);
    EXPECT_EQ(p.nPointDblClkMode, 1);
    EXPECT_EQ(p.nContourDblClkMode, 1);
    EXPECT_EQ(p.EmbeddedBitmapSeparately, 0);
    EXPECT_EQ(p.nBoundingBoxOffset, (std::array<int32_t, 4>{}));
    EXPECT_TRUE(p.TemplateFontName.isEmpty());
    // Compared with the untouched struct instead of a number: the check is that loading leaves the
    // field alone, whichever default it has.
    EXPECT_EQ(p.bEnableDragContourLine, defaults.bEnableDragContourLine);
}

// Every row is stored first and a single document then reads them all, so a key read into the
// wrong field shows up as a wrong value in some row.
TEST_F(KanvelDocTest, PreferencesAreReadAndNormalised)
{
    struct Case {
        const char* section;
        const char* key;
        uint32_t stored;
        // A pointer to member lets one loop check a different field for each row; it can only name
        // int32_t fields.
        int32_t KvDocPreferences::*field;
        int32_t expected;
    };
    // Many flags become 1 for any nonzero value, as bSnapToGrid does with 5, but a leading b does
    // not guarantee this: bAutoOnRetouchRotate keeps its 5. Negative numbers are stored as large
    // unsigned ones: -5 becomes 0xFFFFFFFB, which the grid minimum turns into 1000, while -2 for
    // PasteTolerance falls back to 8.
    const Case cases[] = {
        {"Settings", "nGridSize", 16, &KvDocPreferences::nGridSize, 16},
        {"Settings", "bSnapToGrid", 5, &KvDocPreferences::bSnapToGrid, 1},
        {"Settings", "bAdjustGrid", 0, &KvDocPreferences::bAdjustGrid, 0},
        {"Settings", "nViewGridSizeMin", uint32_t(-5), &KvDocPreferences::nViewGridSizeMin, 1000},
        {"Settings", "bEnableInternalClickSelRect", 0, &KvDocPreferences::bEnableInternalClickSelRect, 0},
        {"Settings", "bEnableClickSelectLine", 7, &KvDocPreferences::bEnableClickSelectLine, 1},
        {"Settings", "bDispSelectLineBold", 0, &KvDocPreferences::bDispSelectLineBold, 0},
        {"Settings", "bDispSelectPointBold", 0, &KvDocPreferences::bDispSelectPointBold, 0},
        {"Settings", "bDispTmplFontWhenNoPoint", 2, &KvDocPreferences::bDispTmplFontWhenNoPoint, 1},
        {"Settings", "bAddHint", 0, &KvDocPreferences::bAddHint, 0},
        {"Settings", "bAutoOnRetouchRotate", 5, &KvDocPreferences::bAutoOnRetouchRotate, 5},
        {"Settings", "bEnableDragContourLine", 0, &KvDocPreferences::bEnableDragContourLine, 0},
        {"Settings", "bDrawCoordinateValue", 3, &KvDocPreferences::bDrawCoordinateValue, 1},
        {"Debug", "EmbeddedBitmapSeparately", 1, &KvDocPreferences::EmbeddedBitmapSeparately, 1},
        {"Settings", "PasteTolerance", uint32_t(-2), &KvDocPreferences::PasteTolerance, 8},   // outside 4..20: the default
        {"Settings", "bSetWidthBySideBearing", 9, &KvDocPreferences::bSetWidthBySideBearing, 1},
        {"Settings", "bSetHeightBySideBearing", 1, &KvDocPreferences::bSetHeightBySideBearing, 1},
        {"Settings", "bVertCenterIsHalfWidth", 0, &KvDocPreferences::bVertCenterIsHalfWidth, 0},
        {"Settings", "nSelectGaijiCodeDlgCodeKind", 2, &KvDocPreferences::nSelectGaijiCodeDlgCodeKind, 2},
        {"Settings", "nFntSlctDlgCodeKind", 3, &KvDocPreferences::nFntSlctDlgCodeKind, 3},
        {"Debug", "EditVert", 4, &KvDocPreferences::EditVert, 4},
        {"Debug", "EnableInstalledSave", 1, &KvDocPreferences::EnableInstalledSave, 1},
        {"Settings", "nPointDblClkMode", 0, &KvDocPreferences::nPointDblClkMode, 0},
        {"Settings", "nContourDblClkMode", 2, &KvDocPreferences::nContourDblClkMode, 2},
    };
    // Storing must come before the construction below, because the document loads its preferences
    // while it is being constructed.
    for (const Case& c : cases)
        Store(c.section, c.key, c.stored);
    CKanvelDoc doc;
    for (const Case& c : cases)
        EXPECT_EQ(doc.m_prefs.*c.field, c.expected) << c.key;

    // The grid minimum: below 1000 as stored, 1000 and above (unsigned) become 1000.
    for (const auto& [stored, expected] : std::vector<std::pair<uint32_t, int32_t>>{{999, 999}, {1000, 1000}, {0x80000000u, 1000}}) {
        Store("Settings", "nViewGridSizeMin", stored);
        // A fresh object for each value, so a result from the previous pass cannot satisfy the
        // check. Load() works without a document.
        KvDocPreferences p;
        p.Load();
        // 0x80000000 is negative as an int32_t, so a signed comparison would take it for a number
        // below 1000 and keep it. The expected 1000 pins the unsigned one.
        EXPECT_EQ(p.nViewGridSizeMin, expected) << stored;
    }
}

// The offsets are all or nothing: either four numbers are read with the flag set, or all four stay
// 0.
TEST_F(KanvelDocTest, BoundingBoxOffsetsNeedTheFlagAndFourNumbers)
{
    struct Case {
        uint32_t flag;
        const char* text;
        std::array<int32_t, 4> expected;
    };
    // Blanks and a plus sign may stand before a number, and text after the fourth number is
    // ignored. A blank before a comma ends the reading, so "1 ,2,3,4" gives zeros. "1,2,3" also
    // gives four zeros and not 1, 2, 3, 0. Numbers too large for int32_t stop at its limits.
    const Case cases[] = {
        {1, "10,-20,30,40", {10, -20, 30, 40}},
        {1, " 1, 2, +3,4 trailing", {1, 2, 3, 4}},
        {1, "1,2,3", {}},
        {1, "1,2,x,4", {}},
        {1, "1 ,2,3,4", {}},
        {1, "", {}},
        {0, "10,20,30,40", {}},
        {1, "99999999999,-99999999999,0,0", {INT32_MAX, INT32_MIN, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both values are written for every row, since the store keeps what the previous row left.
        // The row with flag 0 has four valid numbers, so its zeros can only come from the flag.
        Store("Settings", "bSaveRegBoundingBoxOffset", c.flag);
        ASSERT_TRUE(RegWriteString(QStringLiteral("Settings"), QStringLiteral("nBoundingBoxOffset"), QString::fromLatin1(c.text)));
        KvDocPreferences p;
        p.Load();
        // The flag keeps its stored value even when the text is unusable.
        EXPECT_EQ(p.bSaveRegBoundingBoxOffset, int32_t(c.flag));
        EXPECT_EQ(p.nBoundingBoxOffset, c.expected);
    }
}

TEST_F(KanvelDocTest, TemplateFontMustBeInstalled)
{
    // A stored name that no installed family has is replaced by an installed one.
    ASSERT_TRUE(RegWriteString(QStringLiteral("Settings"), QStringLiteral("TemplateFontName"),
                               QStringLiteral("No Such Family Kanvel")));
    CKanvelDoc doc;
    // The preference keeps the stored name although no such family exists; only the font returned
    // by TemplateFont() carries the replacement.
    EXPECT_EQ(doc.m_prefs.TemplateFontName, QStringLiteral("No Such Family Kanvel"));
    const QString chosen = doc.TemplateFont().lfFaceName;
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_NE(chosen, doc.m_prefs.TemplateFontName);
    // What was chosen is installed, so it is kept as it is when stored.
    EXPECT_EQ(CKanvelDoc::FindTemplateFont(chosen).lfFaceName, chosen);
    // An empty name ends in the same fallback as an unknown one.
    EXPECT_EQ(CKanvelDoc::FindTemplateFont(QString()).lfFaceName, chosen);

    // FindTemplateFont returns the requested name only if that family is installed, so the call
    // itself serves as the probe. Without IPAGothic the checks inside are skipped and the test
    // still passes.
    if (CKanvelDoc::FindTemplateFont(QStringLiteral("IPAGothic")).lfFaceName == QStringLiteral("IPAGothic")) {
        const KvLogFont gothic = CKanvelDoc::FindTemplateFont(QStringLiteral("IPAGothic"));
        EXPECT_EQ(gothic.lfCharSet, kShiftJisCharset);
        EXPECT_EQ(gothic.lfWeight, kFontWeightNormal);
    }
}

// Documents are destroyed one at a time to show which steps belong to each of them and which only
// to the last. Each one releases its own lock, but the main frame is reset and the setting written
// only when the count falls to 0.
TEST_F(KanvelDocTest, LastDocumentResetsTheMainFrame)
{
    FakeDocumentFrame shell(kShellRoles);
    shell.m_hasMainFrame = true;
    shell.m_charTableOpen = true;
    auto first = std::make_unique<CKanvelDoc>();
    auto second = std::make_unique<CKanvelDoc>();
    EXPECT_EQ(CKanvelDoc::LiveDocumentCount(), 2);
    EXPECT_EQ(shell.m_locks, 2);

    first.reset();
    // 7 is neither of the values the document writes, so the later check for 1 proves that the
    // setting was really read.
    uint32_t stored = 7;
    EXPECT_FALSE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), stored));
    EXPECT_TRUE(shell.m_teardownCalls.isEmpty());
    EXPECT_EQ(shell.m_locks, 1);

    // The address is kept only for the comparison below. After the reset it points to a destroyed
    // document and must not be dereferenced.
    CKanvelDoc* last = second.get();
    second.reset();
    EXPECT_TRUE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), stored));
    EXPECT_EQ(stored, 1u);
    // Comparing the lists checks the order as well as the calls: the current document is cleared
    // first and the shared path last.
    EXPECT_EQ(shell.m_teardownCalls, (QStringList{QStringLiteral("ClearCurrentDocument"), QStringLiteral("CloseCharTableWnd"),
                                          QStringLiteral("ResetEudcState"), QStringLiteral("ClearSharedOpenFilePath")}));
    EXPECT_EQ(shell.m_clearedDoc, last);
    EXPECT_EQ(shell.m_locks, 0);
    EXPECT_EQ(CKanvelDoc::LiveDocumentCount(), 0);

    // Without the character table, 0 is stored; without a main frame nothing but the
    // shared block is touched.
    shell.m_teardownCalls.clear();
    shell.m_charTableOpen = false;
    // A document created and destroyed at once takes the count from 0 to 1 and back, so it goes
    // through the last document's tear-down again.
    std::make_unique<CKanvelDoc>().reset();
    EXPECT_TRUE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), stored));
    EXPECT_EQ(stored, 0u);
    shell.m_teardownCalls.clear();
    shell.m_hasMainFrame = false;
    shell.m_charTableOpen = true;
    std::make_unique<CKanvelDoc>().reset();
    EXPECT_EQ(shell.m_teardownCalls, QStringList{QStringLiteral("ClearSharedOpenFilePath")});
    // The table is marked open here, so a write would have stored 1. The 0 left by the previous
    // document shows that nothing was written without a main frame.
    EXPECT_TRUE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), stored));
    EXPECT_EQ(stored, 0u);
}

TEST_F(KanvelDocTest, ShellStateReachesTheDocument)
{
    FakeDocumentFrame shell(kShellRoles);
    // Both values must be set before the document exists, because it takes them over during
    // construction.
    shell.m_automation = true;
    shell.m_dpi = 144;
    CKanvelDoc doc;
    EXPECT_EQ(doc.m_bOpenedByAutomation, 1);
    // The fresh document's height of -34 scaled by 144/96, that is by 1.5, gives -51.
    EXPECT_EQ(doc.m_lfDisplay.lfHeight, -51);
}

TEST_F(KanvelDocTest, TearDownRemovesTemporaryFilesAndToolWindows)
{
    const QString dir = testenv::MakeTempDir();
    const QString a = dir + QStringLiteral("/a.tmp");
    const QString b = dir + QStringLiteral("/b.tmp");
    for (const QString& path : {a, b}) {
        QFile f(path);
        // Opening for writing creates an empty file. It is closed again at the end of each pass,
        // so no handle is open when the document removes it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    bool relationshipGone = false;
    bool previewGone = false;
    {
        // The inner block ends the document's life before the checks, while the flags outside it
        // remain valid for the windows to set.
        CKanvelDoc doc;
        // The third path never existed, so the list may name files that are already gone without
        // disturbing the tear-down.
        doc.m_arrTempFiles << a << b << dir + QStringLiteral("/never-made.tmp");
        doc.m_pRelationshipWnd = std::make_unique<FakeWindow>(&relationshipGone);
        doc.m_pPreviewWnd = std::make_unique<FakeWindow>(&previewGone);
    }
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(relationshipGone);
    EXPECT_TRUE(previewGone);
}

TEST_F(KanvelDocTest, TraceLogRecordsConstructionAndDestruction)
{
    const QString log = testenv::MakeTempDir() + QStringLiteral("/trace.txt");
    {
        // The log starts out empty, so the text read at the end was written while logging was on.
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Path and switch are static state that outlives the test. The path is set before logging goes
    // on and cleared after it goes off, so logging is never on without a path here, and later
    // tests find it off.
    KvAppPaths::SetLogPath(log);
    KvAppPaths::SetLoggingOn(true);
    { CKanvelDoc doc; }
    KvAppPaths::SetLoggingOn(false);
    KvAppPaths::SetLogPath(QString());
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("CKanvelDoc() コンストラクタ実行"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("~CKanvelDoc() デストラクタ実行"))) << text.toStdString();
}
