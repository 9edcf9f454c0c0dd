// Saving a font: File > Save, Save As and Save Copy As.
//
// The new file is laid out in one pass in memory from the open font file: the glyphs
// the user changed are encoded again and glyf and loca rebuilt around them, the tables
// that follow from the glyphs, the names and the dates (maxp, hhea, vhea, head, post,
// hmtx, vmtx, OS/2, name) are written from the document, and every other table, the
// ones the program does not know included, is carried over byte for byte. The bytes
// then go through a safe-save file, so the target keeps its old content until the new
// one is complete. Whatever fails, the document keeps its open file, its path and its
// edits.

#include "document/kanveldoc.h"

#include "document/documentframe.h"
#include "document/fontmetricswalk.h"
#include "fontfile/fontmessages.h"
#include "fontfile/glyftable.h"
#include "platform/binarywriter.h"
#include "platform/bytefile.h"
#include "platform/checkedarray.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/filepaths.h"
#include "platform/fontresources.h"
#include "platform/largebuffer.h"
#include "platform/host.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/otherinstances.h"
#include "platform/safesavefile.h"
#include "platform/stringtable.h"
#include "platform/textfunctions.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace {

const QString kMsgSaving = QStringLiteral("保存中です。");
const QString kMsgNoMemory = QStringLiteral("メモリが足りません。");
// What the font format cannot hold, said by the writer that refused it (%2), in a
// glyph (%1).
const QString kFormatGlyphCause = QStringLiteral("グリフ %1 の%2");
const QString kMsgProgress = QStringLiteral("保存中...");
const QString kMsgVerticalLeft = QStringLiteral("縦書き文字残り%1");
const QString kMsgHorizontalLeft = QStringLiteral("横書き文字残り%1");
const QString kMsgCollection =
    QStringLiteral("TrueTypeコレクション(.ttc)内のフォントは上書き保存できません。\n名前を付けて保存してください。");
// The new content is complete in the kept file, but it could not replace the target
// (%2 the cause, in the words of the file-error reports).
const QString kMsgTempKept = QStringLiteral(
    "ファイル%1を置き換えることができませんでした。\n原因：%2\n保存した内容は次のファイルに残っています。\n%3");
const QString kMsgProtectedFolder =
    QStringLiteral("このフォルダ内には保存することができません。\n他のフォルダを選択してください。");
const QString kMsgOpenElsewhere = QStringLiteral(
    "ファイル %1 は他の%2でオープンされているため、このファイル名では保存できません。\n他のファイル名で保存してください。");
const QString kMsgInUse = QStringLiteral(
    "%1 は他のプログラムで使用されておりファイル保存が禁止されています。\n使用中または表示中のプログラムを終了してから再度行ってください。");
const QString kMsgRemoveFontFailed = QStringLiteral("API RemoveFontResourceでエラーが発生しました");
const QString kMsgAskToSave = QStringLiteral("%1 への変更を保存しますか?");
const QString kMsgCollectionMemberOnly = QStringLiteral(
    "%1\nこのファイルには、TrueTypeコレクション(.ttc)のうち編集中のフォント「%2」だけが1つのTrueTypeフォントとして保存されます。\n"
    "このファイル名で保存しますか?");
const QString kUntitled = QStringLiteral("無題");
const QString kSaveFilter = QStringLiteral("TrueType (*.ttf *.tte)");
// printf forms: %4X pads upper-case hexadecimal to four places.
const char* const kFormatEudcBoxSjis =
    "Unicode %4X (シフトJIS %4X)\n輪郭点が有効範囲をはみ出しています。\n外字ファイルの輪郭点は、X=%d～%d、Y=%d～%dの範囲になければなりません。";
const char* const kFormatEudcBox =
    "Unicode %X\n輪郭点が有効範囲をはみ出しています。\n外字ファイルの輪郭点は、X=%d～%d、Y=%d～%dの範囲になければなりません。";
// A save refused for a contour that is not closed: the character (its Unicode value
// and, when it has one, its Shift-JIS code; a glyph without a character by its index)
// and the message a macro's save gives for it.
const char* const kFormatCharSjis = "Unicode %4X (シフトJIS %4X)";
const char* const kFormatChar = "Unicode %X";
const QString kFormatGlyph = QStringLiteral("グリフ %1");
const QString kMsgVerticalForm = QStringLiteral(" 縦書き");
const QString kMsgUnclosedContour = QStringLiteral("既存の輪郭が閉じていなければなりません。");
const QString kMsgDataRange =
    QStringLiteral("[編集] メニューの[オプション]、[データ範囲]タブで設定した輪郭点の許容範囲を超えています。");
const char* const kFormatDataRangeBmp = "SJIS=%4X, Unicode=%4X, %s\nX最小値=%d, X最大値=%d, Y最小値=%d, Y最大値=%d";
const char* const kFormatDataRange = "SJIS=%4X, Unicode=%X, %s\nX最小値=%d, X最大値=%d, Y最小値=%d, Y最大値=%d";

constexpr int kStringFileChangedOnDisk = 10163;
constexpr int kStringFileWriteFailed = 10017;   // "%1" the file, "%2" the cause

// Data versions are head.fontRevision values; they are compared with the Fixed type's
// resolution as tolerance.
constexpr double kVersionTolerance = 1.0 / 65536.0;
bool VersionBelow(double version, double threshold) { return version < threshold - kVersionTolerance; }

// fontRevision values as 16.16 fixed numbers.
constexpr uint32_t kRevision8_9 = 583270;     // 8.9 x 65536, rounded
constexpr uint32_t kRevision12_31 = 806748;   // 12.31 x 65536, rounded

// The last long loca offset a short-format table can hold (a 16-bit count of 2-byte units).
constexpr uint32_t kMaxShortLocaOffset = 0x1FFFE;
// The smallest glyf table font checkers accept.
constexpr size_t kMinGlyfSize = 4;

// One glyph a save writes: whose outline, from which view state, and where it goes.
struct GlyphWrite {
    const GlyphPoints* points = nullptr;   // nullptr: the glyph's bytes stay as they are
    int32_t view = -1;         // the view state of the character; -1 for an edit made without a window
    bool vertical = false;     // the character's vertical glyph
    bool derived = false;      // the horizontal outline written into the vertical substitute
    int16_t dx = 0;            // shift of a derived copy
    int16_t dy = 0;
    int32_t top = 0;           // where the top side bearing is measured from
};

// The end-user-defined-character box for an em: what the system's character linking
// draws of a gaiji glyph.
struct EudcBox {
    int16_t xMin, xMax, yMin, yMax;
    explicit EudcBox(int32_t em)
        : xMin(kvnum::LowInt16(-100 * em / 1024)), xMax(kvnum::LowInt16(1124 * em / 1024)),
          yMin(kvnum::LowInt16(-512 * em / 1024)), yMax(kvnum::LowInt16(1124 * em / 1024))
    {
    }
};

// The box of the points a glyph write keeps (those of complete contours); false
// when there are none.
bool WrittenOutlineBounds(std::vector<CGlyphPoint> points, GlyphBox& box)
{
    MarkPointsOutsideContours(points);
    return GetOutlineBounds(points, box.xMin, box.yMin, box.xMax, box.yMax);
}

// The Unicode value of a view state's character.
uint32_t ViewUnicode(const CKanvelDoc& doc, int32_t view)
{
    const CCharData& chr = doc.m_arrViewData[size_t(view)].m_charData;
    return doc.CodeToUnicode(uint32_t(chr.m_nCode), chr.m_nCodeType, doc.m_nFontKind);
}

// An edited outline of the document: the view state that holds it, or (view -1) the
// glyph of an edit of the glyph store that no view state holds.
struct EditedOutline {
    int32_t view = -1;
    size_t glyph = 0;
};

// The first edited outline for which test(points) holds, in the order a save checks
// them: the modified view states in their order, then the edits of the glyph store
// that no view state holds.
template <class Test>
std::optional<EditedOutline> FindEditedOutline(const CKanvelDoc& doc, Test test)
{
    std::vector<bool> inView(doc.m_arrCharTbl.size(), false);
    for (size_t i = 0; i < doc.m_arrViewData.size(); ++i) {
        const CCharData& chr = doc.m_arrViewData[i].m_charData;
        if (!chr.m_bModified)
            continue;
        if (chr.m_nGlyphIndex < inView.size())
            inView[chr.m_nGlyphIndex] = true;
        if (test(std::span<const CGlyphPoint>(chr.m_arrPoints)))
            return EditedOutline{int32_t(i), chr.m_nGlyphIndex};
    }
    for (size_t g = 0; g < doc.m_arrCharTbl.size(); ++g) {
        const CCharTblData& record = doc.m_arrCharTbl[g];
        if (record.m_bModified && !inView[g] && test(record.m_arrPoints.Span()))
            return EditedOutline{-1, g};
    }
    return std::nullopt;
}

// The Unicode value of an edited outline's character (0 for a glyph no character maps).
uint32_t EditedUnicode(const CKanvelDoc& doc, const EditedOutline& edited)
{
    if (edited.view >= 0)
        return ViewUnicode(doc, edited.view);
    return edited.glyph < doc.m_arrGlyphToCode.size() ? doc.m_arrGlyphToCode[edited.glyph] : 0;
}

// The refusal of the first edited outline that leaves the end-user-defined-character
// box; empty when every outline stays inside.
QString OutlineOutsideEudcBox(const CKanvelDoc& doc)
{
    const EudcBox box(doc.m_head.unitsPerEm);
    const std::optional<EditedOutline> outside = FindEditedOutline(doc, [&](std::span<const CGlyphPoint> points) {
        GlyphBox b;
        return WrittenOutlineBounds(std::vector<CGlyphPoint>(points.begin(), points.end()), b)
               && (b.xMin < box.xMin || b.xMax > box.xMax || b.yMin < box.yMin || b.yMax > box.yMax);
    });
    if (!outside)
        return {};
    const uint32_t unicode = EditedUnicode(doc, *outside);
    return unicode <= 0xE757 ? QString::asprintf(kFormatEudcBoxSjis, unicode,
                                                 doc.CodeToShiftJIS(unicode, kCodeTypeUnicode, doc.m_nFontKind),
                                                 box.xMin, box.xMax, box.yMin, box.yMax)
                             : QString::asprintf(kFormatEudcBox, unicode, box.xMin, box.xMax, box.yMin, box.yMax);
}

// What a save writes, one entry per glyph index. Every glyph of the store with an
// edit is written as it is: a vertical view's glyph is the vertical substitute,
// measured from the character's vertical top; any other from the font's default
// top. Then a character edited in a horizontal view whose glyph has a vertical
// substitute, and that has no vertical form of its own, gets its outline written
// into the substitute too, moved onto the vertical writing axis and to the default
// top (not moved in a fixed-width font); that copy wins over an edit of the
// substitute itself, as the vertical glyph of such a character follows its
// horizontal one. With EditVert set vertical glyphs are edited on their own and no
// copy is made.
std::vector<GlyphWrite> PlanGlyphWrites(const CKanvelDoc& doc)
{
    const uint16_t numGlyphs = doc.m_maxp.numGlyphs;
    std::vector<GlyphWrite> plan = PresentVector<GlyphWrite>(numGlyphs);
    auto viewOf = [&](uint16_t glyph, int32_t owner) {
        return owner >= 0 && size_t(owner) < doc.m_arrViewData.size()
                       && doc.m_arrViewData[size_t(owner)].m_charData.m_nGlyphIndex == glyph
                   ? owner
                   : -1;
    };
    for (uint16_t g = 0; g < numGlyphs && g < doc.m_arrCharTbl.size(); ++g) {
        const CCharTblData& record = doc.m_arrCharTbl[g];
        if (!record.m_bModified)
            continue;
        GlyphWrite& w = plan[g];
        w.points = &record.m_arrPoints;
        w.view = viewOf(g, record.m_nOwnerView);
        w.vertical = w.view >= 0 && doc.m_arrViewData[size_t(w.view)].m_charData.m_bVertical;
        w.top = w.vertical ? doc.m_arrViewData[size_t(w.view)].m_charData.m_nVertTop : doc.m_nDefaultTop;
        if (w.view < 0 && record.m_nWriteTop != CCharTblData::kNoWriteTop)
            w.top = record.m_nWriteTop;
    }
    if (doc.m_prefs.EditVert != 0)
        return plan;

    for (size_t i = 0; i < doc.m_arrViewData.size(); ++i) {
        const CCharData& chr = doc.m_arrViewData[i].m_charData;
        const uint16_t g = chr.m_nGlyphIndex;
        if (!chr.m_bModified || chr.m_bVertical || g >= numGlyphs || g >= doc.m_arrCharTbl.size()
            || !doc.HasVerticalGlyph(g))
            continue;
        const uint32_t code = uint32_t(chr.m_nCode);
        if (doc.HasVerticalForm(code, chr.m_nCodeType, doc.m_nFontKind))
            continue;
        // A substitute the font names but does not hold has nothing to receive the copy.
        const uint16_t v = doc.FindGlyphIndex(code, uint32_t(chr.m_nVariationSelector), chr.m_nCodeType, true);
        if (v >= numGlyphs || v == g)
            continue;
        GlyphWrite& w = plan[v];
        w.points = &doc.m_arrCharTbl[g].m_arrPoints;
        w.view = int32_t(i);
        w.vertical = true;
        w.derived = true;
        w.top = chr.m_nVertTop;
        if (doc.m_bFixedWidth) {
            w.dx = w.dy = 0;
        } else {
            w.dx = kvnum::LowInt16(int32_t(doc.GetAdvanceWidth(v)) / 2 - chr.m_nVertCenter);
            w.dy = kvnum::LowInt16(int32_t(doc.m_nDefaultTop) - chr.m_nVertTop);
        }
    }
    return plan;
}

// What laying out a font changes in the document besides the glyph store. A save that
// does not complete puts it back, so the document still describes the file it holds
// (glyphs are read lazily through this directory and loca).
struct DocumentLayout {
    sfnt_OffsetTable offsetTable;
    uint32_t tablesInFile = 0;
    std::array<sfnt_TableRecord, kMaxTableRecords> directory{};
    std::array<int32_t, kTableSlotCount> tableSlots{};
    sfnt_head head;
    sfnt_loca loca;
    sfnt_maxp maxp;
    sfnt_hhea hhea;
    sfnt_vhea vhea;
    sfnt_hmtx hmtx;
    sfnt_vmtx vmtx;
    sfnt_OS2 os2;
    sfnt_name name;
    double dataVersion = 0;
    int32_t isCollection = 0;
    int32_t chosenFont = 0;

    explicit DocumentLayout(const CKanvelDoc& d)
        : offsetTable(d.m_offsetTable), tablesInFile(d.m_nTablesInFile), directory(d.m_tableDirectory),
          tableSlots(d.m_nTableSlots), head(d.m_head), loca(d.m_loca), maxp(d.m_maxp), hhea(d.m_hhea), vhea(d.m_vhea),
          hmtx(d.m_hmtx), vmtx(d.m_vmtx), os2(d.m_os2), name(d.m_name), dataVersion(d.m_dDataVersion),
          isCollection(d.m_bIsCollection), chosenFont(d.m_nChosenFont)
    {
    }

    void Restore(CKanvelDoc& d) const
    {
        d.m_offsetTable = offsetTable;
        d.m_nTablesInFile = tablesInFile;
        d.m_tableDirectory = directory;
        d.m_nTableSlots = tableSlots;
        d.m_head = head;
        d.m_loca = loca;
        d.m_maxp = maxp;
        d.m_hhea = hhea;
        d.m_vhea = vhea;
        d.m_hmtx = hmtx;
        d.m_vmtx = vmtx;
        d.m_os2 = os2;
        d.m_name = name;
        d.m_dDataVersion = dataVersion;
        d.m_bIsCollection = isCollection;
        d.m_nChosenFont = chosenFont;
    }
};

// The name Save As proposes for a member of a collection: a TrueType file beside the
// collection, named by the collection and the member.
QString CollectionMemberFileName(const CKanvelDoc& doc)
{
    const QFileInfo collection(doc.GetPathName());
    QString member = doc.FaceName();
    ReplaceInvalidFileNameChars(member, u'_');
    if (member.isEmpty())
        member = QString::number(doc.m_nChosenFont + 1);
    return collection.dir().filePath(collection.completeBaseName() + u'_' + member + QStringLiteral(".ttf"));
}

} // namespace

// ---------------------------------------------------------------------------
// Save commands

bool CKanvelDoc::IsModified() const
{
    for (const CViewData& view : m_arrViewData) {
        if (view.m_charData.m_bModified)
            return true;
    }
    for (const CCharTblData& record : m_arrCharTbl) {
        if (record.m_bModified)
            return true;
    }
    return m_bFontInfoModified || IsEmbeddedBitmapModified();
}

QString CKanvelDoc::GetTitle() const
{
    return m_strPathName.isEmpty() ? kUntitled : QFileInfo(m_strPathName).fileName();
}

bool CKanvelDoc::SaveModified()
{
    if (!IsModified())
        return true;
    const int answer = CurrentHost().MessageBox(kMsgAskToSave.arg(GetTitle()), KvHost::Buttons::YesNoCancel,
                                                KvHost::Icon::Warning);
    if (answer == KvHost::IdCancel)
        return false;
    if (answer != KvHost::IdYes)
        return true;
    // A font in the system's folders, an installed one that may not be saved in
    // place, or a member of a collection can still be saved under another name: the
    // edits need not be lost.
    const bool inPlaceRefused = m_bProtectedLocation || IsInProtectedFolder(m_strPathName)
                                || (m_bInstalledFont && m_prefs.EnableInstalledSave == 0) || m_bIsCollection;
    return inPlaceRefused ? DoSave(QString(), true) : DoFileSave();
}

bool CKanvelDoc::DoFileSave()
{
    KvDocumentFrame& frame = CurrentDocumentFrame();
    KvFontResources& fonts = CurrentFontResources();
    const std::vector<CInstalledFont> installed = fonts.InstalledFonts();
    if (!m_bInstalledFont) {
        for (const CInstalledFont& font : installed) {
            if (IsSameFilePath(font.m_strFullPath, m_strPathName)) {
                m_bInstalledFont = 1;
                m_strInstalledFaceName = font.m_strFaceName;
                break;
            }
        }
    }

    // While the file is rewritten no one may be using it: an installed font is taken
    // out of use, and so is the display of end-user-defined characters.
    const bool eudcMode = frame.IsEudcMode();
    std::vector<QString> removed;
    if (m_bInstalledFont) {
        m_bProtectedLocation = IsInProtectedFolder(m_strPathName) ? 1 : 0;
        fonts.EnableEudc(false);
        for (const CInstalledFont& font : installed) {
            if (!IsSameFilePath(font.m_strFullPath, m_strPathName))
                continue;
            bool done = false;
            try {
                done = fonts.RemoveFontResource(font.m_strFileName);
            } catch (const std::exception&) {
                CurrentHost().MessageBox(kMsgRemoveFontFailed, KvHost::Buttons::Ok, KvHost::Icon::Error);
            }
            if (done) {
                fonts.BroadcastFontChange();
                removed.push_back(font.m_strFileName);
            }
        }
    } else if (eudcMode) {
        fonts.EnableEudc(false);
    }

    const bool saved = DoSave(m_strPathName, true);

    if (m_bInstalledFont) {
        for (const QString& fileName : removed) {
            if (fonts.AddFontResource(fileName))
                fonts.BroadcastFontChange();
        }
        fonts.EnableEudc(true);
    } else if (eudcMode) {
        fonts.EnableEudc(true);
        fonts.BroadcastFontChange();
    }
    return saved && !m_bSaveFailed;
}

QString CKanvelDoc::UnclosedOutlineRefusal() const
{
    // The glyph writer keeps complete contours only: any point outside one would be
    // dropped from the file without a word.
    const std::optional<EditedOutline> unclosed = FindEditedOutline(
        *this, [](std::span<const CGlyphPoint> points) { return CountContoursWhenComplete(points) < 0; });
    if (!unclosed)
        return {};
    const uint32_t unicode = EditedUnicode(*this, *unclosed);
    QString name;
    if (unicode == 0) {
        name = kFormatGlyph.arg(unclosed->glyph);
    } else {
        const uint32_t sjis = CodeToShiftJIS(unicode, kCodeTypeUnicode, m_nFontKind);
        name = sjis != 0 ? QString::asprintf(kFormatCharSjis, unicode, sjis) : QString::asprintf(kFormatChar, unicode);
    }
    if (unclosed->view >= 0 && m_arrViewData[size_t(unclosed->view)].m_charData.m_bVertical)
        name += kMsgVerticalForm;
    return name + QLatin1Char('\n') + kMsgUnclosedContour;
}

bool CKanvelDoc::DoSave(const QString& target, bool replace)
{
    KvHost& host = CurrentHost();
    KvDocumentFrame& frame = CurrentDocumentFrame();
    m_bSaveAsSucceeded = 0;

    // Before a file name is asked for: no target could take the outline whole.
    if (const QString unclosed = UnclosedOutlineRefusal(); !unclosed.isEmpty()) {
        host.MessageBox(unclosed, KvHost::Buttons::Ok, KvHost::Icon::Error);
        return false;
    }

    QString path = target;
    if (path.isEmpty()) {
        QString proposed = m_strPathName;
        if (m_bIsCollection && !proposed.isEmpty()) {
            proposed = CollectionMemberFileName(*this);
        } else if (proposed.isEmpty() && replace) {
            // A new font: its title, up to the first character a file name cannot
            // take, with the font extension.
            proposed = GetTitle();
            const qsizetype cut = proposed.indexOf(QRegularExpression(QStringLiteral("[:/\\\\]")));
            if (cut >= 0)
                proposed.truncate(cut);
            proposed += QStringLiteral(".ttf");
        }
        const std::optional<QString> chosen = host.ChooseSaveFileName(
            KvLoadString(replace ? kIdsSaveAsCaption : kIdsSaveCopyCaption), proposed, kSaveFilter);
        if (!chosen || chosen->isEmpty())
            return false;
        path = *chosen;
        // A name like the collection's own still receives one font, not a collection.
        if (m_bIsCollection && path.endsWith(QLatin1String(".ttc"), Qt::CaseInsensitive)
            && !IsSameFilePath(path, m_strPathName)
            && host.MessageBox(kMsgCollectionMemberOnly.arg(path, FaceName()), KvHost::Buttons::YesNo,
                               KvHost::Icon::Question)
                   != KvHost::IdYes)
            return false;
    }

    if (IsInProtectedFolder(path)) {
        host.MessageBox(kMsgProtectedFolder, KvHost::Buttons::Ok, KvHost::Icon::Error);
        return false;
    }
    const bool ownFile = IsSameFilePath(path, m_strPathName);
    if (!ownFile && CurrentOtherInstances().IsFileOpenInOtherInstance(path)) {
        host.MessageBox(kMsgOpenElsewhere.arg(path, KvLoadString(kIdsProgramName)), KvHost::Buttons::Ok,
                        KvHost::Icon::Error);
        return false;
    }
    // Someone else changed the font's own file since it was opened or saved: writing
    // over it would drop their change.
    if (ownFile) {
        const QFileInfo info(path);
        if (info.exists() && (info.lastModified().toSecsSinceEpoch() != m_nFileTime || info.size() != m_nFileSize)) {
            ShowErrorMessage(kStringFileChangedOnDisk);
            m_bSaveFailed = 1;
            return false;
        }
    }
    // A file that exists must be a regular file this user may write: the new content
    // replaces it, and a file the user made read-only (or one in use as a running
    // program) is not replaced behind their back. The probe never waits, so a pipe
    // chosen as the target is refused instead of hanging the save; a link to nothing
    // is refused too.
    if (FileTypeAt(path) != KvFileType::missing) {
        try {
            SafeSaveFile::ProbeTarget(path);
        } catch (const FileException& e) {
            if (e.m_cause == FileException::sharingViolation)
                host.MessageBox(kMsgInUse.arg(path), KvHost::Buttons::Ok, KvHost::Icon::Error);
            else
                ReportFileOpenError(e);
            return false;
        }
    }

    // A save that fails creates nothing: the safe-save file replaces the target only
    // with complete content, so there is never a half-written target to delete.
    if (!OnSaveDocument(path, replace))
        return false;
    if (replace)
        frame.AddToRecentFileList(path);
    m_bSaveAsSucceeded = 1;
    return true;
}

bool CKanvelDoc::OnSaveDocument(const QString& path, bool replace)
{
    KvHost& host = CurrentHost();
    // A collection is not written back: its members may share tables, and the file
    // holds them all. One member saved elsewhere becomes a font of its own.
    if (m_bIsCollection && IsSameFilePath(path, m_strPathName)) {
        host.MessageBox(kMsgCollection, KvHost::Buttons::Ok, KvHost::Icon::Error);
        m_bSaveFailed = 1;
        return false;
    }
    // The layout WriteFontFile changes is kept only when its bytes are on the disk.
    const DocumentLayout before(*this);
    SfntImage image;
    bool written = false;
    try {
        written = WriteFontFile(image);
    } catch (const FileException& e) {
        ReportFileWriteError(e);
    } catch (const KvException& e) {
        // What the writer could not do, said as the cause of a failed write.
        host.MessageBox(KvFormatString(kStringFileWriteFailed, path, e.message()), KvHost::Buttons::Ok,
                        KvHost::Icon::Error);
    }
    if (!written) {
        before.Restore(*this);
        return false;
    }

    auto fail = [&] {
        before.Restore(*this);
        m_bSaveFailed = 1;
        return false;
    };
    try {
        SafeSaveFile out(path);
        try {
            out.Write(image.bytes.data(), image.bytes.size());
            out.Commit();
        } catch (const FileException& e) {
            // Only a failed rename leaves a complete new file beside the target: then
            // say where it is. A write that failed (a full disk, a hardware error)
            // left nothing worth keeping, so the message gives its cause alone.
            const QString kept = out.KeptPath();
            if (!kept.isEmpty() && QFileInfo::exists(kept))
                host.MessageBox(kMsgTempKept.arg(path, FileErrorCauseText(e.m_cause), kept), KvHost::Buttons::Ok,
                                KvHost::Icon::Error);
            else
                ReportFileWriteError(e);
            return fail();
        }
    } catch (const FileException& e) {
        ReportFileWriteError(e);
        return fail();
    } catch (const std::bad_alloc&) {
        host.MessageBox(kMsgNoMemory, KvHost::Buttons::Ok, KvHost::Icon::Error);
        return fail();
    }

    if (!replace) {
        // A copy: the document still stands for its own file, with its edits unsaved,
        // and the shared open-file block keeps naming that file. A copy written over
        // the document's own file is that file's last save by this document, so its
        // time and size are the ones the next save compares against.
        before.Restore(*this);
        DiscardEmbeddedBitmapSave();
        if (IsSameFilePath(path, m_strPathName)) {
            const QFileInfo info(path);
            m_nFileTime = info.lastModified().toSecsSinceEpoch();
            m_nFileSize = int64_t(info.size());
        }
        return true;
    }
    // The document now stands for the saved bytes; glyphs not read yet come from them.
    const size_t size = image.bytes.size();
    SetPathName(path);
    m_fontFile.Attach(std::move(image.bytes), m_strPathName);
    CommitEmbeddedBitmapSave();
    for (CViewData& view : m_arrViewData)
        view.m_charData.m_bModified = 0;
    for (CCharTblData& record : m_arrCharTbl)
        record.m_bModified = 0;
    m_bFontInfoModified = 0;
    const QFileInfo info(path);
    m_nFileTime = info.lastModified().toSecsSinceEpoch();
    m_nFileSize = int64_t(size);
    CurrentOtherInstances().SetSharedOpenFilePath(m_strPathName);
    UpdateMainWindowTitle(m_strPathName);   // the names may have changed, and so may the path
    return true;
}

// ---------------------------------------------------------------------------
// The font laid out in memory

namespace {

// Ends a save that cannot complete: the flags, the progress, then the message (none
// when whoever failed has said why). False, for the caller to return.
bool FailSave(CKanvelDoc& doc, KvHost& host, const QString& message)
{
    doc.m_bSaveFailed = 1;
    doc.m_bSaving = 0;
    host.EndProgress();
    if (!message.isEmpty())
        host.MessageBox(message, KvHost::Buttons::Ok, KvHost::Icon::Error);
    return false;
}

// The steps of laying out the edited font in memory, and what passes between them:
// the open file the carried tables come from, the tables written afresh, the glyph
// plan and the glyf to be written. A step that cannot go on fails the save
// (FailSave) and returns false.
class FontLayoutWriter {
public:
    FontLayoutWriter(CKanvelDoc& doc, KvHost& host, bool eudc, bool batch)
        : m_doc(doc), m_host(host), m_eudc(eudc), m_batch(batch)
    {
    }

    // Nothing can be laid out without the open file and its head, glyf and loca.
    bool CheckOpenFont()
    {
        if (!m_doc.m_fontFile.IsOpen() || !m_doc.HasTable(kSlotHead) || !m_doc.HasTable(kSlotGlyf)
            || !m_doc.HasTable(kSlotLoca))
            return Fail(fontmsg::Fatal());
        m_source = m_doc.m_fontFile.Reader();
        return true;
    }

    // End-user-defined characters must stay inside the box the system's character
    // linking draws: every edited outline is measured before anything is written,
    // the view states first.
    bool CheckEudcBox()
    {
        if (!m_eudc)
            return true;
        const QString outside = OutlineOutsideEudcBox(m_doc);
        if (!outside.isEmpty())
            return Fail(outside);
        return true;
    }

    // Every edited view state's glyph into the store. A view whose glyph is not in
    // the font cannot be written: the save fails rather than drop that edit.
    bool CommitEditedViews()
    {
        for (size_t i = 0; i < m_doc.m_arrViewData.size(); ++i) {
            const CCharData& chr = m_doc.m_arrViewData[i].m_charData;
            if (!chr.m_bModified)
                continue;
            if (chr.m_nGlyphIndex >= m_doc.m_arrCharTbl.size() || chr.m_nGlyphIndex >= m_doc.m_maxp.numGlyphs)
                return Fail(fontmsg::Fatal());
            m_doc.CommitViewGlyph(int32_t(i));
        }
        return true;
    }

    // A font without a path is new: it was created now as well.
    void StampDates()
    {
        const int64_t now = UnixTimeToLongDateTime(QDateTime::currentSecsSinceEpoch());
        m_doc.m_head.modified = now;
        if (m_doc.m_strPathName.isEmpty() || (m_doc.m_head.created == 0 && !VersionBelow(m_doc.m_dDataVersion, 9.0)))
            m_doc.m_head.created = now;
    }

    // Names, rebuilt from the name strings. The tables are laid out afresh, so a name
    // table that grows moves nothing over its neighbours, whatever the data version
    // of the font. A batch write-back of a font older than 12.4 keeps its name table
    // when the rebuilt one would be longer: such fonts take their names only in the
    // room they had.
    void RebuildNames()
    {
        if (m_doc.HasTable(kSlotName) && !(m_eudc && VersionBelow(m_doc.m_dDataVersion, 9.0))) {
            const sfnt_name old = m_doc.m_name;
            // Names the table cannot address: the rebuild says so, and the caller
            // reports it.
            m_doc.RebuildNameTable(m_eudc);
            std::vector<uint8_t> rebuilt = m_doc.SerializeTable(kSlotName);
            if (m_batch && VersionBelow(m_doc.m_dDataVersion, 12.4)
                && rebuilt.size() > m_doc.TableRecord(kSlotName).length) {
                m_doc.m_name = old;
                return;
            }
            Replace(kSlotName, std::move(rebuilt));
        }
    }

    // A font the program built maps what its cmap is made from now.
    bool RebuildCmap()
    {
        if (m_doc.m_bBuiltByProgram && m_doc.HasTable(kSlotCmap)) {
            if (!m_doc.RebuildCmapFromMappings())
                return Fail(QString());   // the builder has said why
            Replace(kSlotCmap, m_doc.SerializeTable(kSlotCmap));
        }
        return true;
    }

    // Which glyphs are encoded again, and the old glyf the others are copied from.
    void PlanGlyphs()
    {
        m_numGlyphs = m_doc.m_maxp.numGlyphs;
        m_plan = PlanGlyphWrites(m_doc);
        for (const GlyphWrite& w : m_plan) {
            m_edited += w.points ? 1 : 0;
            m_edits += w.points && !w.derived ? 1 : 0;
        }
        m_oldGlyf = TableBytes(m_source, m_doc.TableRecord(kSlotGlyf));
        m_glyf = m_oldGlyf.data();
        // Glyph programs only call into the default hinting tables: a font without
        // them gets none, which is known once for every glyph.
        m_hints = m_doc.m_prefs.bAddHint && m_doc.HasDefaultHintingTables();
    }

    // The new glyf and loca, or the old glyf as it is when no glyph is encoded again.
    bool WriteGlyf()
    {
        if (m_edited == 0)
            return true;
        std::vector<uint32_t> offsets;
        if (!EncodeGlyf(offsets))
            return false;
        SetLoca(std::move(offsets));
        UnloadVerticalCopies();
        return true;
    }

    // A glyf of no bytes (every glyph empty, as in a new gaiji font with nothing
    // drawn yet) is refused by font checkers: it keeps four zero bytes, past the
    // end of every glyph.
    void PadEmptyGlyf()
    {
        if (m_glyf.size() < kMinGlyfSize) {
            LargeByteAppender padded(kMinGlyfSize);
            padded.Append(m_glyf);
            padded.PadTo(kMinGlyfSize);
            m_newGlyf = padded.Release();
            m_glyf = m_newGlyf;
            m_glyfPadded = true;
        }
    }

    // Fonts of older data versions take the program's version number. A batch
    // write-back raises only a version below 8.9, to 8.9.
    void TakeProgramRevision()
    {
        if (m_batch) {
            if (VersionBelow(m_doc.m_dDataVersion, 8.9))
                m_doc.m_head.fontRevision = kRevision8_9;
            return;
        }
        if (VersionBelow(m_doc.m_dDataVersion, 12.4))
            m_doc.m_head.fontRevision =
                m_eudc && VersionBelow(m_doc.m_dDataVersion, 8.9) ? kRevision8_9 : kRevision12_31;
    }

    // Metrics that follow from the glyphs, and the style bits from the subfamily.
    void RecalcFromGlyphs()
    {
        // A glyf laid out afresh was measured as it was written; a glyf kept as it was
        // is measured now.
        if (m_metrics)
            m_metrics->Apply(m_doc, m_eudc);
        else
            m_doc.RecalcFontMetrics(BinaryReader(m_glyf), m_eudc);
        m_doc.CoverHintingProgramsInMaxp();
        m_doc.SetStyleBitsFromSubfamily();
    }

    // loca when it was rebuilt, then the tables written from the document, with the
    // progress after each.
    void RewriteTables()
    {
        if (m_edited != 0)
            Replace(kSlotLoca, m_doc.SerializeTable(kSlotLoca));
        // The original 68-byte OS/2 version 0 is refused by today's font checkers and
        // systems; laid out afresh, it takes the 78-byte form (its typographic and
        // Windows metrics 0, as it was read).
        m_doc.m_os2.shortVersion0 = false;
        constexpr std::pair<TableSlot, int> kTableSteps[] = {
            {kSlotMaxp, 65}, {kSlotHhea, 75}, {kSlotVhea, 80}, {kSlotHead, 85},
            {kSlotPost, 88}, {kSlotHmtx, 90}, {kSlotVmtx, 95}, {kSlotOS2, 98}};
        for (const auto& [slot, percent] : kTableSteps) {
            if (m_doc.HasTable(slot))
                Replace(slot, m_doc.RewriteTable(slot, m_source));
            m_host.SetProgress(percent);
        }
    }

    // A collection member's directory points into the whole collection file, which
    // is the source: laid out, it becomes a single font. Its offset table's version
    // is whatever the collection gave it, and a file of its own with another version
    // than a TrueType one is refused when opened; the member was opened, so its
    // outlines are TrueType.
    void MakeSingleFont()
    {
        if (m_doc.m_bIsCollection)
            m_doc.m_offsetTable.sfntVersion = kSfntVersionTrueType;
        m_doc.m_bIsCollection = 0;
        m_doc.m_nChosenFont = 0;
    }

    // Embedded bitmaps rebuilt from the edited ones (the rebuild reports its failure).
    bool WriteEmbeddedBitmaps()
    {
        if (!m_doc.WriteEmbeddedBitmapTables(m_replacements))
            return Fail(QString());
        return true;
    }

    // The font: the tables written afresh, and every other table of the source as it is.
    SfntImage BuildImage()
    {
        std::vector<SfntTableView> replacementViews;
        replacementViews.reserve(m_replacements.size() + 1);
        for (const SfntTableData& t : m_replacements)
            replacementViews.push_back({t.tag, t.bytes});
        if (m_edited != 0 || m_glyfPadded)
            replacementViews.push_back({TagBytes(kSlotTags[size_t(kSlotGlyf)]), m_glyf});
        return m_doc.BuildFontImage(m_source, replacementViews);
    }

private:
    bool Fail(const QString& message) { return FailSave(m_doc, m_host, message); }

    void Replace(TableSlot slot, std::vector<uint8_t> bytes)
    {
        m_replacements.push_back({TagBytes(kSlotTags[size_t(slot)]), std::move(bytes)});
    }

    // A kept glyph's bytes in the old glyf; none for a loca entry outside glyf or
    // running backwards, which gives an empty glyph.
    std::span<const uint8_t> KeptGlyphBytes(uint16_t g) const
    {
        const int64_t offset = m_doc.GetGlyphOffset(g);
        const int64_t next = m_doc.GetNextGlyphOffset(g);
        if (offset >= 0 && next > offset && uint64_t(next) <= m_oldGlyf.size())
            return m_oldGlyf.data().subspan(size_t(offset), size_t(next - offset));
        return {};
    }

    // Room for the whole new glyf at once: the bytes of the glyphs kept and, for each
    // glyph encoded again, the most its points can take.
    size_t GlyfRoom() const
    {
        size_t room = 0;
        for (uint16_t g = 0; g < m_numGlyphs; ++g)
            room += m_plan[g].points ? GlyphSizeBound(m_plan[g].points->size()) : KeptGlyphBytes(g).size();
        return room;
    }

    // Every glyph into the new glyf in glyph order, and its long loca offset. A font's
    // worth of fresh bytes lies on large pages: filled small page by small page, it
    // would cost more in page faults than the encoding itself.
    //
    // The font-wide extremes are measured in the same walk: a glyph encoded again by
    // what the encoder wrote, a kept glyph by its header in the bytes laid out so far.
    bool EncodeGlyf(std::vector<uint32_t>& offsets)
    {
        LargeByteAppender out(GlyfRoom());
        offsets.reserve(size_t(m_numGlyphs) + 1);
        PopulatePages(offsets.data(), offsets.capacity() * sizeof(uint32_t));
        offsets.push_back(0);
        const bool verticalMetrics = m_doc.HasTable(kSlotVhea) && m_doc.HasTable(kSlotVmtx);
        FontMetricsWalk& metrics = m_metrics.emplace(m_doc);
        std::vector<std::pair<uint16_t, size_t>> measuredLater;   // kept glyphs whose header reads past them
        for (uint16_t g = 0; g < m_numGlyphs; ++g) {
            const GlyphWrite& w = m_plan[g];
            const size_t start = out.size();
            if (w.points) {
                SimpleGlyphSummary summary;
                const GlyphBox box = EncodeGlyph(g, w, out, summary);
                WarnOutsideDataRange(w, box);
                SetSideBearings(g, w, box, verticalMetrics);
                if (out.size() != start)
                    metrics.Add(g, summary);
                if (!w.derived)
                    ReportEditWritten(w);
            } else {
                out.Append(KeptGlyphBytes(g));
                if (out.size() != start && !MeasureKeptGlyph(metrics, g, out.bytes(), start))
                    measuredLater.emplace_back(g, start);
            }
            if (out.size() > 0xFFFFFFFFu)
                return Fail(fontmsg::Fatal());
            offsets.push_back(uint32_t(out.size()));
        }
        m_newGlyf = out.Release();
        m_glyf = m_newGlyf;
        for (const auto& [g, start] : measuredLater)
            MeasureKeptGlyph(metrics, g, m_glyf, start);
        return true;
    }

    // A kept glyph's header and end points, as a walk over the finished glyf would
    // read them; false when they reach past the bytes laid out so far (a damaged
    // glyph's count reading on into the glyphs behind it): it is measured once glyf
    // is complete.
    static bool MeasureKeptGlyph(FontMetricsWalk& metrics, uint16_t g, std::span<const uint8_t> glyf, size_t start)
    {
        constexpr size_t kHeaderAndCount = 12;   // the header and the first end point, or the instruction length
        const size_t available = glyf.size() - start;
        if (available < kHeaderAndCount)
            return false;
        const auto contours = int16_t(uint16_t(glyf[start] << 8 | glyf[start + 1]));
        if (contours < 1)
            return true;   // composite or empty: not measured
        if (available < kHeaderAndCount + 2 * size_t(contours))
            return false;
        if (const std::optional<SimpleGlyphSummary> summary = ReadSimpleGlyphSummary(BinaryReader(glyf), start))
            metrics.Add(g, *summary);
        return true;
    }

    // A planned glyph encoded again at the end of out, its box, and what it wrote
    // into summary. An outline the format cannot hold fails the save, and the edit
    // stays; the encoder says what it cannot hold, the message which glyph.
    GlyphBox EncodeGlyph(uint16_t g, const GlyphWrite& w, LargeByteAppender& out, SimpleGlyphSummary& summary)
    {
        const std::vector<uint8_t> instructions =
            m_hints ? m_doc.GlyphInstructions(w.points->ToVector()) : std::vector<uint8_t>{};
        try {
            return AppendSimpleGlyph(out, w.points->Span(), instructions, w.dx, w.dy, &summary);
        } catch (const InvalidArgumentException& error) {
            throw InvalidArgumentException(kFormatGlyphCause.arg(QString::number(g), error.message()));
        }
    }

    // One warning per edit: the vertical copy of a horizontal edit is the same edit.
    // The save goes on.
    void WarnOutsideDataRange(const GlyphWrite& w, const GlyphBox& e)
    {
        if (w.view >= 0 && !w.derived && !m_doc.m_bDataRangeWarningOff && !e.IsEmpty()
            && (e.xMin < m_doc.m_nPointLimitXMin || e.xMax > m_doc.m_nPointLimitXMax
                || e.yMin < m_doc.m_nPointLimitYMin || e.yMax > m_doc.m_nPointLimitYMax))
            m_doc.ShowDataRangeWarning(w.view, w.vertical, e.xMin, e.yMin, e.xMax, e.yMax);
    }

    void SetSideBearings(uint16_t g, const GlyphWrite& w, const GlyphBox& e, bool verticalMetrics)
    {
        m_doc.SetLeftSideBearing(g, e.xMin);
        if (verticalMetrics) {
            const int32_t top = w.derived ? w.top + w.dy : w.top;
            m_doc.SetTopSideBearing(g, e.IsEmpty() ? int16_t(0) : kvnum::LowInt16(top - e.yMax));
        }
    }

    // After every edit the progress; the number of edits still to write (this one
    // included) each time the queue is drained, every 100, and for the first and the
    // last, since the window shows nothing between.
    void ReportEditWritten(const GlyphWrite& w)
    {
        m_host.SetProgress(int(10 + 40 * (m_written + 1) / m_edits));
        const bool drain = (m_written + 1) % 100 == 0;
        if (drain || m_written == 0 || m_written + 1 == m_edits)
            m_host.SetProgressText((w.vertical ? kMsgVerticalLeft : kMsgHorizontalLeft).arg(m_edits - m_written));
        ++m_written;
        if (drain)
            m_host.Pump();
    }

    // The short format stays while it can hold every offset; otherwise loca becomes
    // long rather than wrap.
    void SetLoca(std::vector<uint32_t> offsets)
    {
        bool shortFormat = m_doc.m_head.indexToLocFormat == 0 && offsets.back() <= kMaxShortLocaOffset;
        for (size_t i = 0; shortFormat && i < offsets.size(); ++i)
            shortFormat = (offsets[i] & 1) == 0;
        if (shortFormat) {
            for (uint32_t& o : offsets)
                o /= 2;
        }
        m_doc.m_loca.offsets = std::move(offsets);
        m_doc.m_loca.longFormat = !shortFormat;
        m_doc.m_head.indexToLocFormat = shortFormat ? 0 : 1;
    }

    // A vertical substitute written from its horizontal glyph is read again from the
    // file the next time it is needed.
    void UnloadVerticalCopies()
    {
        for (uint16_t g = 0; g < m_numGlyphs && g < m_doc.m_arrCharTbl.size(); ++g) {
            CCharTblData& record = m_doc.m_arrCharTbl[g];
            if (m_plan[g].derived && !record.m_bModified) {
                record.m_bLoaded = 0;
                record.m_arrPoints.clear();
            }
        }
    }

    CKanvelDoc& m_doc;
    KvHost& m_host;
    const bool m_eudc;
    const bool m_batch;                          // a batch write-back, not a save
    BinaryReader m_source;                       // the open font file
    std::vector<SfntTableData> m_replacements;   // the tables written afresh, in the order written
    uint16_t m_numGlyphs = 0;                    // as the plan was made
    std::vector<GlyphWrite> m_plan;              // one entry per glyph index
    size_t m_edited = 0;                         // glyphs encoded again
    size_t m_edits = 0;                          // of them, the edits (not the vertical copies)
    size_t m_written = 0;                        // edits encoded so far
    BinaryReader m_oldGlyf;                      // the source's glyf, where kept glyphs are copied from
    LargeByteBuffer m_newGlyf;                   // the glyf written, when it is not the old one
    std::span<const uint8_t> m_glyf;             // the glyf the font gets
    std::optional<FontMetricsWalk> m_metrics;    // the extremes measured as glyf was laid out
    bool m_hints = false;                        // glyphs encoded again get a glyph program
    bool m_glyfPadded = false;
};

} // namespace

bool CKanvelDoc::WriteFontFile(SfntImage& image, FontWrite kind)
{
    KvHost& host = CurrentHost();
    if (m_bSaving) {
        host.MessageBox(kMsgSaving, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return false;
    }
    m_bSaveFailed = 0;
    const bool eudc = CurrentDocumentFrame().IsEudcMode();
    m_bSaving = 1;
    host.BeginProgress(kMsgProgress, 100);

    try {
        // Declared in here, so that its buffers are gone before a failure is reported.
        FontLayoutWriter writer(*this, host, eudc, kind == FontWrite::batchWriteBack);
        if (!writer.CheckOpenFont())
            return false;
        host.SetProgress(5);
        if (!writer.CheckEudcBox() || !writer.CommitEditedViews())
            return false;
        writer.StampDates();
        writer.RebuildNames();
        if (!writer.RebuildCmap())
            return false;
        host.SetProgress(10);

        writer.PlanGlyphs();
        if (!writer.WriteGlyf())   // the progress goes on with each edit
            return false;
        writer.PadEmptyGlyf();
        host.SetProgress(55);
        host.SetProgressText(kMsgProgress);

        writer.TakeProgramRevision();
        writer.RecalcFromGlyphs();
        host.SetProgress(60);
        writer.RewriteTables();
        host.SetProgress(99);
        writer.MakeSingleFont();
        if (!writer.WriteEmbeddedBitmaps())
            return false;
        image = writer.BuildImage();
        host.SetProgress(100);
    } catch (const std::bad_alloc&) {
        return FailSave(*this, host, kMsgNoMemory);
    } catch (...) {
        // Passed on to the caller, which reports it.
        FailSave(*this, host, QString());
        throw;
    }

    m_dDataVersion = m_head.FontRevisionValue();
    m_bSaving = 0;
    host.EndProgress();
    return true;
}

// ---------------------------------------------------------------------------
// The data-range warning

void CKanvelDoc::ShowDataRangeWarning(int32_t viewIndex, bool vertical, int16_t xMin, int16_t yMin, int16_t xMax,
                                      int16_t yMax)
{
    const CCharData& chr = At(m_arrViewData, viewIndex).m_charData;
    const uint32_t code = uint32_t(chr.m_nCode);
    const uint32_t sjis = CodeToShiftJIS(code, chr.m_nCodeType, m_nFontKind);
    const uint32_t unicode = CodeToUnicode(code, chr.m_nCodeType, m_nFontKind);
    const char* direction = vertical ? "縦書き" : "横書き";
    const QString content = QString::asprintf(unicode > 0xFFFF ? kFormatDataRange : kFormatDataRangeBmp, sjis, unicode,
                                              direction, int(xMin), int(xMax), int(yMin), int(yMax));
    if (CurrentHost().ShowNoticeWithDontShowAgain(KvLoadString(kIdsProgramName),
                                                  kMsgDataRange + QLatin1Char('\n') + content))
        m_bDataRangeWarningOff = 1;
}
