#pragma once
// File > 印刷 of the main frame: the print settings (kept here for the whole run and
// in the settings store), the printer the settings dialog sets up, and the job: the
// dialog, the placement of the codes, then printing or the preview, whose 印刷
// prints the same job without the dialog and whose 閉じる returns to the dialog.

#include "editview/printsettings.h"

#include <QString>

#include <memory>
#include <optional>

class CKanvelView;
class CMainFrame;
class QPrinter;

class KvPrintCommand {
public:
    explicit KvPrintCommand(CMainFrame& frame);
    ~KvPrintCommand();

    KvPrintSettings& Settings() { return m_settings; }
    QPrinter& Printer();

    // File > 印刷 on the frame's outline edit view: the settings dialog, then the job;
    // nothing without an outline edit view.
    void PrintGlyphs();
    // The preview's 印刷: the last job's settings printed without the dialog.
    void PrintFromPreview();
    // The preview's 閉じる: the settings dialog again.
    void ReturnToPrintSettings();

    // Prints the view's font with the current settings onto the printer; a file
    // printer asks for the PDF file every time, proposing the last one. False when
    // nothing was printed: cancelled, or no page to print or a failure, either reported.
    bool PrintJob(CKanvelView& view);
    // Shows the preview of the current settings (modal). Returns the button that
    // closed it (KvPrintPreviewDlg::kPreviewPrint or kPreviewClose); 0 when it could
    // not start (no page to show, or a failure; either reported).
    int PreviewJob(CKanvelView& view);

private:
    struct Job;
    // The job of the current settings; nothing when the font could not be read (reported).
    std::unique_ptr<Job> PrepareJob(CKanvelView& view);
    bool PrintPrepared(CKanvelView& view, std::unique_ptr<Job> job);
    int PreviewPrepared(std::unique_ptr<Job> job);
    // The PDF file a file printer writes, chosen by the user; nothing when cancelled.
    std::optional<QString> ChooseOutputFile(const CKanvelView& view);

    CMainFrame& m_frame;
    KvPrintSettings m_settings;
    std::unique_ptr<QPrinter> m_pPrinter;
};
