// The glyph preview window in the program: command 33329 on a real child frame of
// the IPA font opens it in the document's slot, its frames take the font's
// installed face and follow the edited character and a change of the installed face,
// and the command closes it again.

#include "chartable/glyphpreviewwnd.h"
#include "document/fontkind.h"
#include "document/kanveldoc.h"
#include "document/toolwindows.h"
#include "editview/kanvelview.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "platform/installedfonts.h"
#include "platform/settingsstore.h"
#include "shell/childframe.h"
#include "shell/previewwndhost.h"

#include "fakehost.h"
#include "ipafonts.h"
#include "require.h"
#include "shellfixture.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(PreviewWindowHost, TheCommandOpensFollowsAndClosesTheDocumentsWindow)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "the IPA font is not installed";
    QFile::remove(CGlyphPreviewView::DefaultFilePath());
    auto shell = std::make_unique<shelltest::Shell>();
    const KvToolWindowKinds before = ToolWindowKinds().Get();
    InstallPreviewWindowKind(shell->frame);
    KvFontDocument* font = shell->OpenIpag();
    ASSERT_NE(font, nullptr);
    CKanvelDoc& doc = font->Doc();
    CKanvelView* view = shell->Active()->GetActiveOutlineView();
    ASSERT_NE(view, nullptr);
    // The file is the installed font's own (as "open installed font" marks it), so
    // no temporary installation is asked for.
    doc.m_bInstalledFont = 1;

    ASSERT_TRUE(CommandRouter().Update(kvcmd::kViewPreview).IsEnabled());
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kViewPreview));
    auto* host = dynamic_cast<KvPreviewWindow*>(doc.m_pPreviewWnd.get());
    ASSERT_NE(host, nullptr);
    CGlyphPreviewWnd* wnd = host->Window();
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_EQ(wnd->windowTitle(), QStringLiteral("プレビュー - IPAゴシック"));
    const uint32_t shown = doc.CodeToUnicode(uint32_t(view->GetCurrentCode()), view->GetCurrentCodeType(),
                                             doc.m_nFontKind);
    ASSERT_EQ(wnd->View()->Frames().size(), 4u);
    auto* one = dynamic_cast<CPreview1CodeMultiSizeWaku*>(wnd->View()->Frames()[0].get());
    EXPECT_EQ(one->m_code, shown);
    EXPECT_EQ(one->m_faceName, QStringLiteral("IPAゴシック"));
    EXPECT_NE(wnd->View()->Faces().Face(one->m_faceName), nullptr);

    // The next character in the same edit window: the frames follow it.
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kViewNextSame));
    const uint32_t next = doc.CodeToUnicode(uint32_t(view->GetCurrentCode()), view->GetCurrentCodeType(),
                                            doc.m_nFontKind);
    ASSERT_NE(next, shown);
    EXPECT_EQ(one->m_code, next);
    auto* multi = dynamic_cast<CPreview1SizeMultiCodeWaku*>(wnd->View()->Frames()[2].get());
    EXPECT_EQ(multi->m_chars, (std::vector<tagGLYPHPREVIEWCHAR>{{shown, 0, 0}, {next, 0, 0}}));

    // The font's installed face changes (installed again by a save, a macro's too):
    // the face the view holds goes, and the one the family names now is drawn. Here the
    // view holds another font's face under the font's name, as it held a deleted copy.
    const QString face = one->m_faceName;
    wnd->View()->Faces().SetFaceFile(face, {ipafonts::kIpaexGothic, 0});
    ASSERT_NE(wnd->View()->Faces().Face(face), nullptr);
    ASSERT_EQ(wnd->View()->Faces().Face(face)->FamilyName(), QStringLiteral("IPAexGothic"));
    doc.FollowInstalledFace();
    ASSERT_NE(wnd->View()->Faces().Face(face), nullptr);
    EXPECT_EQ(wnd->View()->Faces().Face(face)->FamilyName(), QStringLiteral("IPAGothic"));

    ASSERT_TRUE(CommandRouter().Update(kvcmd::kViewPreview).IsChecked());
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kViewPreview));
    EXPECT_EQ(doc.m_pPreviewWnd, nullptr);
    shelltest::Shell::Settle();
    shell.reset();
    ToolWindowKinds().Install(before);
}

// A Western or symbol font's preview is captioned by the font's English face name,
// not by the Japanese one its installed copy may be listed under first, and its frames
// draw that face: a save writes English names only. When the document's face changes
// (a save), the frames that draw the document's font follow it; one given a face of
// its own keeps it.
TEST(PreviewWindowHost, AWesternOrSymbolFontIsCaptionedAndDrawnByItsEnglishName)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "the IPA font is not installed";
    QFile::remove(CGlyphPreviewView::DefaultFilePath());
    auto shell = std::make_unique<shelltest::Shell>();
    KvFontDocument* font = shell->OpenIpag();
    ASSERT_NE(font, nullptr);
    CKanvelDoc& doc = font->Doc();
    doc.m_bInstalledFont = 1;
    ASSERT_EQ(doc.m_strNames[kNameFamilyEn], QStringLiteral("IPAGothic"));
    const std::pair<int32_t, QString> cases[] = {{kFontKindJapanese, QStringLiteral("プレビュー - IPAゴシック")},
                                                 {kFontKindWestern, QStringLiteral("プレビュー - IPAGothic")},
                                                 {kFontKindSymbol, QStringLiteral("プレビュー - IPAGothic")}};
    for (const auto& [kind, caption] : cases) {
        doc.m_nFontKind = kind;
        KvPreviewWindow preview(doc, shell->frame);
        ASSERT_NE(preview.Window(), nullptr);
        EXPECT_EQ(preview.Window()->windowTitle(), caption) << "font kind " << kind;
        const KvPreviewFrames& frames = preview.Window()->View()->Frames();
        ASSERT_EQ(frames.size(), 4u);
        for (const auto& frame : frames)
            EXPECT_EQ(frame->m_faceName, caption.mid(8)) << "font kind " << kind;
        EXPECT_NE(preview.Window()->View()->Faces().Face(frames[0]->m_faceName), nullptr);

        // A face the frames no longer find (the name a save dropped), and a frame with
        // a face of its own: after a save the first draws the document's face again.
        frames[0]->m_faceName = QStringLiteral("ＩＰＡ旧名");
        frames[1]->m_bOtherFont = true;
        frames[1]->m_faceName = QStringLiteral("IPAexGothic");
        preview.FollowActiveChar();
        EXPECT_EQ(frames[0]->m_faceName, caption.mid(8)) << "font kind " << kind;
        EXPECT_EQ(frames[1]->m_faceName, QStringLiteral("IPAexGothic")) << "font kind " << kind;
    }
    doc.m_nFontKind = kFontKindJapanese;
    shelltest::Shell::Settle();
    shell.reset();
}

} // namespace
