#include "framework/widgethost.h"

#include "framework/filedialog.h"
#include "framework/pump.h"
#include "framework/smallfontdialogs.h"
#include "platform/stringtable.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>

#include <algorithm>

QString FileDialogFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

namespace {

// A box of more than this many characters, or with lines longer than this, would
// reach past a screen: the box holds the beginning and the details the rest.
constexpr qsizetype kMessageBoxShownCharacters = 1000;
constexpr qsizetype kMessageBoxLineCharacters = 120;

// Makes the box an ordinary modal dialog from its first moment: a window that held
// the mouse or the keyboard (an edit view in the middle of a gesture) would otherwise
// keep taking the clicks and keys meant for the box.
void ReleaseInputGrabs()
{
    if (QWidget* mouse = QWidget::mouseGrabber())
        mouse->releaseMouse();
    if (QWidget* keyboard = QWidget::keyboardGrabber())
        keyboard->releaseKeyboard();
}

} // namespace

KvShownMessage MessageBoxText(const QString& message)
{
    KvShownMessage shown;
    QString head = message.size() > kMessageBoxShownCharacters ? message.left(kMessageBoxShownCharacters) : message;
    if (head.size() < message.size()) {
        if (head.back().isHighSurrogate())
            head.chop(1);
        head += QStringLiteral("…");
        shown.details = message;
    }
    // A run of characters without a space (a long path, one character repeated) has
    // no place to wrap: it is cut into lines the box can hold.
    QString cut;
    cut.reserve(head.size() + head.size() / kMessageBoxLineCharacters);
    qsizetype run = 0;
    for (qsizetype i = 0; i < head.size(); ++i) {
        const QChar c = head[i];
        if (c.isSpace()) {
            run = 0;
        } else if (++run > kMessageBoxLineCharacters && !c.isLowSurrogate()) {
            cut += QLatin1Char('\n');
            run = 1;
        }
        cut += c;
    }
    shown.text = cut;
    return shown;
}

QWidget* KvWidgetHost::Parent() const
{
    // A window that has just closed (a file dialog whose choice is being read) may
    // still count as the active one; a box over it would not get the keyboard, so it
    // goes over the window that window was shown over.
    QWidget* window = m_parent ? m_parent.data() : QApplication::activeWindow();
    while (window && !window->isVisible())
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return window;
}

int KvWidgetHost::MessageBox(const QString& text, Buttons buttons, Icon icon, const QString& caption)
{
    ReleaseInputGrabs();
    QMessageBox box(Parent());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(caption.isEmpty() ? KvLoadString(kIdsProgramName) : caption);
    // Messages are plain text: a file name with "<" in it is no markup.
    box.setTextFormat(Qt::PlainText);
    const KvShownMessage shown = MessageBoxText(text);
    box.setText(shown.text);
    if (!shown.details.isEmpty())
        box.setDetailedText(shown.details);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case Buttons::Ok: set = QMessageBox::Ok; break;
    case Buttons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case Buttons::RetryCancel: set = QMessageBox::Retry | QMessageBox::Cancel; break;
    }
    box.setStandardButtons(set);
    // The first button is the default, as in every message box: Enter takes it
    // wherever the keyboard focus is in the box.
    const QMessageBox::StandardButton first = buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel
                                                  ? QMessageBox::Yes
                                                  : buttons == Buttons::RetryCancel ? QMessageBox::Retry
                                                                                    : QMessageBox::Ok;
    box.setDefaultButton(first);
    switch (box.exec()) {
    case QMessageBox::Ok: return IdOk;
    case QMessageBox::Yes: return IdYes;
    case QMessageBox::No: return IdNo;
    case QMessageBox::Retry: return IdRetry;
    default: return IdCancel;   // the Escape key and the close box cancel
    }
}

bool KvWidgetHost::ShowNoticeWithDontShowAgain(const QString& caption, const QString& text)
{
    ReleaseInputGrabs();
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, Parent());
    auto* check = new QCheckBox(QStringLiteral("次回から表示しない"), &box);
    box.setCheckBox(check);
    box.exec();
    return check->isChecked();
}

void KvWidgetHost::BeginProgress(const QString& text, int range)
{
    m_nRange = std::max(range, 1);
    if (m_progress)
        m_progress(0, 0, text);
}

void KvWidgetHost::BeginCancellableProgress(const QString& text)
{
    m_window = m_windowFactory ? m_windowFactory(text) : nullptr;
    if (!m_window)
        BeginProgress(text, 100);
    else
        m_nRange = 100;
}

bool KvWidgetHost::ProgressCancelled() const
{
    return m_window && m_window->Cancelled();
}

void KvWidgetHost::SetProgress(int position)
{
    if (m_window) {
        m_window->SetPercent(int(qint64(position) * 100 / m_nRange));
        return;
    }
    if (m_progress)
        m_progress(1, int(qint64(position) * 100 / m_nRange), QString());
}

void KvWidgetHost::SetProgressText(const QString& text)
{
    if (m_progress)
        m_progress(2, 0, text);
}

void KvWidgetHost::EndProgress()
{
    if (m_window) {
        m_window.reset();
        return;
    }
    if (m_progress)
        m_progress(-1, 0, QString());
}

void KvWidgetHost::Pump()
{
    PeekAndPump();
}

int KvWidgetHost::ChooseCollectionMember(const QStringList& fullNames)
{
    if (fullNames.isEmpty())
        return -1;
    CFontNumberDlg dialog(fullNames, Parent());
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return dialog.ChosenIndex();
}

std::optional<QString> KvWidgetHost::ChooseFolder(const QString& title, const QString& initialFolder)
{
    QWidget* front = QApplication::activeModalWidget();
    KvFileDialog dialog(front ? front : Parent(), title, initialFolder);
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    const QString folder = dialog.Choose();
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<QString> KvWidgetHost::ChooseSaveFileName(const QString& caption, const QString& proposedPath,
                                                        const QString& filter)
{
    const QString path = KvFileDialog::SaveFileName(Parent(), caption, proposedPath, FileDialogFilter(filter));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
