// The document's SVG and metafile imports: a file read into contours, then added to
// the active outline glyph as one undoable step.

#include "interchange/metafileimport.h"
#include "interchange/svgimport.h"

#include "document/kanveldoc.h"
#include "platform/bytefile.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/cancellableprogress.h"
#include "platform/host.h"

#include <QElapsedTimer>

#include <functional>

namespace {

void ShowReadFailed(bool showMessages, const QString& message = QString::fromUtf8(kImportReadFailedMessage))
{
    if (showMessages)
        CurrentHost().MessageBox(message, KvHost::Buttons::Ok, KvHost::Icon::Warning);
}

// The bytes of a drawing to import; false, with the read-failed message naming what
// is wrong (a folder or pipe, a file too large, one that cannot be read), when they
// cannot be had. A drawing larger than kMaxImportFileBytes is refused from its length.
bool ReadImportFile(const QString& path, bool showMessages, QByteArray& bytes)
{
    try {
        bytes = ReadWholeFile(path, kMaxImportFileBytes);
        return true;
    } catch (const FileException& e) {
        ShowReadFailed(showMessages, ImportReadFailedMessage(FileErrorCauseText(e)));
    } catch (const MemoryException&) {
        ShowReadFailed(showMessages, ImportReadFailedMessage(QStringLiteral("メモリが足りません。")));
    }
    return false;
}

// The progress of a read that may take long: nothing for the first delayMs, then the
// host's cancellable progress window, its events handled every few milliseconds.
class ImportProgress {
public:
    explicit ImportProgress(int delayMs) : m_nDelayMs(delayMs) { m_sinceStart.start(); }
    ~ImportProgress()
    {
        if (m_bShown)
            CurrentHost().EndProgress();
    }
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;

    // False once the user has cancelled.
    bool operator()(int percent)
    {
        KvHost& host = CurrentHost();
        KvCancellableProgress* cancellable = CurrentCancellableProgress();
        if (!m_bShown) {
            if (m_sinceStart.elapsed() < m_nDelayMs)
                return true;
            const QString text = QStringLiteral("読み込み中...");
            if (cancellable)
                cancellable->BeginCancellableProgress(text);
            else
                host.BeginProgress(text, 100);
            m_bShown = true;
        } else if (m_sincePump.isValid() && m_sincePump.elapsed() < kPumpIntervalMs && percent == m_nLastPercent) {
            return true;
        }
        m_sincePump.start();
        if (percent != m_nLastPercent)
            host.SetProgress(percent);
        m_nLastPercent = percent;
        host.Pump();
        return !(cancellable && cancellable->ProgressCancelled());
    }

private:
    static constexpr int kPumpIntervalMs = 15;

    int m_nDelayMs;
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sincePump;
    bool m_bShown = false;
    int m_nLastPercent = -1;
};

} // namespace

bool ImportSvgFile(CKanvelDoc& doc, const QString& path, double tolerance, bool showMessages)
{
    return ImportSvgFile(doc, path, tolerance, showMessages, kImportProgressDelayMs);
}

bool ImportSvgFile(CKanvelDoc& doc, const QString& path, double tolerance, bool showMessages, int progressDelayMs)
{
    if (CurrentDocumentFrame().ActiveViewIndex(doc) < 0)
        return false;
    QByteArray bytes;
    if (!ReadImportFile(path, showMessages, bytes))
        return false;
    SvgOutline outline;
    SvgReadResult result;
    {
        ImportProgress progress(progressDelayMs);
        result = ReadSvgOutline(bytes, doc.m_nAscent, doc.m_nDescent, tolerance, outline, std::ref(progress));
    }
    if (result == SvgReadResult::Cancelled)
        return false;
    if (result != SvgReadResult::Ok) {
        ShowReadFailed(showMessages, SvgRefusalMessage(result));
        return false;
    }
    return doc.AppendImportedOutline(std::move(outline.points), outline.advanceWidth,
                                     CKanvelDoc::kImportCleanPoints | CKanvelDoc::kImportFixWholeGlyph |
                                         CKanvelDoc::kImportSelectTool);
}

bool ConvertEnhMetafileToPoints(CKanvelDoc& doc, const QString& path, double tolerance, bool showMessages)
{
    return ConvertEnhMetafileToPoints(doc, path, tolerance, showMessages, kImportProgressDelayMs);
}

bool ConvertEnhMetafileToPoints(CKanvelDoc& doc, const QString& path, double tolerance, bool showMessages,
                                int progressDelayMs)
{
    if (CurrentDocumentFrame().ActiveViewIndex(doc) < 0)
        return false;
    QByteArray bytes;
    if (!ReadImportFile(path, showMessages, bytes))
        return false;
    std::vector<CGlyphPoint> points;
    MetafileRefusal why = MetafileRefusal::None;
    bool read;
    {
        ImportProgress progress(progressDelayMs);
        read = ImportMetafileBytes(bytes, doc.m_nAscent, doc.m_nDescent, 0, tolerance, points, &why, std::ref(progress));
    }
    if (!read && why == MetafileRefusal::Cancelled)
        return false;
    if (!read) {
        ShowReadFailed(showMessages, MetafileRefusalMessage(why));
        return false;
    }
    return doc.AppendImportedOutline(std::move(points), -1, CKanvelDoc::kImportFixNewContours);
}
