// The typeface-name glyph import (the order of the characters, the width rule, a
// failed import that leaves the glyph alone), the choice of the typeface a gaiji font
// is linked to, and the characters the edit windows show.

#include "commands/doccommands.h"
#include "commands/guidecommandsother.h"
#include "document/kanveldoc.h"
#include "fakeactiveedit.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "pointlists.h"
#include "require.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using pointlists::Pt;

// A rectangle from x0 to x1, 700 units high, starting at the lower left corner. The tests
// recognise an outline by its first point's x, and the width rule depends on x0 and x1.
std::vector<CGlyphPoint> Box(int x0, int x1)
{
    return {Pt(x0, 0, 0x0101), Pt(x1, 0, 1), Pt(x1, 700, 1), Pt(x0, 700, 0x0201)};
}

// One editing state that each character is opened into, as the current window.
class FakeSteps final : public KvNameGlyphImportSteps {
public:
    // A snapshot is what copies the edited character back into m_glyphs, so a change made without
    // one is lost, as it would be in the window. The callback holds this object's address, so the
    // object must stay where it is.
    explicit FakeSteps(CKanvelDoc& doc) : m_edit(doc)
    {
        // What the window keeps for the character.
        m_edit.m_onSnapshot = [this] { m_glyphs[m_current] = m_edit.Char(); };
    }

    bool OpenChar(uint32_t code) override
    {
        // Recorded before the refusal below, so m_opened shows attempts that failed too, in order.
        m_opened.push_back(code);
        if (m_unopenable.count(code))
            return false;
        CCharData& c = m_edit.Char();
        // A code without a prepared glyph gets an empty one here. The copy overwrites the whole
        // character, so the code and its kind have to be set after it.
        c = m_glyphs[code];
        c.m_nCode = int32_t(code);
        c.m_nCodeType = kCodeTypeUnicode;
        c.m_bWidthLock = 0;
        // Set last, once the character is open, as it decides which glyph the next snapshot is
        // stored under.
        m_current = code;
        return true;
    }
    KvActiveEdit* Edit() override { return &m_edit; }
    // A character the font lacks gives nullopt, which is different from an empty outline such as a
    // blank has.
    std::optional<std::vector<CGlyphPoint>> ImportOutline(uint32_t code) override
    {
        const auto it = m_font.find(code);
        if (it == m_font.end())
            return std::nullopt;
        return it->second;
    }

    FakeActiveEdit m_edit;
    uint32_t m_current = 0;
    std::map<uint32_t, CCharData> m_glyphs;
    std::map<uint32_t, std::vector<CGlyphPoint>> m_font;
    std::set<uint32_t> m_unopenable;
    std::vector<uint32_t> m_opened;
};

} // namespace

TEST(NameGlyphImport, CharactersAreTakenOnceFromTheLastAndBlanksAreSkipped)
{
    // A repeated character keeps its first place, and the list is then walked backwards: ＡＢＡ
    // reduces to Ａ, Ｂ and comes out as Ｂ, Ａ. Dropping repeats while walking from the end would
    // give Ａ, Ｂ.
    EXPECT_EQ(NameGlyphImportOrder(QStringLiteral("ＡＢＡ")), std::vector<uint32_t>({0xFF22, 0xFF21}));
    EXPECT_EQ(NameGlyphImportOrder(QStringLiteral("Ab c\u3000d")), std::vector<uint32_t>({'d', 'c', 'b', 'A'}));
    EXPECT_EQ(NameGlyphImportOrder(QString(300, QChar(u'x')) + QStringLiteral("y")), std::vector<uint32_t>({'x'}))
        << "no more than 255 units are looked at";
    EXPECT_TRUE(NameGlyphImportOrder({}).empty());
    // The left margin is repeated on the right: 450 + 50 = 500. In the next check the box begins
    // at -20, and the width stays at the right edge, 450, where adding the negative margin would
    // give 430.
    EXPECT_EQ(NameGlyphImportAdvance(Box(50, 450)), 500);
    EXPECT_EQ(NameGlyphImportAdvance(Box(-20, 450)), 450);
    EXPECT_TRUE(NameGlyphImportMessage(QStringLiteral("テスト")).startsWith(QStringLiteral("書体名「テスト」の各文字へ")));
}

// One name brings three outcomes: C can't be opened, B opens but is not in the font, A is
// imported. The run goes on after both failures and counts A alone.
TEST(NameGlyphImport, AFailedImportLeavesTheGlyphAsItWas)
{
    FakeHost host;
    CKanvelDoc doc;
    FakeSteps steps(doc);
    steps.m_glyphs['A'].m_arrPoints = Box(10, 20);
    steps.m_glyphs['B'].m_arrPoints = Box(30, 40);
    steps.m_glyphs['B'].m_arrPoints[0].flags |= kPointSelected;
    steps.m_font['A'] = Box(50, 450);   // the chosen font has A but not B
    steps.m_unopenable = {'C'};
    const int filled = RunNameGlyphImport(QStringLiteral("A B C"), steps);
    EXPECT_EQ(filled, 1);
    EXPECT_EQ(steps.m_opened, std::vector<uint32_t>({'C', 'B', 'A'}));
    EXPECT_EQ(steps.m_edit.m_snapshots, 1) << "only the imported character is an edit";
    const CCharData& a = steps.m_glyphs['A'];
    ASSERT_EQ(a.m_arrPoints.size(), 4u);
    EXPECT_EQ(a.m_arrPoints[0].x, 50) << "the old outline is replaced, not added to";
    // The width follows the imported box by the same rule, 450 + 50.
    EXPECT_EQ(a.m_nAdvanceWidth, 500);
    EXPECT_EQ(a.m_bModified, 1);
    const CCharData& b = steps.m_glyphs['B'];
    ASSERT_EQ(b.m_arrPoints.size(), 4u);
    EXPECT_EQ(b.m_arrPoints[0].x, 30);
    // The selection set beforehand is a finer sign than the points: it would be gone if the import
    // had deselected or replaced the outline before finding that the font has no B.
    EXPECT_TRUE(b.m_arrPoints[0].flags & kPointSelected) << "untouched";
}

// The first argument lists the typefaces that are already taken, and growing it from check to
// check removes the best remaining choice, so each one shows the next rank.
TEST(EudcLinkTypeface, PreferredFacesThenJapaneseNamesThenAnyNonAdobeFamily)
{
    const QString gothic = QStringLiteral("ＭＳ ゴシック"), mincho = QStringLiteral("ＭＳ 明朝");
    const QString hg = QStringLiteral("HG丸ｺﾞｼｯｸM-PRO"), ipa = QStringLiteral("IPAexゴシック");
    // Listed roughly from worst to best, so a choice that just took the first installed family
    // would give Adobe Song and fail.
    const QStringList installed = {QStringLiteral("Adobe Song"), QStringLiteral("DejaVu Sans"), ipa, hg, mincho, gothic};
    EXPECT_EQ(ChooseTypefaceForEudcLink({}, installed), gothic);
    // ＭＳ Ｐゴシック would be next in preference but isn't installed, so the choice goes on to ＭＳ 明朝.
    EXPECT_EQ(ChooseTypefaceForEudcLink({gothic}, installed), mincho);
    const QStringList allPreferred = {gothic, QStringLiteral("ＭＳ Ｐゴシック"), mincho, QStringLiteral("ＭＳ Ｐ明朝"),
                                      QStringLiteral("MS UI Gothic")};
    EXPECT_EQ(ChooseTypefaceForEudcLink(allPreferred, installed), hg) << "HG before other Japanese names";
    EXPECT_EQ(ChooseTypefaceForEudcLink(allPreferred + QStringList{hg}, installed), ipa);
    EXPECT_EQ(ChooseTypefaceForEudcLink(allPreferred + QStringList{hg, ipa}, installed), QStringLiteral("DejaVu Sans"));
    // With DejaVu Sans taken, only the Adobe family is left, and the answer is an empty string and
    // not that family.
    EXPECT_EQ(ChooseTypefaceForEudcLink({QStringLiteral("DejaVu Sans")}, {QStringLiteral("Adobe Song"),
                                                                          QStringLiteral("DejaVu Sans")}),
              QString());
    EXPECT_EQ(ChooseTypefaceForEudcLink({}, {QStringLiteral("ms ゴシック")}), QStringLiteral("ms ゴシック"))
        << "names compare exactly";
}

TEST(OpenViewCodes, EachWindowGivesItsCodeInTheKindAskedAndItsVerticalFlag)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(ipafonts::kIpaexGothic));
    doc.m_arrViewData.resize(2);
    // The references into m_arrViewData are taken after the resize, which could otherwise move the
    // elements and leave them dangling.
    CCharData& a = doc.m_arrViewData[0].m_charData;
    a.m_nCode = 0x3042;   // あ
    a.m_nCodeType = kCodeTypeUnicode;
    a.m_nGlyphIndex = 77;
    CCharData& b = doc.m_arrViewData[1].m_charData;
    b.m_nCode = 0x82A0;   // あ in Shift-JIS
    b.m_nCodeType = kCodeTypeShiftJIS;
    b.m_bVertical = 1;
    b.m_nGlyphIndex = 78;
    std::vector<uint32_t> codes;
    std::vector<uint8_t> flags;
    // Kind 3 asks for Unicode, so the second window's 0x82A0 is converted to 0x3042. The results
    // follow the index list {1, 0} and not the window order, which the flags {1, 0} show: the
    // vertical window comes first.
    GetOpenViewCodes(doc, {1, 0}, codes, flags, 3);
    EXPECT_EQ(codes, std::vector<uint32_t>({0x3042, 0x3042}));
    EXPECT_EQ(flags, std::vector<uint8_t>({1, 0}));
    // The vectors still hold two entries from the call before; the result has one, so they are
    // replaced and not appended to. Kind 1 turns 0x3042 into Shift-JIS.
    GetOpenViewCodes(doc, {0}, codes, flags, 1);
    EXPECT_EQ(codes, std::vector<uint32_t>({0x82A0}));
    GetOpenViewCodes(doc, {0}, codes, flags, 2);
    // Kind 2 gives the JIS code of the same character, 0x2422 for あ.
    EXPECT_EQ(codes, std::vector<uint32_t>({0x2422}));
    // Kind 4 gives the glyph indices, whatever kind of code the window itself holds.
    GetOpenViewCodes(doc, {0, 1}, codes, flags, 4);
    EXPECT_EQ(codes, std::vector<uint32_t>({77, 78}));
}
