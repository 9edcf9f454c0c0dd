// File > Save and File > Save As of the font document: when they may run, and what
// follows a save (the temporary installation made again from the saved file).

#include "document/documentframe.h"
#include "document/kanveldoc.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/filepaths.h"

bool CKanvelDoc::IsSavable() const
{
    return m_bIsFont != 0 && m_bLoadFailed == 0;
}

bool CKanvelDoc::IsFileSaveRefused() const
{
    if (!IsSavable())
        return true;
    // Every supported desktop is as strict as the newer Windows: an installed font's
    // file is not rewritten behind the programs that use it unless asked for.
    if (m_bInstalledFont && m_prefs.EnableInstalledSave == 0)
        return true;
    return m_bProtectedLocation != 0 || (!m_strPathName.isEmpty() && IsInProtectedFolder(m_strPathName));
}

bool CKanvelDoc::OnFileSave()
{
    if (IsFileSaveRefused())
        return false;
    if (!DoFileSave())
        return false;
    // The installed copy is of the old file: other programs would go on showing the
    // font as it was before the save.
    if (m_bTempInstalled) {
        RemoveTemporaryFont(false);
        try {
            InstallTemporaryFont();
        } catch (const FileException& e) {
            ReportFileReadError(e);
        }
        FollowInstalledFace();
    }
    return true;
}

bool CKanvelDoc::OnFileSaveAs()
{
    if (CurrentDocumentFrame().IsEudcMode() || !IsSavable())
        return false;
    const QString before = m_strPathName;
    if (!DoSave(QString(), true) || !m_bSaveAsSucceeded)
        return false;
    if (!IsSameFilePath(before, m_strPathName)) {
        // The font now stands for a file of the user's own choosing.
        m_bInstalledFont = 0;
        m_strInstalledFaceName.clear();
        m_bProtectedLocation = 0;
    }
    return true;
}
