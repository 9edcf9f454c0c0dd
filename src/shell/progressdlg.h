#pragma once
// CDlgProgress: the modeless progress dialog of long batch commands ("コピーしています
// . . ."): the code of the character at hand, a bar and its percentage, and Cancel,
// which asks the owner to stop (the owner closes the dialog when its loop ends).

#include "framework/widgethost.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;

// What a progress call changes: the code text always, the bar and its percentage
// only when the percentage differs from the one shown last.
class KvProgressState {
public:
    struct Change {
        QString codeText;                   // "%04X"
        std::optional<int> percent;         // the bar's new position
        std::optional<QString> percentText; // "%3d%%"
    };
    Change Update(uint32_t code, int percent);
    void Reset() { m_nLast = 0; }
    int Last() const { return m_nLast; }

private:
    int m_nLast = 0;
};

class CDlgProgress final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 154;

    explicit CDlgProgress(QWidget* owner = nullptr);

    // Shows the dialog modelessly, the bar at 0 and the busy indicator running.
    bool Create();
    void SetProgress(uint32_t code, int percent);
    // What runs when the user cancels (message 0x464 to the owner, wParam 2).
    void SetCancelHandler(std::function<void()> handler) { m_onCancel = std::move(handler); }

    // Hides the code line, for work that does not go code by code.
    void HideCode();

    QString CodeText() const;
    QString PercentText() const;
    int BarPosition() const;

signals:
    void cancelRequested();

public slots:
    // Cancel and Esc: the dialog stays open; the owner hears of it.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* m_pBar;
    QLabel* m_pPercent;
    QLabel* m_pCode;
    QLabel* m_pCodeLabel;
    QProgressBar* m_pBusy;
    KvProgressState m_state;
    std::function<void()> m_onCancel;
};

// The dialog as the host's window for a progress the user may cancel (an import that
// takes long): titled title, without the code line, over owner, which is disabled
// while the dialog is open (the work runs on and handles the dialog's events).
std::unique_ptr<KvProgressWindow> OpenProgressWindow(QWidget* owner, const QString& title);
