/*
 * Shows the progress of a long job in a modeless dialog and takes the user's wish to cancel back
 * to it. Each step goes through a small state object that reports the percentage only when it has
 * changed, so the bar and its label are not touched needlessly. The cancel button and the title
 * bar's close box both end in reject(), which announces the request but leaves the dialog open.
 * The window class at the end wraps the dialog for callers: it disables the owner for as long as
 * it lives and keeps the request as a flag to be polled.
 */
#include "shell/progressdlg.h"

#include <QCloseEvent>
#include <QPointer>
#include <QWindow>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

// The code text is made on every call, the percentage only when it differs from the last: 7 gives
// "  7%" once, and a second 7 leaves both percent fields unset.
KvProgressState::Change KvProgressState::Update(uint32_t code, int percent)
{
    Change change;
    change.codeText = QString::asprintf("%04X", code);
    if (percent != m_nLast) {
        change.percent = percent;
        change.percentText = QString::asprintf("%3d%%", percent);
        m_nLast = percent;
    }
    return change;
}

CDlgProgress::CDlgProgress(QWidget* owner)
    : QDialog(owner), m_pBar(new QProgressBar(this)), m_pPercent(new QLabel(QStringLiteral("0%"), this)),
      m_pCode(new QLabel(QStringLiteral("0000"), this)), m_pCodeLabel(new QLabel(QStringLiteral("コード："), this)),
      m_pBusy(new QProgressBar(this))
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("コピーしています . . ."));
    setModal(false);
    auto* grid = new QGridLayout(this);
    // A running indicator stands where a copying animation would.
    m_pBusy->setObjectName(QStringLiteral("1102"));
    // An empty range makes QProgressBar show a busy indicator instead of a position.
    m_pBusy->setRange(0, 0);
    m_pBusy->setTextVisible(false);
    m_pBusy->setMaximumHeight(8);
    grid->addWidget(m_pBusy, 0, 0, 1, 4);
    m_pCode->setObjectName(QStringLiteral("1047"));
    grid->addWidget(m_pCodeLabel, 1, 0);
    grid->addWidget(m_pCode, 1, 1);
    m_pBar->setObjectName(QStringLiteral("1022"));
    m_pBar->setTextVisible(false);
    m_pPercent->setObjectName(QStringLiteral("1023"));
    m_pPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pPercent->setMinimumWidth(40);
    grid->addWidget(m_pBar, 2, 0, 1, 3);
    grid->addWidget(m_pPercent, 2, 3);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("2"));
    grid->addWidget(cancel, 3, 3);
    connect(cancel, &QPushButton::clicked, this, &CDlgProgress::reject);
    setMinimumWidth(320);
}

bool CDlgProgress::Create()
{
    m_pBar->setRange(0, 100);
    m_pBar->setValue(0);
    m_state.Reset();
    // show() does not block, so the caller goes on with its work while the dialog is up.
    show();
    return true;
}

void CDlgProgress::SetProgress(uint32_t code, int percent)
{
    const KvProgressState::Change change = m_state.Update(code, percent);
    m_pCode->setText(change.codeText);
    // QProgressBar ignores a value outside its range, so the bar is clamped while the label shows
    // the number as given: 120 fills the bar and reads "120%".
    if (change.percent)
        m_pBar->setValue(std::clamp(*change.percent, 0, 100));
    if (change.percentText)
        m_pPercent->setText(*change.percentText);
}

void CDlgProgress::HideCode()
{
    m_pCodeLabel->hide();
    m_pCode->hide();
}

QString CDlgProgress::CodeText() const
{
    return m_pCode->text();
}

QString CDlgProgress::PercentText() const
{
    return m_pPercent->text();
}

int CDlgProgress::BarPosition() const
{
    return m_pBar->value();
}

// QDialog::reject() is deliberately not called, as it would hide the dialog while the work is
// still running. Escape arrives here as well.
void CDlgProgress::reject()
{
    emit cancelRequested();
    // The handler is optional. What it throws is dropped here, because Qt does not support
    // exceptions passing through its event delivery.
    if (m_onCancel) {
        try {
            m_onCancel();
        } catch (...) {
        }
    }
}

void CDlgProgress::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar is a cancel request as well; the owner closes the
    // dialog itself (close()) when its loop ends.
    if (event->spontaneous()) {
        event->ignore();
        reject();
        return;
    }
    // The base handler would call reject() and, finding the dialog still visible, ignore the
    // event, so close() could never close it.
    event->accept();
}

namespace {

class KvDialogProgressWindow final : public KvProgressWindow {
public:
    // The dialog is a window of its own that the owner's window stands behind, so that
    // disabling the owner leaves it usable.
    KvDialogProgressWindow(QWidget* owner, const QString& title) : m_owner(owner)
    {
        // winId() forces the native window into being; before that windowHandle() would be null.
        m_dialog.winId();
        if (QWindow* window = owner ? owner->windowHandle() : nullptr)
            m_dialog.windowHandle()->setTransientParent(window);
        m_dialog.setWindowTitle(title);
        m_dialog.HideCode();
        // Cancel leaves the dialog open; the work sees it at its next step and ends.
        m_dialog.SetCancelHandler([this] { m_cancelled = true; });
        if (m_owner)
            m_owner->setEnabled(false);
        m_dialog.Create();
    }
    // close() is not a spontaneous event, so it is accepted and does not count as a cancel.
    ~KvDialogProgressWindow() override
    {
        m_dialog.close();
        if (m_owner)
            m_owner->setEnabled(true);
    }
    void SetPercent(int percent) override { m_dialog.SetProgress(0, percent); }
    bool Cancelled() const override { return m_cancelled; }

private:
    // Becomes null if the owner is destroyed first, so the destructor does not touch a dead
    // widget.
    QPointer<QWidget> m_owner;
    CDlgProgress m_dialog;
    // Once set it stays set, so the work may poll it late without missing a request.
    bool m_cancelled = false;
};

} // namespace

std::unique_ptr<KvProgressWindow> OpenProgressWindow(QWidget* owner, const QString& title)
{
    return std::make_unique<KvDialogProgressWindow>(owner, title);
}
