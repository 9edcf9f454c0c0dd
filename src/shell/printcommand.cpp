#include "shell/printcommand.h"

#include "document/kanveldoc.h"
#include "editview/docprintfont.h"
#include "editview/kanvelview.h"
#include "editview/printdlg.h"
#include "editview/printpainter.h"
#include "editview/printpreview.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "shell/mainframe.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>

// What a job needs, built once: the font, the page frame and the placed codes.
struct KvPrintCommand::Job {
    KvDocPrintFont font;
    KvPrinterMetrics metrics;
    KvPrintPageFrame frame;
    KvPrintLayout layout;
};

namespace {

void ShowNothingToPrint(const KvPrintRangeRefusal& refusal)
{
    CurrentHost().MessageBox(refusal.message, KvHost::Buttons::Ok, KvHost::Icon::Warning);
}

} // namespace

KvPrintCommand::KvPrintCommand(CMainFrame& frame) : m_frame(frame)
{
    m_settings.Load();
}

KvPrintCommand::~KvPrintCommand() = default;

QPrinter& KvPrintCommand::Printer()
{
    if (!m_pPrinter) {
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_pPrinter->setPageSize(QPageSize(QPageSize::A4));
        m_pPrinter->setPageOrientation(QPageLayout::Portrait);
        // Without a printer on the system the job goes to a PDF file.
        if (QPrinterInfo::availablePrinters().isEmpty())
            m_pPrinter->setOutputFormat(QPrinter::PdfFormat);
    }
    return *m_pPrinter;
}

void KvPrintCommand::PrintGlyphs()
{
    CKanvelView* view = m_frame.ActiveOutlineView();
    if (!view)
        return;
    m_settings.bNotJapanese = view->Document().m_nFontKind != 0;
    CPrintDlg dialog(m_settings, m_frame.IsEudcMode(), &Printer(), &m_frame);
    // The codes are placed while the dialog is open, so that a job without a page is
    // refused there, with the settings still at hand; the placement is then printed.
    std::unique_ptr<Job> job;
    dialog.SetJobCheck([this, view, &job]() -> std::optional<KvPrintRangeRefusal> {
        job = PrepareJob(*view);
        if (!job)
            return KvPrintRangeRefusal{};   // reported already
        return RefuseEmptyPrintJob(m_settings, job->layout.PageCount());
    });
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    if (!m_settings.bPreview) {
        PrintPrepared(*view, std::move(job));
        return;
    }
    const int closedWith = PreviewPrepared(std::move(job));
    // Each button's work runs once the preview is gone, as the frame's messages do.
    if (closedWith == KvPrintPreviewDlg::kPreviewPrint)
        m_frame.PostMessage(kvmsg::kPrintFromPreview, 0, 0);
    else if (closedWith == KvPrintPreviewDlg::kPreviewClose)
        m_frame.PostMessage(kvmsg::kReturnToPrintSettings, 0, 0);
}

void KvPrintCommand::PrintFromPreview()
{
    if (CKanvelView* view = m_frame.ActiveOutlineView()) {
        m_settings.bPreview = false;
        PrintJob(*view);
    }
}

void KvPrintCommand::ReturnToPrintSettings()
{
    PrintGlyphs();
}

std::unique_ptr<KvPrintCommand::Job> KvPrintCommand::PrepareJob(CKanvelView& view)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
        ~RestoreCursor() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    CKanvelDoc& doc = view.Document();
    auto job = std::unique_ptr<Job>(new Job{KvDocPrintFont(doc, m_frame.IsEudcMode()), {}, {}, {}});
    job->metrics = PrinterMetricsOf(Printer().pageLayout());
    job->frame = ComputePrintPageFrame(m_settings, job->metrics);
    try {
        job->layout = BuildPrintLayout(m_settings, job->font, job->frame);
    } catch (const FileException& e) {
        ReportFileOpenError(e);
        return nullptr;
    }
    return job;
}

std::optional<QString> KvPrintCommand::ChooseOutputFile(const CKanvelView& view)
{
    // The last file printed to is proposed; the dialog asks before replacing it.
    QString proposed = Printer().outputFileName();
    if (proposed.isEmpty()) {
        const QString base = QFileInfo(view.Document().GetPathName()).completeBaseName();
        proposed = (base.isEmpty() ? QStringLiteral("文字一覧") : base) + QStringLiteral(".pdf");
    }
    return CurrentHost().ChooseSaveFileName(QStringLiteral("印刷"), proposed, QStringLiteral("PDF (*.pdf)"));
}

bool KvPrintCommand::PrintJob(CKanvelView& view)
{
    return PrintPrepared(view, PrepareJob(view));
}

bool KvPrintCommand::PrintPrepared(CKanvelView& view, std::unique_ptr<Job> job)
{
    if (!job)
        return false;
    if (const std::optional<KvPrintRangeRefusal> refusal = RefuseEmptyPrintJob(m_settings, job->layout.PageCount())) {
        ShowNothingToPrint(*refusal);
        return false;
    }
    QPrinter& printer = Printer();
    // A file printer (the only one without a printer on the system): every job asks
    // for its file, so that no earlier print is replaced unasked.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const std::optional<QString> file = ChooseOutputFile(view);
        if (!file)
            return false;
        printer.setOutputFileName(*file);
    }
    const KvPrintPageSpan span = PrintPageSpan(m_settings, job->layout.PageCount());
    printer.setDocName(view.Document().FaceName());
    KvPrintPainter painter(m_settings, job->font, job->layout, job->frame);
    try {
        bool printed = false;
        if (printer.outputFormat() == QPrinter::PdfFormat) {
            // The file is written aside and replaces an earlier one only when whole,
            // so a full disk leaves the earlier print as it was.
            const KvPdfSheetSetup setup{printer.pageLayout(), printer.resolution(), printer.docName(),
                                        printer.creator()};
            printed = PrintLayoutToPdfFile(printer.outputFileName(), setup, painter, span);
        } else {
            printed = PrintLayoutPages(printer, painter, span);
        }
        if (!printed) {
            CurrentHost().MessageBox(QStringLiteral("コマンドの実行に失敗しました。"), KvHost::Buttons::Ok,
                                     KvHost::Icon::Error);
            return false;
        }
    } catch (const KvPdfFileError& e) {
        ReportFileWriteError(e.error);
        return false;
    } catch (const FileException& e) {
        // The job is cancelled; an earlier PDF file stays as it was.
        ReportFileOpenError(e);
        return false;
    }
    return true;
}

int KvPrintCommand::PreviewJob(CKanvelView& view)
{
    m_settings.bPreview = true;
    return PreviewPrepared(PrepareJob(view));
}

int KvPrintCommand::PreviewPrepared(std::unique_ptr<Job> job)
{
    m_settings.bPreview = true;
    if (!job)
        return 0;
    if (const std::optional<KvPrintRangeRefusal> refusal = RefuseEmptyPrintJob(m_settings, job->layout.PageCount())) {
        ShowNothingToPrint(*refusal);
        return 0;
    }
    KvPrintPainter painter(m_settings, job->font, job->layout, job->frame);
    KvPrintPreviewDlg preview(painter, PrintPageSpan(m_settings, job->layout.PageCount()), job->metrics, &m_frame);
    bool failed = false;
    preview.SetFailureHandler([&failed](std::exception_ptr failure) {
        failed = true;
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const FileException& e) {
            ReportFileOpenError(e);
        } catch (...) {
            CurrentHost().MessageBox(QStringLiteral("コマンドの実行に失敗しました。"), KvHost::Buttons::Ok,
                                     KvHost::Icon::Error);
        }
    });
    const int result = preview.exec();
    // A preview cancelled by a failure goes back to nothing.
    return failed ? 0 : result;
}
