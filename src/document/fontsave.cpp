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
#include "document/kanveldocuty.h"
#include "document/kvfilesystem.h"
#include "fontfile/glyfwriter.h"
#include "platform/binarywriter.h"
#include "platform/exceptions.h"
#include "platform/host.h"
#include "platform/numbers.h"
#include "platform/safesavefile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <new>

namespace {

const QString kMsgSaving = QStringLiteral("保存中です。");
const QString kMsgNoMemory = QStringLiteral("メモリが足りません。");
const QString kMsgFatal = QStringLiteral("継続できないエラーが発生しました。");
const QString kMsgProgress = QStringLiteral("保存中...");
const QString kMsgCollection =
    QStringLiteral("TrueTypeコレクション(.ttc)内のフォントは上書き保存できません。\n名前を付けて保存してください。");
// The new content is complete in the kept file, but it could not replace the target.
const QString kMsgTempKept =
    QStringLiteral("ファイル%1を置き換えることができませんでした。\n保存した内容は次のファイルに残っています。\n%2");
const QString kMsgEudcBoxSjis = QStringLiteral(
    "Unicode %1 (シフトJIS %2)\n輪郭点が有効範囲をはみ出しています。\n外字ファイルの輪郭点は、X=%3～%4、Y=%5～%6の範囲になければなりません。");
const QString kMsgEudcBox = QStringLiteral(
    "Unicode %1\n輪郭点が有効範囲をはみ出しています。\n外字ファイルの輪郭点は、X=%2～%3、Y=%4～%5の範囲になければなりません。");

constexpr int kStringFileChangedOnDisk = 10163;

// Data versions are head.fontRevision values; they are compared with the Fixed type's
// resolution as tolerance.
constexpr double kVersionTolerance = 1.0 / 65536.0;
bool VersionBelow(double version, double threshold) { return version < threshold - kVersionTolerance; }

// fontRevision values as 16.16 fixed numbers.
constexpr uint32_t kRevision8_9 = 583270;     // 8.9 x 65536, rounded
constexpr uint32_t kRevision12_31 = 806748;   // 12.31 x 65536, rounded

// The last long loca offset a short-format table can hold (a 16-bit count of 2-byte units).
constexpr uint32_t kMaxShortLocaOffset = 0x1FFFE;

bool SameFile(const QString& a, const QString& b)
{
    auto canonical = [](const QString& path) {
        const QFileInfo info(path);
        const QString c = info.canonicalFilePath();
        return c.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : c;
    };
    return !a.isEmpty() && !b.isEmpty() && canonical(a) == canonical(b);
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
    return false;
}

bool CKanvelDoc::DoFileSave()
{
    return DoSave(QString(), true);
}

bool CKanvelDoc::DoSave(const QString& target, bool replace)
{
    m_bSaveAsSucceeded = 0;
    const QString path = target.isEmpty() ? m_strPathName : target;
    if (path.isEmpty())
        return false;   // a font without a file needs a name from the save dialog first

    // Someone else changed the font's own file since it was opened or saved: writing
    // over it would drop their change.
    if (SameFile(path, m_strPathName)) {
        const QFileInfo info(path);
        if (info.exists() && (info.lastModified().toSecsSinceEpoch() != m_nFileTime || info.size() != m_nFileSize)) {
            ShowErrorMessage(kStringFileChangedOnDisk);
            m_bSaveFailed = 1;
            return false;
        }
    }
    if (!OnSaveDocument(path, replace))
        return false;
    m_bSaveAsSucceeded = 1;
    return true;
}

bool CKanvelDoc::OnSaveDocument(const QString& path, bool replace)
{
    KvHost& host = CurrentHost();
    // A collection is not written back: its members may share tables, and the file
    // holds them all. One member saved elsewhere becomes a font of its own.
    if (m_bIsCollection && SameFile(path, m_strPathName)) {
        host.MessageBox(kMsgCollection, KvHost::Buttons::Ok, KvHost::Icon::Error);
        m_bSaveFailed = 1;
        return false;
    }
    const DocumentLayout before(*this);
    SfntImage image;
    if (!WriteFontFile(image))
        return false;

    // The layout is kept only when its bytes are on the disk.
    auto fail = [&] {
        before.Restore(*this);
        m_bSaveFailed = 1;
        return false;
    };
    QByteArray bytes;
    try {
        bytes = QByteArray(reinterpret_cast<const char*>(image.bytes.data()), qsizetype(image.bytes.size()));
        image.bytes = {};
        SafeSaveFile out(path);
        try {
            out.Write(bytes.constData(), size_t(bytes.size()));
            out.Commit();
        } catch (const FileException& e) {
            // A failed rename keeps the complete new file beside the target: say where.
            if (!out.TempPath().isEmpty())
                host.MessageBox(kMsgTempKept.arg(path, out.TempPath()), KvHost::Buttons::Ok, KvHost::Icon::Error);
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
        // A copy: the document still stands for its own file, with its edits unsaved.
        before.Restore(*this);
        return true;
    }
    // The document now stands for the saved bytes; glyphs not read yet come from them.
    const qsizetype size = bytes.size();
    m_fontFile.Attach(std::move(bytes), path);
    for (CViewData& view : m_arrViewData)
        view.m_charData.m_bModified = 0;
    for (CCharTblData& record : m_arrCharTbl)
        record.m_bModified = 0;
    const QFileInfo info(path);
    m_nFileTime = info.lastModified().toSecsSinceEpoch();
    m_nFileSize = int64_t(size);
    SetPathName(path);
    CurrentDocumentFrame().SetSharedOpenFilePath(path);
    return true;
}

// ---------------------------------------------------------------------------
// The font laid out in memory

bool CKanvelDoc::WriteFontFile(SfntImage& image)
{
    KvHost& host = CurrentHost();
    if (m_bSaving) {
        host.MessageBox(kMsgSaving, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return false;
    }
    m_bSaveFailed = 0;
    const bool eudc = CurrentDocumentFrame().IsEudcMode();
    const DocumentLayout before(*this);
    m_bSaving = 1;
    host.BeginProgress(kMsgProgress, 100);
    auto fail = [&](const QString& message) {
        before.Restore(*this);
        m_bSaveFailed = 1;
        m_bSaving = 0;
        host.EndProgress();
        if (!message.isEmpty())
            host.MessageBox(message, KvHost::Buttons::Ok, KvHost::Icon::Error);
        return false;
    };

    try {
        if (!m_fontFile.IsOpen() || !HasTable(kSlotHead) || !HasTable(kSlotGlyf) || !HasTable(kSlotLoca))
            return fail(kMsgFatal);
        const BinaryReader source = m_fontFile.Reader();
        host.SetProgress(5);

        // Every edited view state's glyph into the store. A view whose glyph is not in
        // the font cannot be written: the save fails rather than drop that edit.
        for (size_t i = 0; i < m_arrViewData.size(); ++i) {
            const CCharData& chr = m_arrViewData[i].m_charData;
            if (!chr.m_bModified)
                continue;
            if (chr.m_nGlyphIndex >= m_arrCharTbl.size() || chr.m_nGlyphIndex >= m_maxp.numGlyphs)
                return fail(kMsgFatal);
            CommitViewGlyph(int32_t(i));
        }

        // Dates.
        const int64_t now = UnixTimeToLongDateTime(QDateTime::currentSecsSinceEpoch());
        m_head.modified = now;
        if (m_strPathName.isEmpty() || (m_head.created == 0 && !VersionBelow(m_dDataVersion, 9.0)))
            m_head.created = now;

        std::vector<SfntTableData> replacements;
        auto replace = [&](TableSlot slot, std::vector<uint8_t> bytes) {
            replacements.push_back({TagBytes(kSlotTags[size_t(slot)]), std::move(bytes)});
        };

        // Names, rebuilt from the name strings. The tables are laid out afresh, so a
        // name table that grows moves nothing over its neighbours, whatever the data
        // version of the font.
        if (HasTable(kSlotName) && !(eudc && VersionBelow(m_dDataVersion, 9.0))) {
            RebuildNameTable(eudc);
            replace(kSlotName, SerializeTable(kSlotName));
        }
        host.SetProgress(10);

        // Glyphs: the edited ones encoded again, every other glyph's bytes as they are.
        const uint16_t numGlyphs = m_maxp.numGlyphs;
        size_t edited = 0;
        for (size_t g = 0; g < m_arrCharTbl.size() && g < numGlyphs; ++g)
            edited += m_arrCharTbl[g].m_bModified ? 1 : 0;
        const BinaryReader oldGlyf = TableBytes(source, TableRecord(kSlotGlyf));
        std::vector<uint8_t> glyf;
        if (edited == 0) {
            glyf.assign(oldGlyf.data().begin(), oldGlyf.data().end());
        } else {
            BinaryWriter out(oldGlyf.size() + oldGlyf.size() / 8);
            std::vector<uint32_t> offsets;
            offsets.reserve(size_t(numGlyphs) + 1);
            offsets.push_back(0);
            const bool vertical = HasTable(kSlotVhea) && HasTable(kSlotVmtx);
            size_t written = 0;
            for (uint16_t g = 0; g < numGlyphs; ++g) {
                const CCharTblData* record = g < m_arrCharTbl.size() ? &m_arrCharTbl[g] : nullptr;
                if (record && record->m_bModified) {
                    const int32_t owner = record->m_nOwnerView;
                    const std::vector<uint8_t> instructions =
                        m_prefs.bAddHint && owner >= 0 && size_t(owner) < m_arrViewData.size() ? GlyphInstructions(owner)
                                                                                            : std::vector<uint8_t>{};
                    // An outline the format cannot hold raises InvalidArgumentException:
                    // the save fails and the edit stays.
                    const EncodedGlyph e = EncodeSimpleGlyph(record->m_arrPoints, instructions, 0, 0);
                    if (eudc) {
                        // End-user-defined characters must stay inside the box the
                        // system's character linking draws.
                        const int32_t em = m_head.unitsPerEm;
                        const int16_t boxXMin = kvnum::LowInt16(-100 * em / 1024);
                        const int16_t boxXMax = kvnum::LowInt16(1124 * em / 1024);
                        const int16_t boxYMin = kvnum::LowInt16(-512 * em / 1024);
                        const int16_t boxYMax = kvnum::LowInt16(1124 * em / 1024);
                        if (!e.bytes.empty()
                            && (e.xMin < boxXMin || e.xMax > boxXMax || e.yMin < boxYMin || e.yMax > boxYMax)) {
                            const uint32_t code = g < m_arrGlyphToCode.size() ? m_arrGlyphToCode[g] : 0;
                            const QString text =
                                code <= 0xE757
                                    ? kMsgEudcBoxSjis.arg(code, 4, 16, QLatin1Char(' '))
                                          .arg(CodeToShiftJIS(code, kCodeTypeUnicode, m_nFontKind), 4, 16, QLatin1Char(' '))
                                          .arg(boxXMin).arg(boxXMax).arg(boxYMin).arg(boxYMax)
                                    : kMsgEudcBox.arg(code, 0, 16).arg(boxXMin).arg(boxXMax).arg(boxYMin).arg(boxYMax);
                            return fail(text);
                        }
                    }
                    out.bytes(e.bytes);
                    SetLeftSideBearing(g, e.xMin);
                    if (vertical) {
                        const bool emptyBox = e.xMin == 0 && e.yMin == 0 && e.xMax == 0 && e.yMax == 0;
                        SetTopSideBearing(g, emptyBox ? int16_t(0) : kvnum::LowInt16(int32_t(m_nDefaultTop) - e.yMax));
                    }
                    if (++written % 100 == 0) {
                        host.SetProgress(int(10 + 40 * written / edited));
                        host.Pump();
                    }
                } else {
                    // A loca entry outside glyf or running backwards gives an empty glyph.
                    const int64_t offset = GetGlyphOffset(g);
                    const int64_t next = GetNextGlyphOffset(g);
                    if (offset >= 0 && next > offset && uint64_t(next) <= oldGlyf.size())
                        out.bytes(oldGlyf.data().subspan(size_t(offset), size_t(next - offset)));
                }
                if (out.size() > 0xFFFFFFFFu)
                    return fail(kMsgFatal);
                offsets.push_back(uint32_t(out.size()));
            }
            glyf = out.release();

            // The short format stays while it can hold every offset; otherwise loca
            // becomes long rather than wrap.
            bool shortFormat = m_head.indexToLocFormat == 0 && offsets.back() <= kMaxShortLocaOffset;
            for (size_t i = 0; shortFormat && i < offsets.size(); ++i)
                shortFormat = (offsets[i] & 1) == 0;
            if (shortFormat) {
                for (uint32_t& o : offsets)
                    o /= 2;
            }
            m_loca.offsets = std::move(offsets);
            m_loca.longFormat = !shortFormat;
            m_head.indexToLocFormat = shortFormat ? 0 : 1;
        }
        host.SetProgress(50);

        // Fonts of older data versions take the program's version number.
        if (VersionBelow(m_dDataVersion, 12.4))
            m_head.fontRevision = eudc && VersionBelow(m_dDataVersion, 8.9) ? kRevision8_9 : kRevision12_31;

        // Metrics that follow from the glyphs, and the style bits from the subfamily.
        RecalcFontMetrics(BinaryReader(glyf), eudc);
        SetStyleBitsFromSubfamily();
        host.SetProgress(60);

        if (edited != 0) {
            replace(kSlotLoca, SerializeTable(kSlotLoca));
            replace(kSlotGlyf, std::move(glyf));
        }
        for (TableSlot slot : {kSlotMaxp, kSlotHhea, kSlotVhea, kSlotHead, kSlotPost, kSlotHmtx, kSlotVmtx, kSlotOS2}) {
            if (HasTable(slot))
                replace(slot, RewriteTable(slot, source));
        }
        // A collection member's directory points into the whole collection file, which
        // is the source: laid out, it becomes a single font.
        m_bIsCollection = 0;
        m_nChosenFont = 0;
        image = BuildFontImage(source, replacements);
        host.SetProgress(100);
    } catch (const std::bad_alloc&) {
        return fail(kMsgNoMemory);
    } catch (const KvException&) {
        return fail(kMsgFatal);
    }

    m_dDataVersion = m_head.FontRevisionValue();
    m_bSaving = 0;
    host.EndProgress();
    return true;
}
