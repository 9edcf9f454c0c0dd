#include "framework/dialogbuttons.h"

#include "framework/commandids.h"
#include "platform/host.h"
#include "platform/refusalcause.h"
#include "platform/stringtable.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>

#include <set>

namespace {

constexpr int kIdsHelpFailed = 61703;   // "ヘルプを起動できませんでした。"

struct HelpViewer {
    QPointer<QObject> owner;
    std::function<void(uint32_t)> show;
};

HelpViewer& InstalledHelpViewer()
{
    static HelpViewer viewer;
    return viewer;
}

}   // namespace

void SetHelpViewer(QObject* owner, std::function<void(uint32_t context)> viewer)
{
    InstalledHelpViewer() = {owner, std::move(viewer)};
}

void ShowHelpTopic(uint32_t context)
{
    const HelpViewer& viewer = InstalledHelpViewer();
    if (viewer.owner && viewer.show) {
        viewer.show(context);
        return;
    }
    ReportHelpNotStarted();
}

void ReportHelpNotStarted(const QString& cause)
{
    const QString message = KvLoadString(kIdsHelpFailed);
    CurrentHost().MessageBox(cause.isEmpty() ? message : MessageWithCause(message, cause), KvHost::Buttons::Ok,
                             KvHost::Icon::Error);
}

void ConnectHelpButton(QAbstractButton* button, uint32_t helpContext)
{
    button->setEnabled(true);
    QObject::connect(button, &QAbstractButton::clicked, button, [helpContext] { ShowHelpTopic(helpContext); });
}

QDialogButtonBox* AddOkCancelButtons(QDialog& dialog, QBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

QString HelpButtonText(const QWidget& dialog)
{
    std::set<int> taken;
    const auto take = [&taken](const QString& text) {
        const QKeySequence keys = QKeySequence::mnemonic(text);
        if (!keys.isEmpty())
            taken.insert(keys[0].key());
    };
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        take(button->text());
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        take(label->text());
    for (const QGroupBox* box : dialog.findChildren<QGroupBox*>())
        take(box->title());
    for (const char letter : {'H', 'E', 'L', 'P'}) {
        if (!taken.count(Qt::Key_A + (letter - 'A')))
            return QStringLiteral("ヘルプ(&%1)").arg(QLatin1Char(letter));
    }
    return QStringLiteral("ヘルプ");
}

QDialogButtonBox* AddOkCancelHelpButtons(QDialog& dialog, QBoxLayout* layout, uint32_t helpContext)
{
    QDialogButtonBox* buttons = AddOkCancelButtons(dialog, layout);
    QPushButton* help = buttons->addButton(HelpButtonText(dialog), QDialogButtonBox::HelpRole);
    help->setObjectName(QString::number(kvcmd::kHelp));
    help->setEnabled(false);
    if (helpContext != 0)
        ConnectHelpButton(help, helpContext);
    return buttons;
}
