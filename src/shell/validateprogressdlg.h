#pragma once
// CValidateProgressDlg: the modeless dialog of the file check ("チェック中"): the code
// being checked, a bar and its percentage, and Cancel, which asks the main frame to
// stop the check (the dialog stays until the check ends).

#include "shell/progressdlg.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;

class CValidateProgressDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 311;

    explicit CValidateProgressDlg(QWidget* owner = nullptr);

    // Shows the dialog modelessly, the code "0000" and the bar at 0.
    bool Create();
    // The code as "%04X"; the bar and "%3d%%" when the percentage changed. A check
    // passes tens of thousands of codes a second: the code text follows at most every
    // kCodeTextIntervalMs (and always with the percentage), which looks the same.
    void SetPosition(uint32_t code, int percent);
    // What runs when the user cancels (message 0x46F to the main frame, wParam 2).
    void SetCancelHandler(std::function<void()> handler) { m_onCancel = std::move(handler); }

    QString CodeText() const;
    QString PercentText() const;
    int BarPosition() const;

public slots:
    // Cancel and Esc ask for the stop; the dialog stays open.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr int kCodeTextIntervalMs = 40;

    QLabel* m_pCode;
    QProgressBar* m_pBar;
    QLabel* m_pPercent;
    KvProgressState m_state;
    QElapsedTimer m_sinceCodeText;
    std::function<void()> m_onCancel;
};

class CMainFrame;
class CKanvelDoc;
class KvFileCheckProgress;

// The main frame's side of a running file check (see KvDocumentFrame::BeginFileCheck).
std::unique_ptr<KvFileCheckProgress> BeginMainFrameFileCheck(CMainFrame& frame, CKanvelDoc& doc);
