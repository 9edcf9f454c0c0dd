/*
 * Shows the progress of a file check and blocks the main window while it lasts. The object from
 * BeginMainFrameFileCheck stands for the running check: its constructor disables the frame and
 * opens the dialog, the check then calls SetPosition and Pump, and its destructor undoes it all.
 * Cancelling only posts a message to the frame, so the dialog stays until that object is
 * destroyed.
 */
#include "shell/validateprogressdlg.h"

#include "document/documentframe.h"
#include "framework/pump.h"
#include "shell/mainframe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QWindow>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

CValidateProgressDlg::CValidateProgressDlg(QWidget* owner)
    : QDialog(owner), m_pCode(new QLabel(QStringLiteral("0000"), this)), m_pBar(new QProgressBar(this)),
      m_pPercent(new QLabel(QStringLiteral("0%"), this))
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("チェック中"));
    setModal(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("ファイルのチェック中です。"), this), 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("コード："), this), 1, 0);
    m_pCode->setObjectName(QStringLiteral("1047"));
    grid->addWidget(m_pCode, 1, 1);
    m_pBar->setObjectName(QStringLiteral("1022"));
    m_pBar->setRange(0, 100);
    m_pBar->setValue(0);
    m_pBar->setTextVisible(false);
    grid->addWidget(m_pBar, 2, 0, 1, 3);
    m_pPercent->setObjectName(QStringLiteral("1023"));
    m_pPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pPercent->setMinimumWidth(40);
    grid->addWidget(m_pPercent, 2, 3);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("2"));
    grid->addWidget(cancel, 3, 3);
    // The button goes through the overridden reject, so it asks for the stop without hiding the
    // dialog.
    connect(cancel, &QPushButton::clicked, this, &CValidateProgressDlg::reject);
    setMinimumWidth(320);
}

bool CValidateProgressDlg::Create()
{
    m_pBar->setValue(0);
    m_pCode->setText(QStringLiteral("0000"));
    m_pPercent->setText(QStringLiteral("0%"));
    // Clears what an earlier run left, so the next Update is compared with a fresh state.
    m_state.Reset();
    m_sinceCodeText.start();
    show();
    return true;
}

void CValidateProgressDlg::SetPosition(uint32_t code, int percent)
{
    // Update runs for each code, even when the code label is then left alone, so percentage
    // changes are not missed.
    const KvProgressState::Change change = m_state.Update(code, percent);
    // With a steady percentage the label changes at most 25 times a second (every 40 ms). The
    // isValid test covers a call before Create has started the timer.
    if (change.percent || !m_sinceCodeText.isValid() || m_sinceCodeText.elapsed() >= kCodeTextIntervalMs) {
        m_pCode->setText(change.codeText);
        m_sinceCodeText.start();
    }
    if (change.percent)
        m_pBar->setValue(std::clamp(*change.percent, 0, 100));
    if (change.percentText)
        m_pPercent->setText(*change.percentText);
}

QString CValidateProgressDlg::CodeText() const
{
    return m_pCode->text();
}

QString CValidateProgressDlg::PercentText() const
{
    return m_pPercent->text();
}

int CValidateProgressDlg::BarPosition() const
{
    return m_pBar->value();
}

// QDialog::reject is deliberately not called, as it would hide the dialog. Without a handler
// nothing happens.
void CValidateProgressDlg::reject()
{
    if (!m_onCancel)
        return;
    try {
        m_onCancel();
    } catch (...) {
    }
}

void CValidateProgressDlg::closeEvent(QCloseEvent* event)
{
    // The title bar's close is a cancel request too; the check closes the dialog.
    if (event->spontaneous()) {
        event->ignore();
        reject();
        return;
    }
    // A close from code, as in the destructor below, arrives here. QDialog's own handler would
    // call reject and, finding the dialog still visible, refuse to close.
    event->accept();
}

namespace {

// While a check runs: the main window disabled (the dialog is a window of its own
// owned by it, so it stays usable), the check flag set and the wait cursor shown.
class KvMainFrameFileCheck final : public KvFileCheckProgress {
public:
    explicit KvMainFrameFileCheck(CMainFrame& frame) : m_frame(&frame)
    {
        // The dialog is a member, so Qt must not delete it on close.
        m_dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        // Forces the native window into being; windowHandle could be null in the lines below
        // without it.
        m_dialog.winId();
        if (QWindow* owner = frame.windowHandle())
            m_dialog.windowHandle()->setTransientParent(owner);
        QPointer<CMainFrame> target(&frame);
        m_dialog.SetCancelHandler([target] {
            if (target)
                target->PostMessage(kvmsg::kFileCheckCancel, 2, 0);
        });
        frame.setEnabled(false);
        frame.m_bFileCheckRunning = true;
        m_dialog.Create();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_sincePump.start();
    }
    ~KvMainFrameFileCheck() override
    {
        // Balances the one setOverrideCursor of the constructor, since Qt keeps override cursors
        // on a stack.
        QApplication::restoreOverrideCursor();
        m_dialog.close();
        if (m_frame) {
            m_frame->m_bFileCheckRunning = false;
            m_frame->setEnabled(true);
        }
    }

    void SetPosition(uint32_t code, int percent) override { m_dialog.SetPosition(code, percent); }

    // The events are handled every few milliseconds rather than after every code:
    // the idle pass of a pump costs more than checking a glyph.
    bool Pump() override
    {
        // Tested ahead of the interval, so that quitting is noticed on every call.
        if (IsApplicationQuitting())
            return false;
        if (m_sincePump.elapsed() < kPumpIntervalMs)
            return true;
        // Restarted before pumping, so the pump's own time counts: after one of 6 ms the next is
        // due 9 ms later.
        m_sincePump.start();
        return PeekAndPump();
    }

private:
    static constexpr int kPumpIntervalMs = 15;

    // Becomes null if the frame is destroyed while events are pumped; the destructor then leaves
    // it alone.
    QPointer<CMainFrame> m_frame;
    CValidateProgressDlg m_dialog;
    QElapsedTimer m_sincePump;
};

} // namespace

// The caller must keep the result for the whole check, since destroying it enables the frame
// again.
std::unique_ptr<KvFileCheckProgress> BeginMainFrameFileCheck(CMainFrame& frame, CKanvelDoc& doc)
{
    (void)doc;
    return std::make_unique<KvMainFrameFileCheck>(frame);
}
