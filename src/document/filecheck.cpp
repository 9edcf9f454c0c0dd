// The file check: every glyph of the saved font file read as the editor reads it and
// compared with its glyph header, one report line per glyph.

#include "document/kanveldoc.h"
#include "document/fontkind.h"

#include "platform/apppaths.h"
#include "platform/bytefile.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/textfunctions.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kFileCheckModifiedMessage =
    QStringLiteral("修正されています。\nファイルを一旦保存してから再度実行してください。");
const QString kCheckDashes =
    QStringLiteral("---------------------------------------------------------------------\n");
const QString kCheckExtremesDashes = QStringLiteral("--------------------------------------------\n");

// The checked glyph's header, as it is stored.
QString EndPointList(const KvGlyphHeader& header)
{
    QString text = QStringLiteral("輪郭終了点番号 ");
    // At most the first ten end points are listed, so a glyph of 12 contours shows [No0] to [No9].
    // A header without end points gives the heading alone.
    const size_t shown = std::min<size_t>(header.endPtsOfContours.size(), 10);
    for (size_t i = 0; i < shown; ++i)
        text += QString::asprintf("[No%d]%d ", int(i), int(header.endPtsOfContours[i]));
    return text + u'\n';
}

// The format has to hold exactly five integer conversions, in the order count, xMin, yMin, xMax,
// yMax: the values go through a variable argument list, which converts nothing to suit the format.
QString BoxLine(const char* format, int count, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax)
{
    return QString::asprintf(format, count, int(xMin), int(yMin), int(xMax), int(yMax));
}

// Restores the document's check-running state however the check ends.
struct FileCheckRunning {
    explicit FileCheckRunning(CKanvelDoc& doc) : m_doc(doc)
    {
        // RunFileCheck refuses to start while this flag is set. The cancel flag is cleared here as
        // well, so a cancel left from an earlier run cannot stop this one at its first code.
        m_doc.m_bFileCheckRunning = 1;
        m_doc.m_bKeepContourStarts = 1;
        m_doc.m_bFileCheckCancel = 0;
    }
    ~FileCheckRunning()
    {
        // The cancel flag is left as it stands; the next run clears it.
        m_doc.m_bFileCheckRunning = 0;
        m_doc.m_bKeepContourStarts = 0;
    }
    CKanvelDoc& m_doc;
};

} // namespace

QString CKanvelDoc::FileCheckReportName() const
{
    QString name = FaceName();
    ReplaceInvalidFileNameChars(name, u'_');
    return QStringLiteral("ファイルチェック結果 ") + name + QStringLiteral(".txt");
}

// Empty when the documents folder cannot be found; RunFileCheck turns the empty path into a file
// error for the user.
QString CKanvelDoc::FileCheckReportPath() const
{
    QString folder;
    if (!GetSpecialFolderPath(kCsidlPersonal, folder))
        return {};
    return folder + u'/' + FileCheckReportName();
}

CKanvelDoc::FileCheckOutcome CKanvelDoc::OnFileCheck()
{
    const QString path = FileCheckReportPath();
    // A fresh home may have no documents folder yet.
    if (!path.isEmpty())
        QDir().mkpath(QFileInfo(path).path());
    return RunFileCheck(path);
}

// Everything that can refuse the check (no saved file, unsaved changes, an unreadable font, a
// report that cannot be created) comes before the running state is set and the dialog opens, so a
// refusal has nothing to undo. After that, a failed write gives aborted, a stop by the user gives
// cancelled, and otherwise the glyphs decide between passed and failed.
CKanvelDoc::FileCheckOutcome CKanvelDoc::RunFileCheck(const QString& reportPath)
{
    // The dialog is pumped during the check, so a second start could arrive in the middle of the
    // first. Its guard would reset the flags the outer check still depends on.
    if (m_strPathName.isEmpty() || m_bFileCheckRunning)
        return FileCheckOutcome::refused;
    // Glyphs are looked up in the open document but read from the saved bytes, so the two have to
    // agree.
    if (IsModified()) {
        CurrentHost().MessageBox(kFileCheckModifiedMessage, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return FileCheckOutcome::refused;
    }

    QByteArray bytes;
    try {
        bytes = ReadWholeFile(m_strPathName);
    } catch (const FileException& e) {
        ReportFileOpenError(e);
        return FileCheckOutcome::refused;
    } catch (const MemoryException&) {
        // The reporting function takes a file exception, so running out of memory is shown as a
        // general error on the font file.
        ReportFileOpenError(FileException(FileException::genericException, m_strPathName));
        return FileCheckOutcome::refused;
    }
    // The span does not own its bytes: the array has to stay alive and unchanged until the last
    // pass is done.
    const BinaryReader file(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));

    KvCheckReport report;
    try {
        // Without a documents folder there is nowhere to put the report.
        if (reportPath.isEmpty())
            throw FileException(FileException::badPath, FileCheckReportName());
        report.Create(reportPath);
    } catch (const FileException& e) {
        ReportFileOpenError(e);
        return FileCheckOutcome::refused;
    }

    KvCheckExtremes extremes;
    bool passed = true;
    bool aborted = false;
    bool cancelled = false;
    {
        // Declared before the dialog, so it is destroyed after it: the document still counts as
        // checking while the dialog closes. Both are gone before the closing message is shown.
        const FileCheckRunning running(*this);
        const std::unique_ptr<KvFileCheckProgress> dialog = CurrentDocumentFrame().BeginFileCheck(*this);
        try {
            if (CurrentDocumentFrame().IsEudcMode()) {
                // E000 to F8FF is Unicode's private use area in the basic plane, where gaiji have
                // their codes.
                passed = CheckFontFile(file, false, 0xE000, 0xF8FF, report, false, dialog.get(), 0, 100, extremes);
            } else if (m_nFontKind == kFontKindWestern || m_nFontKind == kFontKindSymbol) {
                passed = CheckFontFile(file, false, 1, 0xFFFE, report, false, dialog.get(), 0, 100, extremes);
            } else {
                // A negative code is raised to 0 first; cast directly, -1 would become 4294967295.
                const uint32_t first = uint32_t(std::max(m_nFirstCode, 0));
                const uint32_t last = uint32_t(std::max(m_nLastCode, 0));
                report.Append(QStringLiteral("-------------- 横書き文字 --------------\n"));
                // The horizontal pass fills the first half of the progress range and the vertical
                // pass the second. Both feed the same extremes.
                passed = CheckFontFile(file, false, first, last, report, true, dialog.get(), 0, 50, extremes);
                if (!m_bFileCheckCancel) {
                    report.Append(QStringLiteral("-------------- 縦書き文字 --------------\n"));
                    // The call stands to the left of && so that the vertical pass runs even when
                    // the horizontal one has failed; the other way round it would be skipped.
                    passed = CheckFontFile(file, true, first, last, report, true, dialog.get(), 50, 100, extremes)
                             && passed;
                }
            }
            // Writes out the buffered lines now, so a write error ends the check as aborted before
            // any result is announced.
            report.Flush();
        } catch (const FileException& e) {
            ReportFileAccessError(e);
            aborted = true;
        }
        cancelled = m_bFileCheckCancel != 0;
    }
    if (aborted)
        return FileCheckOutcome::aborted;   // the report unfinished: an earlier one stays
    if (cancelled) {
        // The report keeps what was written so far.
        try {
            // Committing puts the partial report in the place of an earlier one.
            report.Finish();
        } catch (const FileException& e) {
            ReportFileAccessError(e);
            return FileCheckOutcome::aborted;
        }
        return FileCheckOutcome::cancelled;
    }

    QString message = passed ? QStringLiteral("終了しました。\n") : QStringLiteral("異常が発見されました。\n");
    try {
        // Without a single glyph taken, the extremes still hold their integer limits, which would
        // be printed as if they were coordinates.
        if (passed && extremes.AllSet()) {
            const QString line = QString::asprintf("全文字における X最小=%4d Y最小=%4d X最大=%4d Y最大=%4d\n",
                                                   int(extremes.xMin), int(extremes.yMin), int(extremes.xMax),
                                                   int(extremes.yMax));
            report.Append(kCheckExtremesDashes);
            report.Append(line);
            message += kCheckExtremesDashes + line;
        }
        // Finished before the message is shown, because the message sends the user to the report
        // at its final path.
        report.Finish();
    } catch (const FileException& e) {
        ReportFileAccessError(e);
        return FileCheckOutcome::aborted;
    }
    message += QStringLiteral("ファイル「 %1 」をご参照ください").arg(reportPath);
    CurrentHost().MessageBox(message, KvHost::Buttons::Ok, passed ? KvHost::Icon::Information : KvHost::Icon::Warning);
    return passed ? FileCheckOutcome::passed : FileCheckOutcome::failed;
}

// Walks the codes from first to last, finds each glyph in the document, reads its outline from the
// file and compares the points with the stored header. One bad glyph makes the result false but
// does not stop the walk. Only glyphs that pass widen the extremes.
bool CKanvelDoc::CheckFontFile(const BinaryReader& file, bool vertical, uint32_t first, uint32_t last,
                               KvCheckReport& report, bool prefix, KvFileCheckProgress* dialog, int progressFrom,
                               int progressTo, KvCheckExtremes& extremes)
{
    bool passed = true;
    // An empty range passes. Returning here also keeps span at 1 or more, and it is a divisor
    // below.
    if (last < first)
        return passed;
    const int64_t span = int64_t(last) - first + 1;
    std::vector<CGlyphPoint> points;
    std::vector<CIVSVariationSelectorInfo> ivs;
    std::vector<uint32_t> selectors;
    const QString direction = !prefix ? QString() : vertical ? QStringLiteral("縦 ") : QStringLiteral("横 ");
    // The end of the range is tested at the bottom of the loop, not here: with last at FFFFFFFF, a
    // condition code <= last would always hold and code would wrap to 0.
    for (uint32_t code = first; !m_bFileCheckCancel; ++code) {
        if (dialog) {
            const int64_t done = int64_t(code) - first + 1;
            // For E000 to F8FF span is 6400, so at E63F done is 1600 and the position is 1600 *
            // 100 / 6400 = 25. In a pass from 50 to 100 the same share gives 50 + 12 = 62.
            dialog->SetPosition(code, int(progressFrom + done * (progressTo - progressFrom) / span));
        }
        const uint32_t unicode = CodeToUnicode(code, m_nNativeCodeType, m_nFontKind);
        if (FindGlyphIndex(unicode, 0, kCodeTypeUnicode, false) != kNoGlyph) {
            // Selector 0 stands for the plain glyph and is checked first, then each variation
            // selector recorded for the character. The assignment also drops the selectors of the
            // previous code.
            selectors.assign(1, 0);
            ivs.clear();
            if (FindUnicodeIVS(unicode, ivs)) {
                for (const CIVSVariationSelectorInfo& info : ivs)
                    selectors.push_back(info.m_nVariationSelector);
            }
            for (const uint32_t selector : selectors) {
                if (!HasSavedOutlineForCode(code, selector, m_nNativeCodeType, vertical))
                    continue;
                ReadGlyph(points, code, selector, m_nNativeCodeType, vertical, file);
                // A reference to the document's member, not a copy: it has to be used up before
                // the next ReadGlyph.
                const KvGlyphHeader& h = m_lastGlyphHeader;
                QString codeLine = direction;
                if (m_nNativeCodeType == kCodeTypeShiftJIS)
                    codeLine += QString::asprintf("SJIS=%04X ", code);
                else if (selector != 0)
                    codeLine += QString::asprintf("Unicode=%04X %04X ", code, selector);
                else
                    codeLine += QString::asprintf("Unicode=%04X ", code);

                // Tested before the box because the stored point count is taken from the last end
                // point, which means nothing when the list is out of order. End points 3, 9, 7 are
                // reported here and the glyph is not compared further.
                if (!std::is_sorted(h.endPtsOfContours.begin(), h.endPtsOfContours.end())) {
                    report.Append(kCheckDashes + codeLine
                                  + QStringLiteral("輪郭終了点番号異常（輪郭終了点番号が昇順でない）\n")
                                  + BoxLine("ヘッダ情報 輪郭数=%4d X最小=%4d Y最小=%4d X最大=%4d Y最大=%4d\n",
                                            h.numberOfContours, h.xMin, h.yMin, h.xMax, h.yMax)
                                  + EndPointList(h) + kCheckDashes);
                    passed = false;
                    continue;
                }
                // A glyph without points keeps a box of zeros, so it passes only when its header's
                // box is all zero too.
                int32_t left = 0, bottom = 0, right = 0, top = 0;
                if (!points.empty()) {
                    // Starts from the first point, not from 0: a glyph spanning x 100 to 900 would
                    // otherwise get a left edge of 0.
                    left = right = points.front().x;
                    bottom = top = points.front().y;
                    for (const CGlyphPoint& p : points) {
                        left = std::min<int32_t>(left, p.x);
                        right = std::max<int32_t>(right, p.x);
                        bottom = std::min<int32_t>(bottom, p.y);
                        top = std::max<int32_t>(top, p.y);
                    }
                }
                const int count = int(points.size());
                const QString pointLine =
                    BoxLine("点数=%4d X最小=%4d Y最小=%4d X最大=%4d Y最大=%4d\n", count, left, bottom, right, top);
                // A composite glyph stores no end points: its points are its
                // components', and only its box can be compared.
                const bool simple = h.numberOfContours > 0 && !h.endPtsOfContours.empty();
                // End points are numbered from 0, so end points 3 and 7 mean 8 points. Where none
                // are stored, the count is compared with itself and cannot fail.
                const int storedCount = simple ? int(h.endPtsOfContours.back()) + 1 : count;
                // The match is exact; a box one unit off is reported.
                if (left == h.xMin && bottom == h.yMin && right == h.xMax && top == h.yMax && count == storedCount) {
                    report.Append(codeLine + pointLine);
                    extremes.Take(left, bottom, right, top);
                } else {
                    report.Append(kCheckDashes + codeLine + pointLine + QStringLiteral("データが異常です。\n")
                                  + BoxLine("ヘッダ情報 点数=%4d X最小=%4d Y最小=%4d X最大=%4d Y最大=%4d\n", storedCount,
                                            h.xMin, h.yMin, h.xMax, h.yMax)
                                  + EndPointList(h) + kCheckDashes);
                    passed = false;
                }
            }
        }
        // Pumped for codes without a glyph too, so the dialog keeps responding across long empty
        // stretches.
        if (dialog && !dialog->Pump())
            break;
        if (code == last)
            break;
    }
    return passed;
}
