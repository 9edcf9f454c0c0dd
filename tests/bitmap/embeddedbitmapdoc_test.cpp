// The embedded-bitmap window's document: Save and Save As are those of the main
// frame's current font document, and nothing happens without one.

#include "bitmapfontbuilder.h"
#include "fakedocumentframe.h"
#include "fakehost.h"
#include "testenv.h"

#include "bitmap/embeddedbitmapdoc.h"
#include "document/kanveldoc.h"
#include "fontfile/ebdttable.h"
#include "framework/commandids.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Checks that save commands given to the embedded-bitmap document reach the host's current font
// document, and that nothing is saved when there is none. A scripted host counts the requests and
// passes them to a real font document, which writes to a temporary folder. The fixture opens a
// generated font and edits one pixel, so the document starts out modified and the saved files can
// be compared with the edited bits.
class ScriptedHost final : public KvEmbeddedBitmapDocHost {
public:
    CKanvelDoc* CurrentFontDocument() override { return current; }
    void RunFontSave(CKanvelDoc& doc) override
    {
        ++saves;
        doc.DoFileSave();
    }
    void RunFontSaveAs(CKanvelDoc& doc) override
    {
        ++savesAs;
        doc.DoSave(saveAsTarget, true);
    }
    bool UpdateFontSave(CKanvelDoc& doc) override { return doc.IsModified(); }
    bool UpdateFontSaveAs(CKanvelDoc&) override { return true; }

    // Null until a test assigns it, so each test starts with no current font document.
    CKanvelDoc* current = nullptr;
    QString saveAsTarget;
    int saves = 0, savesAs = 0;
};

class EmbeddedBitmapDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<bitmapfont::Glyph> glyphs = {bitmapfont::Glyph::Pattern(1, 10, 12, 0, 14, 10),
                                                 bitmapfont::Glyph::Pattern(2, 11, 13, 0, 14, 11)};
        const testfont::Bytes font = bitmapfont::Font({{16, 1, {{1, 7, 1, 2, glyphs}}}}, 4);
        path = dir + QStringLiteral("/font.ttf");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testfont::ToQByteArray(font));
        // Closed before the document opens the same path, so that the buffered bytes are on disk.
        f.close();
        ASSERT_TRUE(doc.OnOpenDocument(path)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        const uint8_t* bits = nullptr;
        int32_t w = 0, h = 0;
        std::array<uint8_t, 8> m{};
        ASSERT_TRUE(doc.GetEmbeddedBitmap(1, 0x41, 0, bits, w, h, m));
        doc.SetEmbeddedBitmapPixel(1, 0, 0, 0, 2);
        doc.PushEmbeddedBitmapHistory(1, 0);
        // Copied, so the later comparison does not depend on the document's own buffer. The
        // 16-pixel strike takes 2 bytes per row, and 16 rows make 32 bytes.
        edited = std::vector<uint8_t>(doc.GetEmbeddedBitmapBits(1, 0), doc.GetEmbeddedBitmapBits(1, 0) + 32);
    }

    FakeHost host;
    FakeDocumentFrame frame;
    const QString dir = testenv::MakeTempDir();
    QString path;
    CKanvelDoc doc;
    std::vector<uint8_t> edited;
    // Declared before bitmapDoc, which is constructed with a reference to it; members are
    // destroyed in reverse order, so the host also outlives it.
    ScriptedHost shell;
    CEmbeddedBitmapDoc bitmapDoc{shell};
};

} // namespace

TEST_F(EmbeddedBitmapDocTest, WithoutACurrentFontDocumentNothingHappens)
{
    bitmapDoc.OnFileSave();
    bitmapDoc.OnFileSaveAs();
    EXPECT_EQ(shell.saves + shell.savesAs, 0);
    // An empty optional means there is no document to ask, unlike a held false, which means Save
    // is disabled.
    EXPECT_FALSE(bitmapDoc.OnUpdateFileSave().has_value());
    EXPECT_FALSE(bitmapDoc.OnUpdateFileSaveAs().has_value());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(bitmapDoc.OnCommand(57634));
}

// The window's Save and Save As are the font's own, as its outline window has them:
// a font another program made is saved too (its own commands say when they refuse).
TEST_F(EmbeddedBitmapDocTest, SaveAndSaveAsAreTheFontsOwnWhateverMadeTheFont)
{
    ASSERT_FALSE(doc.IsMadeByProgram());
    shell.current = &doc;
    EXPECT_EQ(bitmapDoc.OnUpdateFileSave(), std::optional<bool>(true));
    EXPECT_EQ(bitmapDoc.OnUpdateFileSaveAs(), std::optional<bool>(true));

    EXPECT_TRUE(bitmapDoc.OnCommand(kvcmd::kFileSave));
    EXPECT_EQ(shell.saves, 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(bitmapfont::SavedImage(path, 1, 0), edited);
    // The save cleared the modified flag, so the host now answers false, but an answer is still
    // present.
    EXPECT_EQ(bitmapDoc.OnUpdateFileSave(), std::optional<bool>(false));

    shell.saveAsTarget = dir + QStringLiteral("/other.ttf");
    EXPECT_TRUE(bitmapDoc.OnCommand(kvcmd::kFileSaveAs));
    EXPECT_EQ(shell.savesAs, 1);
    // Save As still writes the edited bitmap although the preceding Save left nothing modified.
    EXPECT_EQ(bitmapfont::SavedImage(shell.saveAsTarget, 1, 0), edited);
}
