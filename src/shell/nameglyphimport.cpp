/*
 * Fills the characters of the document's own family name with outlines from an installed typeface
 * that the user picks. OnImportNameGlyphs needs an active outline view, asks for the typeface and
 * passes RunNameGlyphImport an object whose steps open a character in that frame, hand out its
 * edit and read its scaled outline. The character shown beforehand is opened again at the end.
 */
#include "shell/nameglyphimport.h"

#include "commands/guidecommandsother.h"
#include "document/kanveldoc.h"
#include "editview/activeedit.h"
#include "editview/kanvelview.h"
#include "editview/selectiontransform.h"
#include "editview/toolgeometry.h"
#include "platform/installedfonts.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/outlinewindows.h"

#include <algorithm>
#include <cmath>

namespace {

class KvProgramNameImport final : public KvNameGlyphImportSteps {
public:
    KvProgramNameImport(KvFontDocument& document, CChildFrame& frame, std::unique_ptr<KvFontFace> face)
        : m_document(document), m_frame(frame), m_face(std::move(face))
    {
    }

    bool OpenChar(uint32_t code) override
    {
        // The old edit belongs to the character about to be left, so it goes first; after a failed
        // open, Edit() returns null.
        m_edit.reset();
        if (!OpenCharInEditor(m_document, false, KvCharRequest{int32_t(code), 0, kCodeTypeUnicode, false}, &m_frame))
            return false;
        CKanvelView* view = m_frame.GetActiveOutlineView();
        m_edit = view ? EditOfView(*view) : nullptr;
        return m_edit != nullptr;
    }

    KvActiveEdit* Edit() override { return m_edit.get(); }

    std::optional<std::vector<CGlyphPoint>> ImportOutline(uint32_t code) override
    {
        std::vector<CGlyphPoint> points;
        if (!m_face || !LoadOutlineFromFont(*m_face, code, 0, points))
            return std::nullopt;
        // Into the document's em.
        const double k = double(m_document.Doc().m_head.unitsPerEm) / std::max<uint16_t>(1, m_face->UnitsPerEm());
        // With a document em of 1000 and a face em of 2048, k is about 0.488 and x = 1024 becomes
        // 500. A face em of 0 counts as 1, which avoids a division by zero.
        for (CGlyphPoint& p : points) {
            p.x = ClampToCoordinate(std::round(p.x * k));
            p.y = ClampToCoordinate(std::round(p.y * k));
        }
        return points;
    }

private:
    KvFontDocument& m_document;
    CChildFrame& m_frame;
    std::unique_ptr<KvFontFace> m_face;
    std::unique_ptr<KvActiveEdit> m_edit;
};

} // namespace

void OnImportNameGlyphs(KvFontDocument& document, QWidget* parent)
{
    CChildFrame* frame = ActiveOutlineFrameOf(document);
    if (!frame || !frame->GetActiveOutlineView())
        return;
    CKanvelDoc& doc = document.Doc();
    const QString family = doc.m_strNames[kNameFamilyJa];
    const QString chosen = ChooseNameGlyphImportFamily(NameGlyphImportMessage(family), doc.TypefaceNames(),
                                                        parent ? parent : frame);
    if (chosen.isEmpty())
        return;
    const CCharData& active = frame->GetActiveOutlineView()->CurrentChar();
    // Copied field by field, because active refers to the view's current character and the import
    // changes which one that is.
    const KvCharRequest remembered{active.m_nCode, active.m_nVariationSelector, active.m_nCodeType,
                                   active.m_bVertical != 0};
    KvProgramNameImport steps(document, *frame, KvFontFace::OpenFamily(chosen));
    RunNameGlyphImport(family, steps);
    OpenCharInEditor(document, false, remembered, frame);
}

