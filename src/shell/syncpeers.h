#pragma once
// Choosing the windows that follow the character shown here: other running
// instances of this program, or windows of the sibling editor. Each candidate is
// listed by a title, ticked when it is chosen already; after OK the ticked ones, in
// list order, become the peers the character is sent to.

#include "platform/windowsystem.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CMainFrame;
class QListWidget;

struct KvSyncCandidate {
    KvWindowHandle window = kNoWindow;
    QString title;
};

// The title of a window in the list: its caption up to the first " - " followed by
// the program's name (name), or the whole caption when that is missing.
QString SyncTitleFromCaption(const QString& caption, const QString& name);
// The other running instances (own: this instance's window), in block order. An
// instance is listed by its caption's face part; by its open font's path (or the
// program's name) only when its caption cannot be read.
std::vector<KvSyncCandidate> InstanceSyncCandidates(KvWindowHandle own);
// The sibling editor's running windows: its numbered blocks in the runtime folder
// whose window listens on its socket.
std::vector<KvSyncCandidate> SiblingSyncCandidates();

// The initial marks (1 ticked) of the candidates: those in the current peer list.
std::vector<uint16_t> InitialSyncMarks(const std::vector<KvSyncCandidate>& candidates,
                                       const std::vector<KvWindowHandle>& peers);
// The peers chosen: the ticked candidates in candidate order.
std::vector<KvWindowHandle> ChosenSyncPeers(const std::vector<KvSyncCandidate>& candidates,
                                            const std::vector<uint16_t>& marks);

// The check list of the candidates, "全て選択" and "全て解除".
class CSelectSynchroDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 546;
    explicit CSelectSynchroDlg(QWidget* parent = nullptr);

    // Set by the caller before the dialog runs; after OK m_arrCheck holds the final
    // marks (one per mark given: the marks decide how many rows are touched).
    QStringList m_arrNames;
    std::vector<uint16_t> m_arrCheck;
    int m_nMode = 0;   // 0 instances of this program, 1 windows of the sibling editor

    int exec() override;
    void accept() override;
    // The help topic: the sibling editor's list has a topic of its own, the next one.
    uint32_t HelpContext() const;

private:
    void SetAll(bool ticked);
    QListWidget* m_pList;
};

// Commands kViewSyncInstances and kViewSyncPellane: finds the candidates, tells the
// user when there is none ("他のKanvelはありません。" / "Pellaneは起動されていません。"),
// runs the dialog and keeps the choice (Cancel keeps the previous one).
void ChooseSyncPeers(CMainFrame* frame, bool sibling);
