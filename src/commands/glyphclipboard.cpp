/*
 * Moves glyph outlines between the edit window and the system clipboard and brings in characters
 * from installed fonts. Each source is turned into a list of glyph points; metafiles, pictures and
 * font characters then end in AppendAsSelection, which closes the undo step, while outline blocks
 * go through PasteOutlineData and leave that to OnEditPaste. Pasting and importing append to the
 * end of the glyph's points, so OnEditPaste and the import command's enabling test want a closed
 * outline first. State kept between calls is the ticked-off warning, the list of PostScript family
 * names, the clipboard watch and the family last imported from.
 */
#include "commands/glyphclipboard.h"

#include "bitmap/picturetrace.h"
#include "commands/doccommands.h"
#include "commands/fontimportdlg.h"
#include "document/kanveldoc.h"
#include "document/pointedits.h"
#include "editview/outlinedrag.h"
#include "editview/selectiontransform.h"
#include "framework/commandids.h"
#include "geometry/contourpath.h"
#include "geometry/cubictoquad.h"
#include "interchange/metafileimport.h"
#include "interchange/metafilewriter.h"
#include "interchange/richtextchar.h"
#include "interchange/svgexport.h"
#include "platform/host.h"
#include "platform/installedfonts.h"
#include "platform/numbers.h"
#include "platform/stringtable.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

constexpr int kUnreadableClipboardMessage = 10157;
constexpr int kNoCharOutlineMessage = 10158;

bool g_pasteWarningOff = false;

// The setting is stored in tenths, so a value of 5 gives a tolerance of 0.5. Callers use it for
// curve conversion in this font's units.
double PasteTolerance(const CKanvelDoc& doc)
{
    return doc.m_prefs.PasteTolerance / 10.0;
}

// The end every paste shares: the new points selected and appended, the box around
// them, the rotate tool when asked for, one undo step.
void AppendAsSelection(KvActiveEdit& edit, std::vector<CGlyphPoint>& points)
{
    KvSelectionEditor editor(edit.ViewData());
    // The old selection has to go first, otherwise the box computed below would take in points
    // that were already in the glyph.
    editor.ClearPointSelection();
    for (CGlyphPoint& p : points)
        p.flags |= kPointSelected;
    std::vector<CGlyphPoint>& glyph = edit.Char().m_arrPoints;
    // Appending keeps the indices of the existing points. The box is updated only after this,
    // because it is worked out from the glyph's own points.
    glyph.insert(glyph.end(), points.begin(), points.end());
    editor.UpdateSelectionBox(true);
    if (edit.Doc().m_prefs.bAutoOnRetouchRotate)
        OnToolRotateSlant(edit);
    // The edit is finished here, so callers must not finish it again or one paste would be closed
    // twice.
    FinishEdit(edit);
}

void ShowClipboardMessage(int id)
{
    CurrentHost().MessageBox(KvLoadString(id), KvHost::Buttons::Ok, KvHost::Icon::Warning);
}

} // namespace

// --- Copy --------------------------------------------------------------------------

QMimeData* CreateOutlineMimeData(const CKanvelDoc& doc, const std::vector<CGlyphPoint>& points)
{
    auto* data = new QMimeData;
    // An empty outline still gives a valid object, only without formats. The caller owns the
    // result until it hands it on.
    if (points.empty())
        return data;
    // The font's em size travels with the points. On paste OutlineForPaste gets the receiving
    // font's em size as well, so the two can differ.
    data->setData(kOutlineMimeFormat, EncodeOutlineBlock(doc.m_nAscent, doc.m_nDescent, doc.m_head.unitsPerEm, points));
    const QByteArray emf = WriteOutlineEmf(points, doc.m_nAscent, doc.m_nDescent);
    // The SVG depends on the metafile: when no metafile comes out, neither format is offered and
    // only the outline block remains.
    if (!emf.isEmpty()) {
        data->setData(kEmfMimeFormat, emf);
        // The SVG of the outline's own box, for the programs that take no metafile.
        int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
        // The box takes in off-curve control points too, so it can be larger than the drawn curve.
        for (const CGlyphPoint& p : points) {
            minX = std::min<int32_t>(minX, p.x);
            maxX = std::max<int32_t>(maxX, p.x);
            minY = std::min<int32_t>(minY, p.y);
            maxY = std::max<int32_t>(maxY, p.y);
        }
        // Works on a copy, as the caller's points must stay as they are. The lowest x and y move
        // to 0: x values from -100 to 500 become 0 to 600, with a width of 600.
        std::vector<CGlyphPoint> shifted = points;
        for (CGlyphPoint& p : shifted) {
            p.x = int16_t(int32_t(p.x) - minX);
            p.y = int16_t(int32_t(p.y) - minY);
        }
        const int32_t width = maxX - minX, height = maxY - minY;
        if (width <= 0xFFFF && height <= 0xFFFF)
            data->setData(kSvgMimeFormat, BuildGlyphSvgText(shifted, uint16_t(width), uint16_t(height), height));
    }
    return data;
}

bool CanCopy(KvActiveEdit& edit)
{
    // This is the enabling test for both copy and cut. OnEditCopy does not repeat it and only
    // checks that its source has points.
    return !edit.ViewData().m_arrDragPoints.empty() || HasFullySelectedContour(edit.Char().m_arrPoints);
}

void OnEditCopy(KvActiveEdit& edit)
{
    // Must run before the points are read, so that the copy holds the outline as it is after the
    // commit.
    edit.CommitGridEdit();
    const CViewData& view = edit.ViewData();
    // A reference into the view, not a copy, so nothing may change the view's points before the
    // clipboard data is built.
    const std::vector<CGlyphPoint>& source = view.m_arrDragPoints.empty() ? view.m_charData.m_arrPoints
                                                                         : view.m_arrDragPoints;
    // With nothing to copy, the previous clipboard content is kept.
    if (source.empty())
        return;
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(CreateOutlineMimeData(edit.Doc(), source));
}

void OnEditCut(KvActiveEdit& edit)
{
    // The copy comes first because the delete removes the very points it reads.
    OnEditCopy(edit);
    OnEditDelete(edit);
}

// --- Paste -------------------------------------------------------------------------

bool OffersPasteFormat(const QMimeData& data)
{
    // Looks only at which formats are present, not whether their bytes can be read, so an enabled
    // paste may still add nothing. The order does not matter here; OnEditPaste decides which
    // format wins.
    for (const QString& f : {kOutlineMimeFormat, kPellaneMimeFormat, kRtfMimeFormat, kRtfWindowsMimeFormat,
                             kEmfMimeFormat, kWmfMimeFormat, kPngMimeFormat, kBmpMimeFormat}) {
        if (data.hasFormat(f))
            return true;
    }
    return data.hasImage();
}

bool PasteOutlineData(const QMimeData& data, KvActiveEdit& edit)
{
    const CKanvelDoc& doc = edit.Doc();
    std::optional<std::vector<CGlyphPoint>> pasted;
    // The mere presence of our format rules out the cubic block, even when our block cannot be
    // decoded.
    if (data.hasFormat(kOutlineMimeFormat)) {
        // A block of ours with no points is "no outline": the cubic block is not tried.
        if (const std::optional<KvOutlineBlock> block = DecodeOutlineBlock(data.data(kOutlineMimeFormat)))
            pasted = OutlineForPaste(*block, doc.m_head.unitsPerEm);
    } else if (data.hasFormat(kPellaneMimeFormat)) {
        if (const std::optional<KvOutlineBlock> block = DecodeOutlineBlock(data.data(kPellaneMimeFormat)))
            pasted = CubicOutlineForPaste(*block, doc.m_head.unitsPerEm, PasteTolerance(doc));
    }
    if (!pasted)
        return false;
    AppendPastedOutline(edit.ViewData(), std::move(*pasted), doc.m_prefs.nGridSize);
    if (doc.m_prefs.bAutoOnRetouchRotate)
        OnToolRotateSlant(edit);
    return true;
}

void OnEditPaste(KvActiveEdit& edit, const QMimeData& data)
{
    edit.CommitGridEdit();
    // The new points go to the end of the list, right behind a contour that is still open, so
    // nothing is pasted until it is closed.
    if (!IsOutlineClosed(edit.Char().m_arrPoints))
        return;
    // Only this branch finishes the edit itself; the readers in the others do so through
    // AppendAsSelection.
    if (PasteOutlineData(data, edit)) {
        FinishEdit(edit);
    } else if (data.hasFormat(kRtfMimeFormat) || data.hasFormat(kRtfWindowsMimeFormat)) {
        // Rich text ends the search. If it names no readable character, the user gets a message
        // and a metafile or picture offered alongside is not tried.
        PasteRichTextChar(edit, data.data(data.hasFormat(kRtfMimeFormat) ? kRtfMimeFormat : kRtfWindowsMimeFormat));
    } else {
        // Set by the first reader that adds contours. A reader that returns false has left the
        // glyph unchanged, so the next format starts from the same state.
        bool done = false;
        for (const QString& f : {kEmfMimeFormat, kWmfMimeFormat}) {
            if (!done && data.hasFormat(f))
                done = PasteEnhMetafile(edit, data.data(f));
        }
        for (const QString& f : {kPngMimeFormat, kBmpMimeFormat}) {
            if (!done && data.hasFormat(f))
                done = PastePictureAsOutline(edit, data.data(f));
        }
        if (!done && data.hasImage()) {
            // A picture the clipboard holds in another form: taken as PNG bytes.
            const QImage image = qvariant_cast<QImage>(data.imageData());
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // A null image or a failed PNG encoding is passed over without a message.
            if (!image.isNull() && image.save(&buffer, "PNG"))
                PastePictureAsOutline(edit, png);
        }
    }
    edit.FocusView();
}

void PasteRichTextChar(KvActiveEdit& edit, QByteArrayView rtf)
{
    const std::optional<KvRichTextChar> c = ParseRichTextChar(rtf);
    if (!c) {
        ShowClipboardMessage(kUnreadableClipboardMessage);
        return;
    }
    // The code may still be Shift-JIS, which the unicode flag tells the import. Rich text supplies
    // no variation selector, hence the 0.
    ImportGlyphFromFontOrSay(edit, c->faceName, c->code, c->unicode, 0);
}

bool PasteEnhMetafile(KvActiveEdit& edit, const QByteArray& metafile)
{
    const CKanvelDoc& doc = edit.Doc();
    std::vector<CGlyphPoint> points;
    // A metafile that plays but yields no points counts as a failure, so that the picture formats
    // get their turn.
    if (!ImportMetafileBytes(metafile, doc.m_nAscent, doc.m_nDescent, edit.Char().m_nAdvanceWidth,
                             PasteTolerance(doc), points)
        || points.empty())
        return false;
    // Done before appending, so only the new contours are turned and those already in the glyph
    // keep their direction.
    FixContourDirections(points);
    AppendAsSelection(edit, points);
    return true;
}

bool PastePictureAsOutline(KvActiveEdit& edit, const QByteArray& picture)
{
    const CKanvelDoc& doc = edit.Doc();
    KvImageTraceTarget target;
    target.ascent = doc.m_nAscent;
    target.descent = doc.m_nDescent;
    target.unitsPerEm = doc.m_head.unitsPerEm;
    // The advance width is that of the glyph being pasted into, not one taken from the picture.
    target.glyphAdvance = edit.Char().m_nAdvanceWidth;
    KvImageTraceOptions options = KvImageTraceOptions::FromSettings();
    // The extension's placement belongs to the tracing window, not to the paste.
    options.extension = false;
    std::vector<CGlyphPoint> points;
    if (!TracePictureBytes(picture, options, target, points) || points.empty())
        return false;
    // The limit itself passes: 10,000 points give no warning, 10,001 do. The warning does not stop
    // the paste, and its answer is kept for later pastes.
    if (points.size() > kPasteWarnPoints && !g_pasteWarningOff) {
        g_pasteWarningOff = CurrentHost().ShowNoticeWithDontShowAgain(
            KvLoadString(128),
            QStringLiteral("制御点の数が10,000を越えています。\nフォントとして正しく認識されない可能性があります。"));
    }
    AppendAsSelection(edit, points);
    return true;
}

void ResetPasteWarning()
{
    g_pasteWarningOff = false;
}

// --- Glyph import ------------------------------------------------------------------

bool IsPostScriptFamily(const QString& family)
{
    // Enumerating every installed family takes long with many fonts: once is enough.
    static const QSet<QString> names = [] {
        // Runs on the first call only, so a font installed afterwards is not in the set until the
        // program restarts.
        std::vector<KvFontFamilyRecord> records;
        EnumFontFamilyNames(records, false, true, true);
        QSet<QString> set;
        for (const KvFontFamilyRecord& r : records) {
            set.insert(r.faceName);
            set.insert(r.fullName);
            for (const QString& other : r.otherNames)
                set.insert(other);
        }
        // A record may lack one of its names. Without this, an empty family name would match as
        // PostScript.
        set.remove(QString());
        return set;
    }();
    return names.contains(family);
}

bool LoadEmOutlineFromFont(const QString& family, uint32_t codePoint, uint32_t selector, uint16_t unitsPerEm,
                           double tolerance, std::vector<CGlyphPoint>& out)
{
    // Every failing return leaves the list empty, so callers never see half an outline.
    out.clear();
    if (family.isEmpty())
        return false;
    const std::unique_ptr<KvFontFace> face = KvFontFace::OpenFamily(family);
    if (!face)
        return false;
    const uint32_t glyph = face->GlyphOfChar(codePoint, selector);
    // Glyph 0 is the font's "missing character" glyph. Importing it would put a placeholder box
    // into the glyph, so it counts as a failure.
    if (glyph == 0)
        return false;
    const std::optional<KvGlyphOutline> outline = face->Outline(glyph);
    if (!outline)
        return false;
    // From a 2048-unit font into a 1024-unit one the factor is 0.5, so x = 700 becomes 350. The
    // lower bound of 1 avoids a division by zero.
    const double s = double(unitsPerEm) / std::max<uint16_t>(1, face->UnitsPerEm());
    const auto append = [&out](double x, double y, uint16_t flags) {
        out.emplace_back(kvnum::RoundToInt16(x), kvnum::RoundToInt16(y), flags);
    };
    std::vector<CDBGlyphPoint> chain;
    size_t first = 0;
    for (const uint16_t endIndex : outline->contourEnds) {
        // Contour ends must rise and stay inside the point list. A repeated end such as 5, 5 fails
        // because the next contour would start at 6, and the whole outline is then refused.
        if (endIndex >= outline->points.size() || endIndex < first) {
            out.clear();
            return false;
        }
        // The contour from its first on-curve point round to it again.
        const size_t count = size_t(endIndex) - first + 1;
        size_t on = 0;
        while (on < count && outline->points[first + on].kind != KvOutlinePoint::OnCurve)
            ++on;
        // Counts from the first on-curve point and wraps: with 4 points and the on-curve one at 2,
        // k = 0 to 3 gives 2, 3, 0, 1, and k = 4 gives the start again.
        const auto pointAt = [&](size_t k) -> const KvOutlinePoint& {
            return outline->points[first + (on + k) % count];
        };
        const size_t contourStart = out.size();
        if (on == count) {
            // Control points only: the quadratic curves through their midpoints.
            for (size_t k = 0; k < count; ++k)
                append(pointAt(k).x * s, pointAt(k).y * s, 0);
        } else {
            // The current position is kept unrounded, so that rounding errors do not add up from
            // one cubic to the next.
            double lastX = pointAt(0).x * s, lastY = pointAt(0).y * s;
            append(lastX, lastY, kPointOnCurve);
            for (size_t k = 1; k < count; ++k) {
                const KvOutlinePoint& p = pointAt(k);
                // With the points on, c, c, on, c, c the second cubic begins at k = 4. Its other
                // control is k = 5 and its end is k = 6, which wraps to the start.
                if (p.kind == KvOutlinePoint::Cubic) {
                    // A cubic's two controls and its end (the start again at the close).
                    const KvOutlinePoint& c2 = pointAt(std::min(k + 1, count));
                    const KvOutlinePoint& e = pointAt(std::min(k + 2, count));
                    chain.clear();
                    ConvertCubicToQuadratic(lastX, lastY, p.x * s, p.y * s, c2.x * s, c2.y * s, e.x * s, e.y * s,
                                            tolerance, chain);
                    // The first and last entries of the chain are the ends of the curve. The start
                    // is already in the output and the end is added below, so only the points
                    // between are taken.
                    for (size_t i = 1; i + 1 < chain.size(); ++i)
                        append(chain[i].x, chain[i].y, uint16_t(chain[i].flags & kPointOnCurve));
                    lastX = e.x * s;
                    lastY = e.y * s;
                    // An end that wraps to the contour's start is left out, since that point is
                    // already there.
                    if (k + 2 < count)
                        append(lastX, lastY, kPointOnCurve);
                    // Together with the loop's own step this passes both controls and the end
                    // point.
                    k += 2;
                    continue;
                }
                append(p.x * s, p.y * s, p.kind == KvOutlinePoint::OnCurve ? kPointOnCurve : 0);
                if (p.kind == KvOutlinePoint::OnCurve) {
                    lastX = p.x * s;
                    lastY = p.y * s;
                }
            }
        }
        // Must come before the early continue below, so that a dropped contour still moves the
        // start of the next one on.
        first = size_t(endIndex) + 1;
        // A closing point on the start adds nothing.
        if (out.size() - contourStart > 3 && out.back().IsOnCurve() && out.back().x == out[contourStart].x
            && out.back().y == out[contourStart].y)
            out.pop_back();
        // Fewer than three points enclose no area, so the contour is dropped. The closing point
        // above is removed only from more than three, so four points with a repeated start still
        // survive as a triangle.
        if (out.size() - contourStart < 3) {
            out.resize(contourStart);
            continue;
        }
        // Marked only now, because removing the closing point changes which point is last.
        out[contourStart].flags |= kPointContourStart;
        out.back().flags |= kPointContourEnd;
    }
    // PostScript outlines run the other way round.
    if (IsPostScriptFamily(family) || IsPostScriptFamily(face->FamilyName()))
        ReverseContours(out, false);
    return true;
}

bool ImportGlyphFromFont(KvActiveEdit& edit, const QString& family, uint32_t code, bool unicode, uint32_t selector)
{
    CKanvelDoc& doc = edit.Doc();
    if (!unicode)
        code = doc.CodeToUnicode(code, kCodeTypeShiftJIS, doc.m_nFontKind);
    std::vector<CGlyphPoint> points;
    if (!LoadEmOutlineFromFont(family, code, selector, doc.m_head.unitsPerEm, PasteTolerance(doc), points))
        return false;
    // A character without contours, such as a space, is a success: no undo step is taken and no
    // message follows.
    if (points.empty())
        return true;
    AppendAsSelection(edit, points);
    return true;
}

bool ImportGlyphFromFontOrSay(KvActiveEdit& edit, const QString& family, uint32_t code, bool unicode,
                              uint32_t selector)
{
    if (ImportGlyphFromFont(edit, family, code, unicode, selector))
        return true;
    ShowClipboardMessage(kNoCharOutlineMessage);
    return false;
}

// --- The commands ------------------------------------------------------------------

KvClipboardWatch& KvClipboardWatch::Instance()
{
    // Created on first use and never deleted, so it is not torn down among other static objects
    // when the program ends.
    static KvClipboardWatch* watch = new KvClipboardWatch;
    return *watch;
}

KvClipboardWatch::KvClipboardWatch()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &KvClipboardWatch::Refresh);
    // The signal reports only later changes, so what is already on the clipboard has to be read
    // once here.
    Refresh();
}

void KvClipboardWatch::Refresh()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    m_offersPaste = data && OffersPasteFormat(*data);
}

KvClipboardCommands::KvClipboardCommands(EditProvider provider) : m_provider(std::move(provider))
{
    using namespace kvcmd;
    // The provider is asked afresh for each run and each menu update, and the edit object lives
    // only for that call. Without a provider or an edit window the command does nothing and its
    // menu item is disabled.
    const auto bind = [this](int id, std::function<void(KvActiveEdit&)> command,
                             std::function<bool(KvActiveEdit&)> enabled) {
        On(
            id,
            [this, command] {
                if (std::unique_ptr<KvActiveEdit> edit = m_provider ? m_provider() : nullptr)
                    command(*edit);
            },
            [this, enabled](KvCmdUI& ui) {
                std::unique_ptr<KvActiveEdit> edit = m_provider ? m_provider() : nullptr;
                ui.Enable(edit && enabled(*edit));
            });
    };
    bind(kEditCopy, OnEditCopy, CanCopy);
    bind(kEditCut, OnEditCut, CanCopy);
    bind(
        kEditPaste,
        [](KvActiveEdit& edit) {
            if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
                OnEditPaste(edit, *data);
        },
        [](KvActiveEdit& edit) {
            return IsOutlineClosed(edit.Char().m_arrPoints) && KvClipboardWatch::Instance().OffersPaste();
        });
    bind(
        kEditImportGlyph, [this](KvActiveEdit& edit) { OnEditImportGlyph(edit); },
        [](KvActiveEdit& edit) { return IsOutlineClosed(edit.Char().m_arrPoints); });
    // Creates the watch now, so that it follows clipboard changes from here on rather than from
    // the first menu update.
    KvClipboardWatch::Instance();
}

void KvClipboardCommands::OnEditImportGlyph(KvActiveEdit& edit)
{
    edit.CommitGridEdit();
    const CCharData& c = edit.Char();
    QString text;
    const uint32_t shown = edit.Doc().CodeToUnicode(uint32_t(c.m_nCode), c.m_nCodeType, edit.Doc().m_nFontKind);
    // Control characters and the space are not offered as the starting text, nor are values past
    // the end of Unicode. Code 0x3042 starts the dialog with "あ", followed by the variation
    // selector if the glyph has one.
    if (shown > 0x20 && shown <= 0x10FFFF) {
        text = QString::fromUcs4(reinterpret_cast<const char32_t*>(&shown), 1);
        if (c.m_nVariationSelector > 0) {
            const char32_t vs = char32_t(c.m_nVariationSelector);
            text += QString::fromUcs4(&vs, 1);
        }
    }
    // The first import of the document starts on its own typeface, or a Japanese one.
    QString family = m_importFamily.isEmpty() ? InitialImportFamily(edit.Doc().TypefaceNames()) : m_importFamily;
    uint32_t codePoint = 0, selector = 0;
    if (m_chooser) {
        if (!m_chooser(family, codePoint, selector, text))
            return;
    } else {
        CFontImportDlg dlg(family, QApplication::activeWindow());
        // The edit is looked up by its control id as object name; if it is not found, the dialog
        // simply opens without the starting text.
        if (auto* edit1143 = dlg.findChild<QLineEdit*>(QStringLiteral("1143")))
            edit1143->setText(text);
        if (dlg.exec() != QDialog::Accepted)
            return;
        family = dlg.CurrentFamily();
        codePoint = dlg.m_nCodePoint;
        selector = dlg.m_nVariationSelector;
    }
    // Stored before the import, so the choice is remembered even when the character cannot be
    // read. Cancelling returns earlier and keeps the previous family.
    m_importFamily = family;
    if (ImportGlyphFromFontOrSay(edit, family, codePoint, true, selector))
        edit.FocusView();
}
