// The document's temporary installation: a copy of its saved file in the user's
// font folder, installed for other programs and for this program's text output.

#include "document/kanveldoc.h"
#include "document/toolwindows.h"
#include "platform/bytefile.h"
#include "platform/checkedarray.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/installedfonts.h"
#include "platform/temporaryfonts.h"
#include "platform/tracelog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <unordered_set>

#include <unistd.h>

bool CKanvelDoc::MakeTemporaryFontPath(QString& path)
{
    const int fd = CreateTemporaryFontFile(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool CKanvelDoc::InstallTemporaryFont()
{
    if (!m_strTempFontPath.isEmpty())
        RemoveTemporaryFont(false);

    QFile source(m_strPathName);
    if (!OpenRegularFileForReading(source))
        throw FileException(!source.exists() ? FileException::fileNotFound : FileException::accessDenied,
                            m_strPathName);
    // The font configuration is started before the copy lands in the user's font
    // folder: started later it would find the copy there as an ordinary installed
    // font, which removing the temporary font cannot take back.
    FcInit();
    QString path;
    const int fd = CreateTemporaryFontFile(path);
    if (fd < 0)
        throw FileException::FromErrno(errno, TemporaryFontFolder());

    // Written through the descriptor that created the file: nothing can swap the
    // file between its creation and the copy.
    QFile target;
    bool copied = target.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    if (copied) {
        const qint64 kChunk = 1 << 20;
        while (copied && !source.atEnd()) {
            const QByteArray chunk = source.read(kChunk);
            copied = !chunk.isEmpty() && target.write(chunk) == chunk.size();
        }
        copied = copied && target.flush();
        target.close();   // a close that fails leaves the file's error set
        copied = copied && target.error() == QFileDevice::NoError;
    } else {
        ::close(fd);
    }
    if (!copied) {
        QFile::remove(path);
        throw FileException(FileException::genericException, path);
    }

    if (!AddTemporaryFontResource(path)) {
        QFile::remove(path);
        return false;
    }
    m_strTempFontPath = path;
    m_bTempInstalled = 1;
    KV_TRACE_LOG(QStringLiteral("一時インストール：%1").arg(path));
    RefreshFontCache(QFileInfo(path).absolutePath());
    return true;
}

void CKanvelDoc::RemoveTemporaryFont(bool announce)
{
    if (m_strTempFontPath.isEmpty() && m_arrTempFiles.isEmpty())
        return;
    QString folder;
    try {
        if (!m_strTempFontPath.isEmpty()) {
            RemoveFontResourceGuarded(m_strTempFontPath);
            folder = QFileInfo(m_strTempFontPath).absolutePath();
        }
        // Earlier copies, last first; a copy that still cannot be deleted stays listed.
        for (qsizetype i = m_arrTempFiles.size() - 1; i >= 0; --i) {
            const QString& pending = m_arrTempFiles[i];
            if (!QFileInfo::exists(pending) || QFile::remove(pending))
                m_arrTempFiles.removeAt(i);
        }
        if (!m_strTempFontPath.isEmpty()) {
            if (QFileInfo::exists(m_strTempFontPath) && !QFile::remove(m_strTempFontPath))
                m_arrTempFiles.append(m_strTempFontPath);
            KV_TRACE_LOG(QStringLiteral("一時インストール解除：%1").arg(m_strTempFontPath));
        }
        m_strTempFontPath.clear();
        m_bTempInstalled = 0;
        // This process's lookups by family no longer find a deleted copy.
        ForgetDeletedTemporaryFonts();
        // The cache follows the folder as it is now, without the deleted copies.
        if (announce && !folder.isEmpty())
            RefreshFontCache(folder);
    } catch (...) {
        m_strTempFontPath.clear();
        m_bTempInstalled = 0;
    }
}

bool CKanvelDoc::FindInstalledFaceName(QString& faceName) const
{
    const QStringList wanted = TypefaceNames();
    if (wanted.isEmpty())
        return false;
    std::vector<KvFontFamilyRecord> families;
    EnumFontFamilyNames(families, true, true, true);
    std::unordered_set<QString> seen;
    for (const KvFontFamilyRecord& family : families) {
        if (family.faceName.isEmpty() || family.faceName.startsWith(u'@') || !seen.insert(family.faceName).second)
            continue;
        bool matches = wanted.contains(family.faceName) || wanted.contains(family.fullName);
        for (qsizetype i = 0; !matches && i < family.otherNames.size(); ++i)
            matches = wanted.contains(family.otherNames[i]);
        if (matches) {
            faceName = family.faceName;
            return true;
        }
    }
    return false;
}

bool CKanvelDoc::CanToggleTemporaryInstall() const
{
    return !m_bInstalledFont && !CurrentDocumentFrame().IsEudcMode();
}

namespace {

// The file of the first installed font that goes by the face; empty when none does.
QString InstalledFileOfFace(const QString& face)
{
    for (const KvInstalledFontFile& f : ListInstalledFontFiles()) {
        if (f.familyNames.contains(face) || f.fullNames.contains(face))
            return f.filePath;
    }
    return {};
}

// What the user can do about an installed font with the document's face name. The
// desktop has no control panel to uninstall with: a font of the user's own is a file
// in their folders, one installed for the whole system only its administrator removes.
QString SameFaceInstalledMessage(const QString& face)
{
    const QString refusal =
        QStringLiteral("同じ書体名のフォント「%1」がパソコンにインストールされているため、本コマンドは実行できません。\n").arg(face);
    const QString rename = QStringLiteral("[設定]メニューの[フォント情報]で書体名を変えて保存してから再度実行してください。");
    const QString file = InstalledFileOfFace(face);
    if (file.isEmpty())
        return refusal + rename;
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    const QString canonical = QFileInfo(file).canonicalFilePath();
    if (!home.isEmpty() && home != QStringLiteral("/") && canonical.startsWith(home + u'/'))
        return refusal + QStringLiteral("インストールされているフォントファイル（%1）を削除するか、").arg(file) + rename;
    return refusal
           + QStringLiteral("インストールされているフォント（%1）はシステム全体のもので、管理者でなければアンインストールできません。\n")
                 .arg(file)
           + rename;
}

} // namespace

bool RefuseTemporaryInstall(CKanvelDoc& doc)
{
    // Only a saved font can be installed: the copy is made from the file.
    if (doc.IsModified() || doc.GetPathName().isEmpty()) {
        CurrentHost().MessageBox(
            QStringLiteral("修正されています。\nファイルを一旦保存してから再度実行してください。"),
            KvHost::Buttons::Ok, KvHost::Icon::Warning);
        // An unsaved new font is marked modified, so that Save is offered for it.
        if (doc.GetPathName().isEmpty() && !doc.IsModified())
            At(doc.m_arrViewData, 0).m_charData.m_bModified = 1;
        return true;
    }
    QString installedFace;
    if (doc.FindInstalledFaceName(installedFace)) {
        CurrentHost().MessageBox(SameFaceInstalledMessage(installedFace), KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return true;
    }
    return false;
}

bool CKanvelDoc::ToggleTemporaryInstall()
{
    if (!CanToggleTemporaryInstall())
        return false;
    if (m_bTempInstalled) {
        RemoveTemporaryFont(true);
        m_bTempInstalled = 0;
        FollowInstalledFace();
        return true;
    }
    if (RefuseTemporaryInstall(*this))
        return false;
    try {
        if (!InstallTemporaryFont())
            return false;
    } catch (const FileException& e) {
        ReportFileOpenError(e);
        return false;
    }
    m_bTempInstalled = 1;
    FollowInstalledFace();
    return true;
}

void CKanvelDoc::FollowInstalledFace()
{
    CurrentDocumentFrame().InvalidateCharTableWnd();
    if (m_pRelationshipWnd)
        m_pRelationshipWnd->Invalidate();
    if (m_pPreviewWnd)
        m_pPreviewWnd->Invalidate();
}
