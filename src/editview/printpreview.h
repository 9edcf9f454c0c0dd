#pragma once
// The print preview: the job's pages one at a time, each drawn only when it is shown
// (a job of one outline per page can have thousands), with 印刷 (print the job as it
// is, without the settings dialog), 閉じる (back to the settings dialog) and page
// stepping. The dialog ends with the command that closed it.

#include "editview/printlayout.h"

#include <QDialog>
#include <QImage>

#include <exception>
#include <functional>

class KvPrintPainter;
class QLabel;
class QPushButton;

class KvPrintPreviewPage;

class KvPrintPreviewDlg final : public QDialog {
    Q_OBJECT
public:
    // The command ids of its two buttons, as the dialog's results.
    static constexpr int kPreviewPrint = 58116;
    static constexpr int kPreviewClose = 58112;

    // Shows the span's pages of painter on paper of the printer's size.
    KvPrintPreviewDlg(KvPrintPainter& painter, KvPrintPageSpan span, const KvPrinterMetrics& paper,
                      QWidget* parent = nullptr);

    int CurrentPage() const { return m_nPage; }
    void ShowPage(int pageNumber);
    // The page as the preview draws it, width pixels wide. Throws what painting throws
    // (FileException when an outline cannot be read).
    QImage RenderPage(int pageNumber, int width) const;
    // Pages drawn so far (each page once per showing).
    int PagesRendered() const { return m_nRendered; }
    // A failure while drawing: reported through this (the preview then closes as
    // with 閉じる, without going back to the settings).
    void SetFailureHandler(std::function<void(std::exception_ptr)> handler) { m_failure = std::move(handler); }
    bool Failed() const { return m_bFailed; }

private:
    friend class KvPrintPreviewPage;
    void OnPaintFailed(std::exception_ptr failure);
    void UpdatePageLabel();

    KvPrintPainter& m_painter;
    KvPrintPageSpan m_span;
    KvPrinterMetrics m_paper;
    KvPrintPreviewPage* m_pPage;
    QLabel* m_pPageLabel;
    QPushButton* m_pPrev;
    QPushButton* m_pNext;
    int m_nPage;
    mutable int m_nRendered = 0;
    bool m_bFailed = false;
    std::function<void(std::exception_ptr)> m_failure;
};
