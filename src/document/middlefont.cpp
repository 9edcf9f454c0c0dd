/*
 * Builds a font between or beyond two source fonts by moving each control point from font 1
 * towards font 2, and offers the same calculation for a single character as a trial. A full run
 * reads both fonts, refuses pairs whose em or pitch differ, prepares a destination from a
 * template, and then walks the codes of font 1, interpolating a horizontal and a vertical form of
 * each. Outlines pass through work view 0 of each document, and the result is written straight
 * into the destination's view before being committed. Glyphs that cannot be matched go to a log
 * beside font 1. The output file is touched only after the complete image exists in memory. The
 * trial keeps its two fonts loaded between calls and shares the glyph reading and interpolation
 * with the full run.
 */
#include "document/middlefont.h"

#include "document/contourops.h"
#include "document/documentframe.h"
#include "document/fontfileimage.h"
#include "document/fontkind.h"
#include "document/kanveldoc.h"
#include "document/newfont.h"
#include "document/templatefonts.h"
#include "document/windowlessrun.h"
#include "fontfile/fontnumbers.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/regularfile.h"
#include "platform/safesavefile.h"
#include "platform/textfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kMsgMiddleEmDiffers = QStringLiteral("フォント1とフォント2の仮想ボディサイズが異なります。");
const QString kFormatMiddlePitchDiffers = QStringLiteral("フォント1は%1でフォント2は%2です。同じでなければいけません。");
const QString kMiddlePitchFixed = QStringLiteral("固定幅");
const QString kMiddlePitchProportional = QStringLiteral("プロポーショナル");
const QString kFormatMiddleLogOpen = QStringLiteral("エラーログファイルのオープンに失敗しました。\n（エラーコード=%1）原因：%2");
const QString kFormatMiddleLogNotice = QStringLiteral("エラーが発生した文字があります。\nファイル「%1」の内容をご覧ください。");
const QString kMsgMiddleDone = QStringLiteral("正常に終了しました。");
const QString kMsgMiddleNoMemory = QStringLiteral("メモリが足りません。");
const QString kMsgMiddleNoGaijiTemplate = QStringLiteral("この仮想ボディサイズの外字ファイルは作成できません。");
const QString kMsgMiddleTextEmpty = QStringLiteral("文字が空です。");
const QString kMsgMiddleTextInvalid = QStringLiteral("文字の指定が正しくありません。");
const QString kMsgMiddleNoChar = QStringLiteral("文字は存在しません。");
const QString kMsgMiddleNoVerticalChar = QStringLiteral("縦書き専用文字は存在しません。");
const QString kMsgMiddleTrialCount = QStringLiteral("フォント1とフォント2の制御点数が異なります。");
const QString kMsgMiddleTrialNoPoints = QStringLiteral("制御点がありません。");
const QString kMsgMiddleTrialType = QStringLiteral("制御点の種別が異なります。");
const QString kMsgMiddleTrialRange = QStringLiteral("制御点の座標が範囲を超えます。");

// Two points correspond when these bits agree; other flag bits, such as the selection mark, are
// masked out and cannot make outlines differ.
constexpr uint16_t kMiddleCompareFlags = kPointOnCurve | kPointContourStart | kPointContourEnd;
// Progress and pumping happen on the first code and then on every tenth, which keeps their cost
// small beside the glyph work.
constexpr int kMiddlePumpInterval = 10;

// Cleared at the start of each run and filled as it proceeds, so it describes the latest run,
// including one that stopped halfway.
KvMiddleFontStats g_middleStats;

// Compares the outlines position by position and ignores coordinates, so it tells whether the
// structures match, not whether the shapes are alike. Two empty outlines meet.
bool MiddleFlagsMeet(const std::vector<CGlyphPoint>& p, const std::vector<CGlyphPoint>& q)
{
    if (p.size() != q.size())
        return false;
    for (size_t i = 0; i < p.size(); ++i) {
        if ((p[i].flags & kMiddleCompareFlags) != (q[i].flags & kMiddleCompareFlags))
            return false;
    }
    return true;
}

// Rotation comes first, giving each contour a start at the extreme chosen by mode; sorting by size
// then puts the contours in a comparable order. The caller reuses out from one mode to the next,
// so it is emptied here.
void ReorderForMiddle(const std::vector<CGlyphPoint>& in, int mode, std::vector<CGlyphPoint>& out)
{
    std::vector<CGlyphPoint> rotated;
    rotated.reserve(in.size());
    RotateContoursToExtremePoint(in, rotated, mode);
    out.clear();
    out.reserve(in.size());
    SortContoursBySize(rotated, out);
}

// The document gets its own copy of the bytes because image goes out of scope on return. An open
// error is reported here, so callers only pass the failure on without a second message.
bool ReadMiddleSourceFont(CKanvelDoc& doc, const QString& path)
{
    KvFontFileImage image;
    try {
        image.Open(path);
    } catch (const FileException& e) {
        ReportFileOpenError(e);
        return false;
    }
    const BinaryReader reader = image.Reader();
    return doc.ReadFontFileForBatch(LargeByteBuffer::CopyOf(reader.data()), path);
}

// Either mark is enough. The same test serves both sources and the destination, so they are judged
// alike.
bool IsMiddleMonospaced(const CKanvelDoc& doc)
{
    return doc.m_bMonospaced != 0 || doc.m_bFixedWidth != 0;
}

// The codes font 1 maps to a glyph, ascending: the build visits only these, so the
// empty stretches of the code space cost nothing.
std::vector<uint32_t> MiddleSourceCodes(const CKanvelDoc& doc)
{
    std::vector<uint32_t> codes;
    // Code 0 and codes mapped to glyph 0, the missing-glyph slot, have nothing to interpolate and
    // are dropped.
    auto keep = [&](uint32_t code, uint16_t glyph) {
        if (code != 0 && glyph != 0 && glyph != kNoGlyph)
            codes.push_back(code);
    };
    // Only one subtable is read: format 12 reaches beyond U+FFFF, so it wins over format 4 when
    // present. With neither, the list is empty and the build visits no glyph.
    if (doc.m_cmap.format12Record >= 0)
        doc.m_cmap.format12.ForEachMapping(keep);
    else if (doc.m_cmap.format4Record >= 0)
        doc.m_cmap.format4.ForEachMapping(keep);
    // unique removes only neighbouring duplicates, so it needs the sort before it. Ascending order
    // also lets the build take the last entry as the highest code for its percentage.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

// Loads the character into work view 0, then reads its points from the document's font file. The
// points and glyph index stay in that view until the next load on the same document, so callers
// must use them before then.
void ReadMiddleWorkGlyph(CKanvelDoc& doc, uint32_t code, bool vertical)
{
    doc.LoadCharToWorkView(code, 0, kCodeTypeUnicode, vertical);
    CCharData& chr = doc.m_arrViewData[0].m_charData;
    doc.ReadGlyph(chr.m_arrPoints, code, 0, kCodeTypeUnicode, vertical, doc.m_fontFile.Reader());
}

// Writes the log in UTF-16LE with its byte-order mark, line by line as glyphs fail.
// Every write is checked: a line the disk did not take is remembered, with its cause,
// to be said once the font is done.
class MiddleErrorLog {
public:
    explicit MiddleErrorLog(const QString& path) : m_path(path) {}
    // Covers the ways out that do not call Close themselves, such as an exception during the
    // build.
    ~MiddleErrorLog() { Close(); }
    // A copy would own the same descriptor, and both objects would close it.
    MiddleErrorLog(const MiddleErrorLog&) = delete;
    MiddleErrorLog& operator=(const MiddleErrorLog&) = delete;

    bool Open()
    {
        // The log lies beside the first font: a pipe or device under its name is
        // refused instead of waited on or written to.
        m_fd = OpenRegularFile(QFile::encodeName(m_path), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (m_fd < 0) {
            // Saved at once, since later library calls may overwrite errno before the message is
            // made.
            m_openErrno = errno;
            return false;
        }
        // The byte-order mark is not counted as a line, so a log holding nothing else still
        // reports HoldsLines() as false and can be removed.
        Write(QByteArray("\xFF\xFE", 2));
        return true;
    }
    QString ErrorText() const { return QString::fromLocal8Bit(std::strerror(m_openErrno)); }
    int ErrorCode() const { return m_openErrno; }
    void Add(const QString& line)
    {
        QByteArray bytes;
        bytes.reserve(line.size() * 2);
        // Low byte first: U+3042 becomes 42 30. A character above U+FFFF is already two code units
        // in the string and needs no special case.
        for (const QChar c : line) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        // Counted before the write, so a failed glyph still shows in the outcome when the disk
        // refuses its line.
        ++m_lines;
        Write(bytes);
    }
    // Whether a glyph failed: a line was added (and written, unless Failure() says).
    bool HoldsLines() const { return m_lines > 0; }
    // The first write (or the close) that failed, naming the log; nothing when every
    // one went through.
    const std::optional<FileException>& Failure() const { return m_failure; }
    // May be called repeatedly: the descriptor is set to -1 before the result is looked at. The
    // result matters because some file systems report a failed write only on close; an earlier
    // failure is kept in preference to it.
    void Close()
    {
        if (m_fd < 0)
            return;
        if (::close(std::exchange(m_fd, -1)) != 0 && !m_failure)
            m_failure = FileException::FromErrno(errno, m_path);
    }
    void Remove()
    {
        Close();
        QFile::remove(m_path);
    }

private:
    // After the first failure nothing more is written, so m_failure keeps the original cause
    // instead of a later consequence.
    void Write(const QByteArray& bytes)
    {
        if (m_failure || m_fd < 0)
            return;
        if (!WriteAllBytes(m_fd, bytes.constData(), bytes.size())) {
            m_failure = FileException::FromErrno(errno, m_path);
            return;
        }
    }

    QString m_path;
    // -1 means no file is open; Write and Close then do nothing.
    int m_fd = -1;
    int m_openErrno = 0;
    int m_lines = 0;
    std::optional<FileException> m_failure;
};

// Holds the state of one build: two sources that are read, and a destination that is filled and
// saved. The user interface is held by reference and must outlive the run.
class MiddleFontRun {
public:
    MiddleFontRun(KvMiddleFontSettings settings, KvMiddleFontUi& ui)
        : m_s(std::move(settings)), m_ui(ui), m_host(CurrentHost())
    {
    }

    KvMiddleFontOutcome Run()
    {
        g_middleStats = {};
        // Font 1's extension alone decides this; it selects the template, the name table variant
        // and the output extension.
        m_gaiji = IsGaijiFontPath(m_s.font1Path);
        // Font 2 is not read when font 1 fails.
        if (!ReadMiddleSourceFont(m_font1, m_s.font1Path) || !ReadMiddleSourceFont(m_font2, m_s.font2Path))
            return KvMiddleFontOutcome::Refused;
        // Coordinates are blended unit for unit, so both fonts need the same scale: 500 is half of
        // an em of 1000 but about a quarter of one of 2048.
        if (m_font1.m_head.unitsPerEm != m_font2.m_head.unitsPerEm)
            return Refuse(kMsgMiddleEmDiffers);
        const bool fixed1 = IsMiddleMonospaced(m_font1);
        const bool fixed2 = IsMiddleMonospaced(m_font2);
        if (fixed1 != fixed2)
            return Refuse(kFormatMiddlePitchDiffers.arg(fixed1 ? kMiddlePitchFixed : kMiddlePitchProportional,
                                                        fixed2 ? kMiddlePitchFixed : kMiddlePitchProportional));
        if (!CreateDestination())
            return KvMiddleFontOutcome::Refused;

        QString output = m_s.outputPath;
        if (output.isEmpty()) {
            const QString folder = QFileInfo(m_s.font1Path).absolutePath();
            const QString proposed =
                QDir(folder).filePath(MiddleFontDefaultName(m_s.font1Path, m_s.rate, m_gaiji));
            // An accepted dialog that leaves the path empty counts as a cancel. Neither the log
            // nor the output has been touched at this point.
            if (!m_ui.ChooseOutputPath(proposed, m_gaiji, output) || output.isEmpty())
                return KvMiddleFontOutcome::Cancelled;
        }
        g_middleStats.outputPath = output;
        // Must precede the build, because BuildForm uses the destination's em as an advance
        // height.
        TakeFont1Metrics();

        const QString logPath = QDir(QFileInfo(m_s.font1Path).absolutePath()).filePath(kMiddleErrorLogName);
        g_middleStats.logPath = logPath;
        MiddleErrorLog log(logPath);
        if (!log.Open()) {
            m_host.MessageBox(kFormatMiddleLogOpen.arg(log.ErrorCode()).arg(log.ErrorText()), KvHost::Buttons::Ok,
                              KvHost::Icon::Error);
            return KvMiddleFontOutcome::Failed;
        }

        bool stopped = false;
        {
            // EndBuild runs on every way out of the block, exceptions included, and before the
            // saving and closing messages below.
            struct BuildScope {
                KvMiddleFontUi& ui;
                explicit BuildScope(KvMiddleFontUi& u) : ui(u) { ui.BeginBuild(); }
                ~BuildScope() { ui.EndBuild(); }
            } scope(m_ui);
            stopped = !BuildGlyphs(log);
        }
        if (stopped) {
            // A cancel or a quit writes nothing; what the log holds so far stays.
            log.Close();
            return KvMiddleFontOutcome::Cancelled;
        }
        // The names come from font 1.
        for (int i = 0; i < kNameStringCount; ++i)
            m_dest.m_strNames[size_t(i)] = m_font1.m_strNames[size_t(i)];
        // Follows the copying of the strings above, so that the table is rebuilt with font 1's
        // names in place.
        m_dest.RebuildNameTable(m_gaiji);
        // The clock is read once so that both header times are equal.
        const int64_t now = UnixTimeToLongDateTime(QDateTime::currentSecsSinceEpoch());
        m_dest.m_head.created = now;
        m_dest.m_head.modified = now;
        SfntImage image;
        // The tables are laid out in memory first; a failure here leaves an existing output file
        // as it was.
        if (!m_dest.WriteBackFontTables(image)) {
            log.Close();
            return KvMiddleFontOutcome::Failed;
        }
        try {
            SafeSaveFile out(output);
            out.Write(image.bytes.data(), image.bytes.size());
            out.Commit();
        } catch (const FileException& e) {
            // No font: a log without a glyph's line tells nothing either.
            if (log.HoldsLines())
                log.Close();
            else
                log.Remove();
            ReportFileWriteError(e);
            return KvMiddleFontOutcome::Failed;
        }
        // Closed before Failure() is asked, because the close itself can be the step that fails.
        log.Close();
        // A write failure with no glyph line, for example on the byte-order mark, lost nothing
        // worth telling, and the log is removed below.
        if (const std::optional<FileException>& lost = log.Failure(); lost && log.HoldsLines()) {
            // The font is written, but the glyphs that failed cannot all be read in the
            // log: said with the log's file and the cause.
            ReportFileWriteError(*lost);
            return KvMiddleFontOutcome::WrittenWithErrors;
        }
        if (log.HoldsLines()) {
            m_host.MessageBox(kFormatMiddleLogNotice.arg(QDir::toNativeSeparators(logPath)), KvHost::Buttons::Ok,
                              KvHost::Icon::Warning);
            return KvMiddleFontOutcome::WrittenWithErrors;
        }
        log.Remove();
        m_host.MessageBox(kMsgMiddleDone, KvHost::Buttons::Ok, KvHost::Icon::Information);
        return KvMiddleFontOutcome::Written;
    }

private:
    KvMiddleFontOutcome Refuse(const QString& message)
    {
        m_host.MessageBox(message, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return KvMiddleFontOutcome::Refused;
    }

    // The template of font 1's kind, pitch and em; for a gaiji font 1 the gaiji
    // template of its em.
    bool CreateDestination()
    {
        const uint16_t em = m_font1.m_head.unitsPerEm;
        if (m_gaiji) {
            QString path;
            // A gaiji font needs a template of exactly this em; there is no rescaling as in the
            // branch for ordinary fonts.
            if (!GetTemplateFontPath(kFontKindJapanese, false, false, path, true, em)) {
                Refuse(kMsgMiddleNoGaijiTemplate);
                return false;
            }
            if (!ReadMiddleSourceFont(m_dest, path))
                return false;
            // The destination must not go on naming the template it was read from.
            m_dest.m_strPathName.clear();
            return true;
        }
        KvNewFontSettings settings;
        settings.origin = KvNewFontOrigin::Wizard;
        // A kind outside the span from Japanese to symbol is moved to the nearer end.
        settings.fontKind = std::clamp(m_font1.m_nFontKind, int32_t(kFontKindJapanese), int32_t(kFontKindSymbol));
        // Format 14 is the cmap subtable that holds variation sequences.
        settings.variationSequences = m_font1.m_cmap.format14Record >= 0;
        settings.widthKind = IsMiddleMonospaced(m_font1) ? 1 : 0;
        // Stays -1 when none of the listed ems equals font 1's, which is what selects the
        // rescaling below.
        settings.emChoice = -1;
        for (int32_t choice = 0; choice < 5; ++choice) {
            if (NewFontUnitsPerEm(choice) == em)
                settings.emChoice = choice;
        }
        // An em the templates do not list: the 1024 template, its metrics rescaled.
        const bool rescale = settings.emChoice < 0;
        if (rescale)
            settings.emChoice = 2;
        const int32_t choiceEm = NewFontUnitsPerEm(settings.emChoice);
        // The ascent is converted to the template's em and the descent takes the remainder, so the
        // two always add up to that em. If an em of 1200 with ascent 960 goes through the 1024
        // template, the ascent is 960 * 1024 / 1200 = 819 and the descent 205. The max keeps an em
        // of 0 from dividing by zero.
        settings.ascent = std::clamp(int32_t(m_font1.m_nAscent) * choiceEm / std::max<int32_t>(em, 1), 0, choiceEm);
        settings.descent = choiceEm - settings.ascent;
        if (!m_dest.CreateNewFont(settings))
            return false;
        if (rescale)
            m_dest.ScaleMetricsToUnitsPerEm(em);
        return true;
    }

    // Replaces the template's em and line metrics with font 1's own, undoing the rounding and
    // clamping of the template's values. Advance widths are not set here but glyph by glyph in
    // BuildForm.
    void TakeFont1Metrics()
    {
        m_dest.m_head.unitsPerEm = m_font1.m_head.unitsPerEm;
        m_dest.m_nAscent = m_font1.m_nAscent;
        m_dest.m_nDescent = m_font1.m_nDescent;
        m_dest.m_hhea.ascender = m_font1.m_hhea.ascender;
        m_dest.m_hhea.descender = m_font1.m_hhea.descender;
        if (m_font1.HasTable(kSlotOS2)) {
            m_dest.m_os2.sTypoAscender = m_font1.m_os2.sTypoAscender;
            m_dest.m_os2.sTypoDescender = m_font1.m_os2.sTypoDescender;
            m_dest.m_os2.usWinAscent = m_font1.m_os2.usWinAscent;
            m_dest.m_os2.usWinDescent = m_font1.m_os2.usWinDescent;
        } else {
            // Without an OS/2 table the values come from the ascent and descent. The typographic
            // descender is negative below the baseline, while the Windows fields are unsigned:
            // ascent 880 and descent 120 give 880 and -120, then 880 and 120. Negative inputs
            // become 0 in the unsigned fields.
            m_dest.m_os2.sTypoAscender = m_font1.m_nAscent;
            m_dest.m_os2.sTypoDescender = int16_t(-m_font1.m_nDescent);
            m_dest.m_os2.usWinAscent = uint16_t(std::max<int>(m_font1.m_nAscent, 0));
            m_dest.m_os2.usWinDescent = uint16_t(std::max<int>(m_font1.m_nDescent, 0));
        }
        m_dest.LoadPointLimits();
    }

    // False when the build is to stop (cancel, closing window, quit).
    bool BuildGlyphs(MiddleErrorLog& log)
    {
        const std::vector<uint32_t> codes = MiddleSourceCodes(m_font1);
        const uint32_t last = codes.empty() ? 0xFFFF : codes.back();
        // At least 1, so a highest code of 1 does not divide by zero.
        const uint64_t span = std::max<uint64_t>(uint64_t(last) - 1, 1);
        int64_t done = 0;
        for (const uint32_t code : codes) {
            BuildForm(code, false, log);
            BuildForm(code, true, log);
            // Asked after every code, so a stop noticed between pumps does not wait for the next
            // tenth code.
            if (m_ui.AbortState() != 0)
                return false;
            if (done++ % kMiddlePumpInterval == 0) {
                // The percentage is the position in the code space, not the share of glyphs done,
                // so it jumps across gaps. It is capped because the divisor is one less than the
                // last code: with a last code of 2 the quotient would be 200.
                m_ui.Progress(code, int(std::min<uint64_t>(100, uint64_t(code) * 100 / span)));
                // Pumping may itself deliver the cancel, hence the second look at the abort state.
                if (!m_ui.Pump() || m_ui.AbortState() != 0)
                    return false;
            }
        }
        return true;
    }

    // Builds one form of one character, or leaves the destination glyph untouched when a source or
    // the destination lacks it. Once past those checks, a failed interpolation still commits, with
    // an empty outline.
    void BuildForm(uint32_t code, bool vertical, MiddleErrorLog& log)
    {
        // Affects only the log and the error count; a vertical form that fails is emptied whether
        // or not it is logged.
        const bool logged = !vertical || m_dest.HasVerticalForm(code, kCodeTypeUnicode, m_dest.m_nFontKind);
        if (!m_font1.HasSavedOutlineForCode(code, 0, kCodeTypeUnicode, vertical)
            || !m_font2.HasSavedOutlineForCode(code, 0, kCodeTypeUnicode, vertical))
            return;
        // Needed for the vertical form too, since the vertical glyph is looked up from the
        // horizontal one.
        const uint16_t destHorizontal = m_dest.FindGlyphIndex(code, 0, kCodeTypeUnicode, false);
        if (destHorizontal == kNoGlyph || destHorizontal == 0)
            return;
        if (vertical && !m_dest.HasVerticalGlyph(destHorizontal))
            return;
        m_dest.LoadCharToWorkView(code, 0, kCodeTypeUnicode, vertical);
        const uint16_t destGlyph = m_dest.m_arrViewData[0].m_charData.m_nGlyphIndex;
        // The index is used below for the metrics and the character table, so it must lie within
        // the font's glyph count.
        if (destGlyph == kNoGlyph || destGlyph >= m_dest.m_maxp.numGlyphs)
            return;
        ReadMiddleWorkGlyph(m_font1, code, vertical);
        ReadMiddleWorkGlyph(m_font2, code, vertical);
        const uint16_t glyph1 = m_font1.m_arrViewData[0].m_charData.m_nGlyphIndex;

        // A reference into the destination's work view: what the interpolation writes here is what
        // CommitWorkGlyph stores.
        std::vector<CGlyphPoint>& result = m_dest.m_arrViewData[0].m_charData.m_arrPoints;
        const KvMiddleGlyphResult r =
            InterpolateMiddleGlyph(m_font1.m_arrViewData[0].m_charData.m_arrPoints,
                                   m_font2.m_arrViewData[0].m_charData.m_arrPoints, m_s.rate, m_s.modifyOrder, result);
        // Two empty outlines are no error: nothing is logged, counted or committed.
        if (r == KvMiddleGlyphResult::NoPoints)
            return;
        if (r != KvMiddleGlyphResult::Built) {
            // Clearing keeps the template's own outline from remaining under a character that
            // could not be built.
            result.clear();
            if (logged) {
                log.Add(MiddleLogLine(code, r));
                ++g_middleStats.errors;
            }
        } else {
            ++g_middleStats.built;
        }
        const bool fixedAdvance = m_dest.m_arrViewData[0].m_charData.m_bWidthLock != 0;
        // The width is font 1's as it stands, not a blend of the two fonts. Locked widths,
        // monospaced fonts and vertical forms keep what the destination has.
        if (!fixedAdvance && !IsMiddleMonospaced(m_dest) && !vertical)
            m_dest.SetAdvanceWidth(destGlyph, m_font1.GetAdvanceWidth(glyph1));
        // The vertical form of a proportional font keeps font 1's vertical origin: its
        // top side bearing is font 1's, moved by the difference of the two tops of ink,
        // which is measuring it from font 1's top (yMax + top side bearing).
        int32_t writeTop = CCharTblData::kNoWriteTop;
        if (m_dest.HasTable(kSlotVhea) && m_dest.HasTable(kSlotVmtx)) {
            if (!vertical || IsMiddleMonospaced(m_dest)) {
                m_dest.SetAdvanceHeight(destGlyph, m_dest.m_head.unitsPerEm);
            } else if (m_font1.HasTable(kSlotVhea) && m_font1.HasTable(kSlotVmtx)) {
                m_dest.SetAdvanceHeight(destGlyph, m_font1.GetAdvanceHeight(glyph1));
                const std::vector<CGlyphPoint>& points1 = m_font1.m_arrViewData[0].m_charData.m_arrPoints;
                if (!points1.empty()) {
                    const int32_t yMax1 = std::max_element(points1.begin(), points1.end(), [](const auto& a, const auto& b) {
                                              return a.y < b.y;
                                          })->y;
                    // With font 1's ink top at 800 and a bearing of 80 the origin is at 880; a new
                    // outline reaching 850 then gets a bearing of 30.
                    writeTop = yMax1 + m_font1.GetTopSideBearing(glyph1);
                }
            }
        }
        m_dest.CommitWorkGlyph(0, 0);
        // Set for every committed glyph, kNoWriteTop included, so a value from an earlier state
        // does not linger.
        m_dest.m_arrCharTbl.at(destGlyph).m_nWriteTop = writeTop;
    }

    KvMiddleFontSettings m_s;
    KvMiddleFontUi& m_ui;
    KvHost& m_host;
    CKanvelDoc m_font1;
    CKanvelDoc m_font2;
    CKanvelDoc m_dest;
    bool m_gaiji = false;
};

} // namespace

// Rate 0 reproduces font 1, 100 gives font 2's coordinates, and values outside that span
// extrapolate. out is cleared before the inputs are read, so it must not be one of them.
KvMiddleGlyphResult InterpolateMiddleGlyph(const std::vector<CGlyphPoint>& p, const std::vector<CGlyphPoint>& q,
                                           double rate, bool modifyOrder, std::vector<CGlyphPoint>& out)
{
    out.clear();
    // Tested before emptiness, so one empty outline against a filled one is a count mismatch and
    // not NoPoints.
    if (p.size() != q.size())
        return KvMiddleGlyphResult::PointCount;
    if (p.empty())
        return KvMiddleGlyphResult::NoPoints;
    const std::vector<CGlyphPoint>* a = &p;
    const std::vector<CGlyphPoint>* b = &q;
    std::vector<CGlyphPoint> orderedP, orderedQ;
    // modifyOrder forces the reordering even when the flags already meet, because equal point
    // kinds do not prove that the contours start at corresponding places.
    if (modifyOrder || !MiddleFlagsMeet(p, q)) {
        bool met = false;
        // Both outlines are always turned with the same mode, so that their starting points
        // correspond; the first mode that meets ends the search.
        for (int mode = kRotateToBottom; mode <= kRotateToRight && !met; ++mode) {
            ReorderForMiddle(p, mode, orderedP);
            ReorderForMiddle(q, mode, orderedQ);
            met = MiddleFlagsMeet(orderedP, orderedQ);
        }
        // When no mode meets, a and b still point at the original outlines. Those are accepted
        // only if modifyOrder caused the attempt and they meet unchanged.
        if (met) {
            a = &orderedP;
            b = &orderedQ;
        } else if (!(modifyOrder && MiddleFlagsMeet(p, q))) {
            return KvMiddleGlyphResult::PointType;
        }
    }
    out.reserve(a->size());
    for (size_t i = 0; i < a->size(); ++i) {
        // For example, 100 and 201 at rate 50 give 150.5, which rounds to 151; -100 and -201 give
        // -151.
        const CGlyphPoint& from = (*a)[i];
        const CGlyphPoint& to = (*b)[i];
        // (Q - P) * rate is exact for whole rates, so halves round as they should.
        const double x = std::round(from.x + (double(to.x) - from.x) * rate / 100.0);
        const double y = std::round(from.y + (double(to.y) - from.y) * rate / 100.0);
        // Checked while still a double, since converting an out-of-range value to int16_t is
        // undefined. At rate 300, 20000 and 30000 give 50000, and that one point discards the
        // whole outline.
        if (x < -32768.0 || x > 32767.0 || y < -32768.0 || y > 32767.0) {
            out.clear();
            return KvMiddleGlyphResult::OutOfRange;
        }
        out.emplace_back(int16_t(x), int16_t(y), from.flags);
    }
    return KvMiddleGlyphResult::Built;
}

std::optional<double> ParseMiddleRate(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Length decides the reading: "5" is the digit character U+0035, while "35" is the hexadecimal
// code of that same character.
std::optional<uint32_t> ParseMiddleCharacterText(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (text.size() == 1) {
        if (text[0].isSurrogate())
            return std::nullopt;
        return text[0].unicode();
    }
    if (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[0], text[1]);
    // Eight hexadecimal digits are the most a 32-bit value can hold, so the loop below cannot
    // overflow.
    if (text.size() > 8)
        return std::nullopt;
    uint32_t value = 0;
    for (const QChar c : text) {
        // isDigit also accepts digits of other scripts, such as full-width ones; the limit of 0x80
        // leaves only ASCII, for which subtracting '0' is right.
        const int digit = c.isDigit() && c.unicode() < 0x80 ? c.unicode() - '0'
                          : c.unicode() >= 'a' && c.unicode() <= 'f' ? c.unicode() - 'a' + 10
                          : c.unicode() >= 'A' && c.unicode() <= 'F' ? c.unicode() - 'A' + 10
                                                                     : -1;
        if (digit < 0)
            return std::nullopt;
        // For "3042" the value goes 3, 48, 772, 12354, which is U+3042.
        value = value * 16 + uint32_t(digit);
    }
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return value;
}

// Looks at the name alone; the file is not opened and need not exist.
bool IsGaijiFontPath(const QString& path)
{
    return path.endsWith(QStringLiteral(".tte"), Qt::CaseInsensitive);
}

QString MiddleFontDefaultName(const QString& font1Path, double rate, bool gaiji)
{
    // Only the last extension is removed: "a.b.ttf" gives "a.b".
    const QString base = QFileInfo(font1Path).completeBaseName();
    // The sign is expressed by the letter, so -12.7 gives "_M12" and -0.5 gives "_M0".
    const long whole = long(std::trunc(std::fabs(rate)));
    return QStringLiteral("%1_%2%3.%4")
        .arg(base, rate < 0 ? QStringLiteral("M") : QStringLiteral("P"), QString::number(whole),
             gaiji ? QStringLiteral("tte") : QStringLiteral("ttf"));
}

QString MiddleLogLine(uint32_t code, KvMiddleGlyphResult result)
{
    QString character;
    // A surrogate or a value above U+10FFFF has no character to show; the line then starts with
    // the bracketed code alone.
    if (code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
        character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
    // The last text covers every remaining result, so callers should pass failures only; BuildForm
    // deals with Built and NoPoints before it gets here.
    const QString what = result == KvMiddleGlyphResult::PointCount  ? QStringLiteral("制御点数が異なる。")
                         : result == KvMiddleGlyphResult::OutOfRange ? QStringLiteral("制御点の座標が範囲を超える。")
                                                                      : QStringLiteral("制御点の種別が異なる。");
    return QStringLiteral("%1(U+%2) %3\n").arg(character, QString::number(code, 16).toUpper(), what);
}

// Refers to the one shared record, which the next run clears; copy it to keep the figures.
const KvMiddleFontStats& LastMiddleFontStats()
{
    return g_middleStats;
}

KvMiddleFontOutcome RunMiddleFont(KvMiddleFontSettings settings, KvMiddleFontUi& ui)
{
    // Stands unless Run returns, so a build ended early by an exception counts as failed.
    KvMiddleFontOutcome outcome = KvMiddleFontOutcome::Failed;
    RunWithoutWindow([&] {
        MiddleFontRun run(std::move(settings), ui);
        outcome = run.Run();
    });
    return outcome;
}

// One loaded font together with the path and file time it was read under; an empty path means that
// doc must not be reused.
struct KvMiddleTrial::Held {
    QString path;
    QDateTime modified;
    CKanvelDoc doc;
};

// Defined here, where Held is complete, because unique_ptr needs the full type to delete it.
KvMiddleTrial::KvMiddleTrial() = default;
KvMiddleTrial::~KvMiddleTrial() = default;

// Null until the first Build. The document belongs to the trial, and a later Build may read
// another font into it.
const CKanvelDoc* KvMiddleTrial::Font1() const
{
    return m_font1 ? &m_font1->doc : nullptr;
}

bool KvMiddleTrial::Hold(Held& held, const QString& path)
{
    // Taken before the read: a file changed during it keeps a newer time than the one stored and
    // is read again on the next trial.
    const QDateTime modified = QFileInfo(path).lastModified();
    // A file that cannot be examined has an invalid time, and two invalid times compare equal, so
    // validity is asked for as well.
    if (held.path == path && held.modified == modified && modified.isValid())
        return true;
    // Forgotten before reading, so a failed or interrupted read is not mistaken for a held font
    // next time.
    held.path.clear();
    // Counts attempts, failed ones included.
    ++m_reads;
    if (!ReadMiddleSourceFont(held.doc, path))
        return false;
    held.path = path;
    held.modified = modified;
    return true;
}

QString KvMiddleTrial::Build(const QString& font1Path, const QString& font2Path, const QString& text, bool vertical,
                             double rate, bool modifyOrder, std::vector<CGlyphPoint>& out)
{
    out.clear();
    KvDocumentFrame windowless;
    // Puts the previous frame back on every return or exception. It is declared after windowless,
    // so it runs before that frame is destroyed.
    struct FrameScope {
        KvDocumentFrame* previous;
        ~FrameScope() { SetDocumentFrame(previous); }
    } frame{SetDocumentFrame(&windowless)};
    try {
        if (!m_font1)
            m_font1 = std::make_unique<Held>();
        if (!m_font2)
            m_font2 = std::make_unique<Held>();
        // The fonts are read before the text is examined, so Font1() can serve its metrics even
        // when the character is refused.
        if (!Hold(*m_font1, font1Path) || !Hold(*m_font2, font2Path))
            return QStringLiteral("-");
        CKanvelDoc& f1 = m_font1->doc;
        CKanvelDoc& f2 = m_font2->doc;
        if (f1.m_head.unitsPerEm != f2.m_head.unitsPerEm)
            return kMsgMiddleEmDiffers;
        if (text.isEmpty())
            return kMsgMiddleTextEmpty;
        const std::optional<uint32_t> code = ParseMiddleCharacterText(text);
        if (!code)
            return kMsgMiddleTextInvalid;
        const QString missing = vertical ? kMsgMiddleNoVerticalChar : kMsgMiddleNoChar;
        if (!f1.HasSavedOutlineForCode(*code, 0, kCodeTypeUnicode, vertical)
            || !f2.HasSavedOutlineForCode(*code, 0, kCodeTypeUnicode, vertical))
            return missing;
        // There is no destination here, so font 1 itself must show that the character has a
        // separate vertical glyph.
        if (vertical) {
            const uint16_t g = f1.FindGlyphIndex(*code, 0, kCodeTypeUnicode, false);
            if (g == kNoGlyph || !f1.HasVerticalGlyph(g))
                return missing;
        }
        ReadMiddleWorkGlyph(f1, *code, vertical);
        ReadMiddleWorkGlyph(f2, *code, vertical);
        switch (InterpolateMiddleGlyph(f1.m_arrViewData[0].m_charData.m_arrPoints,
                                       f2.m_arrViewData[0].m_charData.m_arrPoints, rate, modifyOrder, out)) {
        case KvMiddleGlyphResult::Built:
            break;
        case KvMiddleGlyphResult::PointCount:
            return kMsgMiddleTrialCount;
        case KvMiddleGlyphResult::NoPoints:
            return kMsgMiddleTrialNoPoints;
        case KvMiddleGlyphResult::PointType:
            return kMsgMiddleTrialType;
        case KvMiddleGlyphResult::OutOfRange:
            return kMsgMiddleTrialRange;
        }
        for (CGlyphPoint& pt : out)
            pt.flags = uint16_t(pt.flags | kPointSelected);
        return {};
    } catch (const FileException& e) {
        // The cause has been shown by this report, so control falls through to the "-" at the end
        // instead of returning a second message.
        ReportFileAccessError(e);
    } catch (const std::bad_alloc&) {
        return kMsgMiddleNoMemory;
    } catch (const KvException& e) {
        return e.message();
    }
    return QStringLiteral("-");
}
