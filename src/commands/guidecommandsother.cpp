/*
 * RunNameGlyphImport drives the glyph import: it takes its codes from NameGlyphImportOrder, opens
 * each character through the steps interface, swaps in the fetched outline and, for narrow codes,
 * sets a new advance from NameGlyphImportAdvance. The typeface choice is a series of passes over
 * plain string lists, with an overload that collects those lists from the running system.
 * GetOpenViewCodes fills two parallel arrays for the views it is given. The three parts share no
 * state with each other.
 */
#include "commands/guidecommandsother.h"

#include "commands/doccommands.h"
#include "commands/importnameglyphdlg.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "editview/selectionops.h"
#include "editview/toolgeometry.h"
#include "platform/checkedarray.h"
#include "platform/fontresources.h"
#include "platform/installedfonts.h"

#include <QDialog>

#include <algorithm>
#include <cmath>

// --- Glyph import for the typeface-name characters ---------------------------------------

QString NameGlyphImportMessage(const QString& familyName)
{
    return QStringLiteral("書体名「") + familyName
           + QStringLiteral("」の各文字へ、他のフォントからグリフを取り込みます。取り込むフォントを選択してください。\n"
                            "該当文字に、既に作成されてあるグリフは上書きされますのでご注意ください。");
}

std::vector<uint32_t> NameGlyphImportOrder(const QString& familyName)
{
    std::vector<uint32_t> units;
    // The limit counts units read, so repeated characters and spaces use it up as well.
    for (qsizetype i = 0; i < familyName.size() && i < 255; ++i) {
        const uint32_t u = familyName.at(i).unicode();
        if (std::find(units.begin(), units.end(), u) == units.end())
            units.push_back(u);
    }
    // For the name "ABA C" units holds A, B, space, C, and the walk from the back gives C, B, A.
    std::vector<uint32_t> order;
    for (auto it = units.rbegin(); it != units.rend(); ++it) {
        if (*it != 0x0020 && *it != 0x3000)
            order.push_back(*it);
    }
    return order;
}

// Points with x from 50 to 450 give 450 + 50 = 500; with x from -20 to 300 the negative minimum
// adds nothing and the result is 300.
int32_t NameGlyphImportAdvance(const std::vector<CGlyphPoint>& points)
{
    int32_t minX = INT32_MAX, maxX = 0;
    for (const CGlyphPoint& p : points) {
        minX = std::min<int32_t>(minX, p.x);
        maxX = std::max<int32_t>(maxX, p.x);
    }
    // Without points minX is still INT32_MAX and would be added to the result as a bearing.
    if (points.empty())
        return 0;
    return maxX + std::max(minX, 0);
}

int RunNameGlyphImport(const QString& familyName, KvNameGlyphImportSteps& steps)
{
    int filled = 0;
    for (const uint32_t code : NameGlyphImportOrder(familyName)) {
        // A character that cannot be opened, has no edit window or gets no outline is passed over
        // uncounted, and the loop goes on with the next.
        if (!steps.OpenChar(code))
            continue;
        KvActiveEdit* edit = steps.Edit();
        if (!edit)
            continue;
        // The new outline is taken first: a font that cannot give it leaves the
        // character's glyph as it was.
        std::optional<std::vector<CGlyphPoint>> outline = steps.ImportOutline(code);
        if (!outline)
            continue;
        CCharData& chr = edit->Char();
        chr.m_arrPoints = std::move(*outline);
        // Codes above 0x80, characters with a locked width and empty outlines keep the advance
        // they have.
        if (code <= 0x80 && !chr.m_bWidthLock && !chr.m_arrPoints.empty()) {
            // The clamp holds the value to what the uint16_t handed to SetAdvanceWidth can carry;
            // the character and the document are updated together.
            const int32_t advance = std::clamp(NameGlyphImportAdvance(chr.m_arrPoints), 0, 0xFFFF);
            chr.m_nAdvanceWidth = int16_t(advance);
            edit->Doc().SetAdvanceWidth(chr.m_nGlyphIndex, uint16_t(advance));
        }
        // The points are new, so the old selection and its box no longer fit them; both are
        // dropped before FinishEdit closes the step.
        KvSelectionOps::SelectNone(chr.m_arrPoints);
        edit->ViewData().m_bSelBoxValid = 0;
        FinishEdit(*edit);
        ++filled;
    }
    return filled;
}

QString ChooseNameGlyphImportFamily(const QString& message, const QStringList& documentNames, QWidget* parent)
{
    CImportNameGlyphDlg dialog(message, InitialImportFamily(documentNames), parent);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.CurrentFamily();
}

// --- The typeface a gaiji font is linked to --------------------------------------------------

namespace {

bool HasNonAscii(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 0x7F; });
}

} // namespace

// With ＭＳ ゴシック already linked and only ＭＳ ゴシック and ＭＳ 明朝 installed, the first pass skips ＭＳ Ｐゴシック
// as not installed and returns ＭＳ 明朝.
QString ChooseTypefaceForEudcLink(const QStringList& linkedFaces, const QStringList& installedFamilies)
{
    auto free = [&](const QString& face) { return !linkedFaces.contains(face, Qt::CaseSensitive); };
    const QStringList preferred = {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("ＭＳ Ｐゴシック"),
                                   QStringLiteral("ＭＳ 明朝"), QStringLiteral("ＭＳ Ｐ明朝"),
                                   QStringLiteral("MS UI Gothic")};
    for (const QString& face : preferred) {
        if (free(face) && installedFamilies.contains(face, Qt::CaseSensitive))
            return face;
    }
    for (const QString& f : installedFamilies) {
        if (f.startsWith(QStringLiteral("HG")) && HasNonAscii(f) && free(f))
            return f;
    }
    // Each pass asks less than the one before; "Adobe" names are shut out in the last pass alone,
    // so one with a non-ASCII name can still be taken here.
    for (const QString& f : installedFamilies) {
        if (HasNonAscii(f) && free(f))
            return f;
    }
    for (const QString& f : installedFamilies) {
        if (!f.startsWith(QStringLiteral("Adobe")) && free(f))
            return f;
    }
    return {};
}

QString ChooseTypefaceForEudcLink()
{
    QStringList linked;
    for (const KvEudcLink& link : CurrentFontResources().EudcLinks())
        linked << link.m_strTypeface;
    std::vector<KvFontFamilyRecord> records;
    EnumFontFamilyNames(records, true, true, true);
    QStringList families;
    for (const KvFontFamilyRecord& r : records)
        families << r.faceName;
    return ChooseTypefaceForEudcLink(linked, families);
}

// --- The characters the edit windows show ------------------------------------------------------

void GetOpenViewCodes(const CKanvelDoc& doc, const std::vector<int32_t>& viewIndexes, std::vector<uint32_t>& codes,
                      std::vector<uint8_t>& verticalFlags, int32_t codeType)
{
    codes.clear();
    verticalFlags.clear();
    for (const int32_t index : viewIndexes) {
        const CCharData& c = At(doc.m_arrViewData, index).m_charData;
        const uint32_t code = uint32_t(c.m_nCode);
        uint32_t value = 0;
        switch (codeType) {
        case 0:
        case 1:
            value = doc.CodeToShiftJIS(code, c.m_nCodeType, doc.m_nFontKind);
            break;
        case 2:
            value = doc.CodeToJIS(code, c.m_nCodeType, doc.m_nFontKind);
            break;
        case 3:
            value = doc.CodeToUnicode(code, c.m_nCodeType, doc.m_nFontKind);
            break;
        case 4:
            value = c.m_nGlyphIndex;
            break;
        // An unknown codeType gives 0 but still adds an entry, so both arrays keep one element per
        // view index.
        default:
            break;
        }
        codes.push_back(value);
        verticalFlags.push_back(uint8_t(c.m_bVertical != 0));
    }
}
