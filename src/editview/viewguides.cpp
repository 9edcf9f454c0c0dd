// The guide lines of the view: the commands of its guide popup menu (delete, lock,
// properties), the guide-line file and the default guides a new view starts with.

#include "document/guidelinefile.h"
#include "editview/guidelinedlg.h"
#include "editview/kanvelview.h"
#include "framework/commandids.h"
#include "platform/bytefile.h"
#include "platform/fileerrors.h"
#include "platform/host.h"

#include <QFile>

namespace {

const QString kLockedGuideDeleteQuestion = QStringLiteral("ロックされています。削除しますか？");

// Tells whether a target index names an existing guide. The sign is tested before the cast, since
// -1, the value for no target, would become a huge size_t.
bool IsGuide(const std::vector<CGuideLine>& guides, int index)
{
    return index >= 0 && size_t(index) < guides.size();
}

} // namespace

// Ties the three guide commands to their handlers. The check mark follows the same vertical-first
// choice as OnGuideLineLock, so it shows the state of the guide that the command would toggle.
void CKanvelView::BindGuideCommands()
{
    On(kvcmd::kGuideLineDelete, [this] { OnGuideLineDelete(); });
    On(kvcmd::kGuideLineProperties, [this] { OnGuideLineProperties(); });
    // The item is checked while the targeted guide (the vertical one first) is locked.
    On(kvcmd::kGuideLineLock, [this] { OnGuideLineLock(); }, [this](KvCmdUI& ui) {
        if (IsGuide(m_arrVertGuides, m_nTargetVertGuide))
            ui.SetCheck(m_arrVertGuides[size_t(m_nTargetVertGuide)].m_bLocked != 0);
        else if (IsGuide(m_arrHorzGuides, m_nTargetHorzGuide))
            ui.SetCheck(m_arrHorzGuides[size_t(m_nTargetHorzGuide)].m_bLocked != 0);
    });
}

// Deletes both targeted guides when there is a vertical and a horizontal one, unlike lock and
// properties, which act on one. With an unlocked vertical and a locked horizontal guide, answering
// no still removes the vertical one.
void CKanvelView::OnGuideLineDelete()
{
    const bool vert = IsGuide(m_arrVertGuides, m_nTargetVertGuide);
    const bool horz = IsGuide(m_arrHorzGuides, m_nTargetHorzGuide);
    const bool vertLocked = vert && m_arrVertGuides[size_t(m_nTargetVertGuide)].m_bLocked;
    const bool horzLocked = horz && m_arrHorzGuides[size_t(m_nTargetHorzGuide)].m_bLocked;
    // One question at most; its answer covers both guides.
    bool yes = false;
    if (vertLocked || horzLocked) {
        // A runner, when set, answers in place of the message box.
        yes = m_questionRunner ? m_questionRunner(kLockedGuideDeleteQuestion)
                               : CurrentHost().MessageBox(kLockedGuideDeleteQuestion, KvHost::Buttons::YesNo,
                                                          KvHost::Icon::Question)
                                     == KvHost::IdYes;
    }
    bool removed = false;
    if (vert && (!vertLocked || yes)) {
        m_arrVertGuides.erase(m_arrVertGuides.begin() + m_nTargetVertGuide);
        // After the erase the old index would name the following guide or none, so the target is
        // cleared.
        m_nTargetVertGuide = -1;
        removed = true;
    }
    if (horz && (!horzLocked || yes)) {
        m_arrHorzGuides.erase(m_arrHorzGuides.begin() + m_nTargetHorzGuide);
        m_nTargetHorzGuide = -1;
        removed = true;
    }
    if (removed)
        viewport()->update();
}

// Toggles one guide only: the horizontal target is considered just when there is no valid vertical
// one.
void CKanvelView::OnGuideLineLock()
{
    CGuideLine* guide = nullptr;
    if (IsGuide(m_arrVertGuides, m_nTargetVertGuide))
        guide = &m_arrVertGuides[size_t(m_nTargetVertGuide)];
    else if (IsGuide(m_arrHorzGuides, m_nTargetHorzGuide))
        guide = &m_arrHorzGuides[size_t(m_nTargetHorzGuide)];
    if (!guide)
        return;
    guide->m_bLocked = guide->m_bLocked ? 0 : 1;
    viewport()->update();
}

// Lets the user edit the targeted guide, the vertical one first, and writes the result back only
// after OK. Which array to use is settled before the dialog opens and kept until the write.
void CKanvelView::OnGuideLineProperties()
{
    CGuideLine* guide = nullptr;
    bool vertical = true;
    if (IsGuide(m_arrVertGuides, m_nTargetVertGuide)) {
        guide = &m_arrVertGuides[size_t(m_nTargetVertGuide)];
    } else if (IsGuide(m_arrHorzGuides, m_nTargetHorzGuide)) {
        guide = &m_arrHorzGuides[size_t(m_nTargetHorzGuide)];
        vertical = false;
    }
    if (!guide)
        return;
    // The dialog edits a copy: the guide arrays may change while it is open.
    CGuideLine edited = *guide;
    const bool ok = m_guideDialogRunner ? m_guideDialogRunner(edited, vertical, this)
                                        : RunGuideLinePropertyDialog(edited, vertical, this);
    if (!ok)
        return;
    // The guide is looked up again by index, since the earlier pointer may dangle if the array
    // changed during the dialog. If the target is gone by then, the edit is dropped.
    std::vector<CGuideLine>& guides = vertical ? m_arrVertGuides : m_arrHorzGuides;
    const int index = vertical ? m_nTargetVertGuide : m_nTargetHorzGuide;
    if (!IsGuide(guides, index))
        return;
    CGuideLine& target = guides[size_t(index)];
    // The fields are copied one by one, without m_bLocked, so the lock state stays the one the
    // guide has now.
    target.m_nOffset = edited.m_nOffset;
    target.m_dAngle = edited.m_dAngle;
    target.m_bShowDimensions = edited.m_bShowDimensions;
    target.m_clrNormal = edited.m_clrNormal;
    target.m_clrLocked = edited.m_clrLocked;
    viewport()->update();
}

// ===== Guide-line file =================================================================

bool CKanvelView::LoadGuideLines(ByteFile& file, bool report)
{
    // The file is read into a local first, and the view's arrays are replaced only after the whole
    // read succeeded. A failed read or a refused status therefore leaves guides and targets
    // unchanged.
    KvGuideFileRead read;
    try {
        read = ReadGuideLineFile(file);
    } catch (const FileException& e) {
        if (report)
            ReportFileReadError(e);
        return false;   // the current guides stay as they were
    }
    if (read.status != KvGuideFileStatus::Ok) {
        if (report)
            CurrentHost().MessageBox(read.status == KvGuideFileStatus::NotGuideFile ? kGuideFileNotGuideMessage
                                                                                    : kGuideFileNewerMessage);
        return false;
    }
    m_arrVertGuides = std::move(read.guides.vertical);
    m_arrHorzGuides = std::move(read.guides.horizontal);
    // The old indices belonged to the replaced arrays and could name unrelated guides in the new
    // ones.
    m_nTargetVertGuide = m_nTargetHorzGuide = -1;
    return true;
}

// Writes both arrays together. A write error is always reported here, while LoadGuideLines leaves
// that to its report argument; the false result tells the caller that the save failed.
bool CKanvelView::SaveGuideLines(ByteFile& file)
{
    try {
        WriteGuideLineFile(file, KvGuideLines{m_arrVertGuides, m_arrHorzGuides});
    } catch (const FileException& e) {
        ReportFileWriteError(e);
        return false;
    }
    return true;
}

// Loads the default guides silently: a missing file, one that cannot be opened or one with
// unsuitable content leaves the guides as they are and shows no message.
void CKanvelView::LoadDefaultGuideLines()
{
    const QString path = DefaultGuideLineFilePath();
    if (path.isEmpty() || !QFile::exists(path))
        return;
    try {
        DiskFile file(path, DiskFile::OpenMode::read);
        // With report false, read errors and refused statuses end inside LoadGuideLines, and its
        // result is not needed. The catch below is for the opening of the file, which happens
        // outside that function.
        LoadGuideLines(file, false);
    } catch (const FileException&) {
        // A default file that cannot be opened is ignored, as a missing one is.
    }
}
