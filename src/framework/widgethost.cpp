#include "framework/widgethost.h"

#include "framework/pump.h"
#include "framework/smallfontdialogs.h"
#include "platform/stringtable.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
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

QWidget* KvWidgetHost::Parent() const
{
    return m_parent ? m_parent.data() : QApplication::activeWindow();
}

int KvWidgetHost::MessageBox(const QString& text, Buttons buttons, Icon icon, const QString& caption)
{
    QMessageBox box(Parent());
    box.setWindowTitle(caption.isEmpty() ? KvLoadString(kIdsProgramName) : caption);
    box.setText(text);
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
    QFileDialog dialog(front ? front : Parent(), title, initialFolder);
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's own dialog, as every file dialog of the program.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

std::optional<QString> KvWidgetHost::ChooseSaveFileName(const QString& caption, const QString& proposedPath,
                                                        const QString& filter)
{
    const QString path = QFileDialog::getSaveFileName(Parent(), caption, proposedPath, FileDialogFilter(filter));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
