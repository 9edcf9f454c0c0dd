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
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// What a job needs, built once: the font, the page frame and the placed codes.
struct PrintJobParts {
    KvDocPrintFont font;
    KvPrinterMetrics metrics;
    KvPrintPageFrame frame;
    KvPrintLayout layout;
};

// Places the codes of the job; a font file that cannot be read is reported and
// gives nothing.
std::unique_ptr<PrintJobParts> PrepareJob(CKanvelDoc& doc, bool eudcMode, const KvPrintSettings& settings,
                                          const QPageLayout& pageLayout)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
        ~RestoreCursor() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    auto job = std::unique_ptr<PrintJobParts>(new PrintJobParts{KvDocPrintFont(doc, eudcMode), {}, {}, {}});
    job->metrics = PrinterMetricsOf(pageLayout);
    job->frame = ComputePrintPageFrame(settings, job->metrics);
    try {
        job->layout = BuildPrintLayout(settings, job->font, job->frame);
    } catch (const FileException& e) {
        ReportFileOpenError(e);
        return nullptr;
    }
    return job;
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
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    if (!m_settings.bPreview) {
        PrintJob(*view);
        return;
    }
    const int closedWith = PreviewJob(*view);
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

bool KvPrintCommand::PrintJob(CKanvelView& view)
{
    QPrinter& printer = Printer();
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
        // A file printer: the PDF file to print to.
        const QString base = QFileInfo(view.Document().GetPathName()).completeBaseName();
        const std::optional<QString> file = CurrentHost().ChooseSaveFileName(
            QStringLiteral("印刷"), (base.isEmpty() ? QStringLiteral("文字一覧") : base) + QStringLiteral(".pdf"),
            QStringLiteral("PDF (*.pdf)"));
        if (!file)
            return false;
        printer.setOutputFileName(*file);
    }
    std::unique_ptr<PrintJobParts> job =
        PrepareJob(view.Document(), m_frame.IsEudcMode(), m_settings, printer.pageLayout());
    if (!job)
        return false;
    const KvPrintPageSpan span = PrintPageSpan(m_settings, job->layout.PageCount());
    if (span.empty())
        return false;
    printer.setDocName(view.Document().FaceName());
    KvPrintPainter painter(m_settings, job->font, job->layout, job->frame);
    try {
        if (!PrintLayoutPages(printer, painter, span)) {
            CurrentHost().MessageBox(QStringLiteral("コマンドの実行に失敗しました。"), KvHost::Buttons::Ok,
                                     KvHost::Icon::Error);
            return false;
        }
    } catch (const FileException& e) {
        // The job is cancelled: what was written of a PDF file is no print.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            QFile::remove(printer.outputFileName());
        ReportFileOpenError(e);
        return false;
    }
    return true;
}

int KvPrintCommand::PreviewJob(CKanvelView& view)
{
    m_settings.bPreview = true;
    std::unique_ptr<PrintJobParts> job =
        PrepareJob(view.Document(), m_frame.IsEudcMode(), m_settings, Printer().pageLayout());
    if (!job)
        return 0;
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
