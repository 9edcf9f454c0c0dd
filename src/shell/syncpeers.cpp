#include "shell/syncpeers.h"

#include "framework/dialogbuttons.h"
#include "platform/bytefile.h"
#include "platform/host.h"
#include "platform/runtimefolder.h"
#include "platform/stringtable.h"
#include "platform/windowsystem.h"
#include "shell/instanceregistry.h"
#include "shell/mainframe.h"
#include "shell/outlinewindows.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <unistd.h>

QString SyncTitleFromCaption(const QString& caption, const QString& name)
{
    const qsizetype cut = caption.indexOf(QStringLiteral(" - ") + name);
    return cut < 0 ? caption : caption.left(cut);
}

namespace {

// The title a window is listed by: its caption (as its instance published it, or as
// the window system tells it) up to its program's name; the path of its block (or the
// program's name) when its caption cannot be read.
QString CandidateTitle(KvWindowHandle window, const QString& name, const QString& path,
                       const QString& published = QString())
{
    const KvWindowSystem* windows = CurrentWindowSystem();
    const QString caption = !published.isEmpty() ? published : windows ? windows->GetWindowText(window) : QString();
    if (caption.isEmpty())
        return path.isEmpty() ? name : path;
    return SyncTitleFromCaption(caption, name);
}

} // namespace

std::vector<KvSyncCandidate> InstanceSyncCandidates(KvWindowHandle own)
{
    std::vector<KvSyncCandidate> candidates;
    KvInstanceRegistry reader;   // reads the blocks; holds none of its own
    for (const KvInstanceRegistry::Instance& instance : reader.LiveInstances()) {
        if (instance.window == kNoWindow || instance.window == own)
            continue;
        candidates.push_back({instance.window, CandidateTitle(instance.window, KvLoadString(kIdsProgramName), instance.path,
                                                              instance.caption)});
    }
    return candidates;
}

std::vector<KvSyncCandidate> SiblingSyncCandidates()
{
    std::vector<KvSyncCandidate> candidates;
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty())
        return candidates;
    static const QRegularExpression blockName(QStringLiteral("^PellaneOpenFileInfo(0|[1-9][0-9]{0,8})$"));
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    std::vector<std::pair<int, QString>> numbered;
    for (const QString& name : names) {
        const QRegularExpressionMatch m = blockName.match(name);
        if (m.hasMatch())
            numbered.emplace_back(m.captured(1).toInt(), name);
    }
    std::sort(numbered.begin(), numbered.end());
    for (const auto& [number, name] : numbered) {
        const QString path = folder + QLatin1Char('/') + name;
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isFile() || info.ownerId() != getuid()
            || info.size() != KvInstanceRegistry::kOpenFileInfoBytes)
            continue;
        QFile file(path);
        if (!OpenRegularFileForReading(file))
            continue;
        const QByteArray bytes = file.read(KvInstanceRegistry::kOpenFileInfoBytes);
        if (bytes.size() != KvInstanceRegistry::kOpenFileInfoBytes)
            continue;
        const auto b = [&](int i) { return uint32_t(uint8_t(bytes[KvInstanceRegistry::kWindowOffset + i])); };
        const KvWindowHandle window = b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
        // Only a window that listens can follow.
        if (window == kNoWindow || !QFileInfo::exists(SiblingSocketPath(window)))
            continue;
        // The path field: UTF-16, null-terminated.
        QString open;
        for (int i = 0; i + 1 < KvInstanceRegistry::kWindowOffset; i += 2) {
            const char16_t unit = char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
            if (unit == 0)
                break;
            open.append(QChar(unit));
        }
        candidates.push_back({window, CandidateTitle(window, QStringLiteral("Pellane"), open)});
    }
    return candidates;
}

std::vector<uint16_t> InitialSyncMarks(const std::vector<KvSyncCandidate>& candidates,
                                       const std::vector<KvWindowHandle>& peers)
{
    std::vector<uint16_t> marks;
    for (const KvSyncCandidate& c : candidates)
        marks.push_back(std::find(peers.begin(), peers.end(), c.window) != peers.end() ? 1 : 0);
    return marks;
}

std::vector<KvWindowHandle> ChosenSyncPeers(const std::vector<KvSyncCandidate>& candidates,
                                            const std::vector<uint16_t>& marks)
{
    std::vector<KvWindowHandle> peers;
    for (size_t i = 0; i < candidates.size() && i < marks.size(); ++i) {
        if (marks[i])
            peers.push_back(candidates[i].window);
    }
    return peers;
}

CSelectSynchroDlg::CSelectSynchroDlg(QWidget* parent) : QDialog(parent), m_pList(new QListWidget(this))
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("同期するKanvelの選択"));
    m_pList->setObjectName(QStringLiteral("1409"));
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* all = new QPushButton(QStringLiteral("全て選択(&A)"), this);
    all->setObjectName(QStringLiteral("1410"));
    auto* none = new QPushButton(QStringLiteral("全て解除(&U)"), this);
    none->setObjectName(QStringLiteral("1411"));
    connect(all, &QPushButton::clicked, this, [this] { SetAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { SetAll(false); });
    auto* side = new QVBoxLayout;
    side->addWidget(all);
    side->addWidget(none);
    side->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_pList, 1);
    row->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    QDialogButtonBox* buttons = AddOkCancelHelpButtons(*this, layout);
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) != QDialogButtonBox::HelpRole)
            continue;
        button->setEnabled(true);
        connect(button, &QAbstractButton::clicked, this, [this] { ShowHelpTopic(HelpContext()); });
    }
    resize(560, 280);
}

uint32_t CSelectSynchroDlg::HelpContext() const
{
    return DialogHelpContext(kTemplateId + (m_nMode == 1 ? 1 : 0));
}

int CSelectSynchroDlg::exec()
{
    m_pList->clear();
    for (const QString& name : m_arrNames) {
        auto* item = new QListWidgetItem(name, m_pList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    for (size_t i = 0; i < m_arrCheck.size() && int(i) < m_pList->count(); ++i)
        m_pList->item(int(i))->setCheckState(m_arrCheck[i] ? Qt::Checked : Qt::Unchecked);
    if (m_nMode == 1)
        setWindowTitle(QStringLiteral("同期するPellaneの選択"));
    return QDialog::exec();
}

void CSelectSynchroDlg::SetAll(bool ticked)
{
    for (size_t i = 0; i < m_arrCheck.size() && int(i) < m_pList->count(); ++i)
        m_pList->item(int(i))->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void CSelectSynchroDlg::accept()
{
    for (size_t i = 0; i < m_arrCheck.size(); ++i) {
        const QListWidgetItem* item = int(i) < m_pList->count() ? m_pList->item(int(i)) : nullptr;
        m_arrCheck[i] = item && item->checkState() == Qt::Checked ? 1 : 0;
    }
    QDialog::accept();
}

void ChooseSyncPeers(CMainFrame* frame, bool sibling)
{
    const std::vector<KvSyncCandidate> candidates =
        sibling ? SiblingSyncCandidates() : InstanceSyncCandidates(KvWindowHandle(getpid()));
    if (candidates.empty()) {
        CurrentHost().MessageBox(sibling ? QStringLiteral("Pellaneは起動されていません。")
                                         : QStringLiteral("他のKanvelはありません。"),
                                 KvHost::Buttons::Ok, KvHost::Icon::Information);
        return;
    }
    std::vector<KvWindowHandle>& peers = sibling ? CharSyncSiblingPeers() : CharSyncPeers();
    CSelectSynchroDlg dialog(frame);
    dialog.m_nMode = sibling ? 1 : 0;
    for (const KvSyncCandidate& c : candidates)
        dialog.m_arrNames << c.title;
    dialog.m_arrCheck = InitialSyncMarks(candidates, peers);
    if (dialog.exec() != QDialog::Accepted)
        return;
    peers = ChosenSyncPeers(candidates, dialog.m_arrCheck);
}
