/*
 * Holds the choices of the gaiji link dialog: one link for all fonts or, with link kind 1, one for
 * each typeface row. A link is a file path or the word kNone, which becomes an empty string in the
 * results. A name from the user passes AskForFile, which completes and checks it before it is
 * stored. A row given a file that does not exist yet is remembered in m_nPendingRow. Ok settles
 * missing files by messages and fills the results; when it returns false they stay as they were,
 * though links may have changed.
 */
#include "shell/linkgaijistate.h"

#include "document/eudclinkfile.h"
#include "document/templatefonts.h"
#include "platform/eudclinks.h"
#include "platform/filepaths.h"
#include "platform/host.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFileInfo>

const QString KvLinkGaijiState::kNone = QStringLiteral("なし");

namespace {

const QString kFilterChoose = QStringLiteral("外字ファイル (*.tte);;すべてのファイル (*)");
const QString kTitleChoose = QStringLiteral("外字ファイル名の変更");
const QString kFilterOther = QStringLiteral("外字ﾌｫﾝﾄ (*.tte);;すべてのﾌｧｲﾙ (*)");
const QString kTitleOther = QStringLiteral("外字ﾌｧｲﾙ名の変更");
const QString kMsgNoDefault = QStringLiteral("Windows標準の外字ファイルが存在しないため、このファイル名は設定できません。");
const QString kMsgInvalid = QStringLiteral("無効なファイルです。");
const QString kMsgPendingDropped = QStringLiteral("すでに指定されている フォント：%1\nリンクファイル：%2はリンクが解除されます。");
const QString kMsgBackToDefault = QStringLiteral("[すべてのフォントにリンクする]の設定をWindows標準の外字ファイルに戻します。\nよろしいですか？");
const QString kMsgAllMissingToDefault = QStringLiteral(
    "ファイル：%1\nは存在しないため、[すべてのフォントにリンクする]の設定をWindows標準の外字ファイルに戻します。");
const QString kMsgAllMissingUnset = QStringLiteral("ファイル：%1\nは存在しないため、[すべてのフォントにリンクする]の設定を解除します。");
const QString kMsgCreateNew = QStringLiteral("ファイル：%1\nは存在しません。\n新規ファイルとして作成しますか？");
const QString kMsgRelinkOther = QStringLiteral("ファイル：%1\nは存在しません。\n別のファイルをリンクし直してください。");
const QString kMsgDefaultMissing = QStringLiteral("EUDC.TTEは存在しません。別の新規ファイルで作成しますか？");
const QString kMsgOtherName = QStringLiteral("他のファイル名を設定してください。");

int Tell(const QString& text, KvHost::Buttons buttons = KvHost::Buttons::Ok,
         KvHost::Icon icon = KvHost::Icon::Warning)
{
    return CurrentHost().MessageBox(text, buttons, icon);
}


// Makes the path absolute and resolves dots by text alone, so the file need not exist:
// /data/a/../b.tte becomes /data/b.tte.
QString Cleaned(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The folder the user's fonts belong in: a gaiji file by its name would hide them
// from every program.
bool IsFontsFolder(const QString& path)
{
    const QString fonts = EudcFontsFolder();
    return !fonts.isEmpty() && IsSameFilePath(path, fonts);
}

// The extension every gaiji file name gets when it is typed without one.
const QString kGaijiExtension = QStringLiteral("tte");

} // namespace

// Where several links name the same face, the first one counts. m_initialLinks runs parallel to
// m_rows but keeps the stored text, empty for no link, so that Ok can tell a stored link from one
// chosen in the dialog.
KvLinkGaijiState::KvLinkGaijiState(const QStringList& japaneseFaces, const std::vector<KvEudcLink>& links,
                                   QString defaultPath, int linkKind)
    : m_strDefaultPath(std::move(defaultPath))
{
    for (const KvEudcLink& link : links) {
        if (link.m_strTypeface == kSystemDefaultEudcFace) {
            m_strAllFonts = link.m_strFilePath;
            break;
        }
    }
    for (const QString& face : japaneseFaces) {
        QString file;
        for (const KvEudcLink& link : links) {
            if (link.m_strTypeface == face) {
                file = link.m_strFilePath;
                break;
            }
        }
        m_rows.push_back(Row{face, file.isEmpty() ? kNone : file});
        m_initialLinks.push_back(file);
    }
    m_strInitialAllFonts = m_strAllFonts;
    if (m_strAllFonts.isEmpty())
        m_strAllFonts = kNone;
    m_nLinkKind = linkKind == 1 ? 1 : 0;
}

void KvLinkGaijiState::SetLinkKind(int kind)
{
    m_nLinkKind = kind == 1 ? 1 : 0;
}

void KvLinkGaijiState::SelectRow(int row)
{
    m_nSelected = row >= 0 && row < int(m_rows.size()) ? row : -1;
}

const QString& KvLinkGaijiState::CurrentLink() const
{
    if (m_nLinkKind == 0)
        return m_strAllFonts;
    return m_nSelected >= 0 ? m_rows[size_t(m_nSelected)].link : kNone;
}

bool KvLinkGaijiState::OkEnabled() const
{
    if (m_nLinkKind == 1 && m_nSelected < 0)
        return m_bModified;
    // Removing a link leaves kNone but sets m_bModified, so the removal can still be confirmed
    // with OK.
    return CurrentLink() != kNone || m_bModified;
}

bool KvLinkGaijiState::UnlinkEnabled() const
{
    if (m_nLinkKind == 1 && m_nSelected < 0)
        return false;
    return CurrentLink() != kNone;
}

bool KvLinkGaijiState::ChooseEnabled() const
{
    return m_nLinkKind == 0 || m_nSelected >= 0;
}

QString KvLinkGaijiState::FocusedFile() const
{
    if (m_nLinkKind == 1 && m_nSelected < 0)
        return {};
    return CurrentLink();
}

bool KvLinkGaijiState::IsDefault(const QString& path) const
{
    return !m_strDefaultPath.isEmpty() && IsSameFilePath(path, m_strDefaultPath);
}

QStringList KvLinkGaijiState::SystemFolders()
{
    QStringList folders{QStringLiteral("/usr"), QStringLiteral("/etc")};
    QString program = TemplateProgramFolder();
    while (program.size() > 1 && program.endsWith(u'/'))
        program.chop(1);
    if (!program.isEmpty() && !folders.contains(program))
        folders << program;
    return folders;
}

QString KvLinkGaijiState::RefusalOf(const QString& path) const
{
    const QString cleaned = Cleaned(path);
    for (const QString& folder : SystemFolders()) {
        // With the slash added, /usr covers /usr/a.tte but not /usrdata/a.tte.
        if (cleaned.startsWith(folder + u'/'))
            return QStringLiteral("「 ") + folder + QStringLiteral(" 」以下に外字ファイルを作成することはできません。");
    }
    if (IsDefault(path) && !QFileInfo::exists(m_strDefaultPath))
        return kMsgNoDefault;
    if (IsFontsFolder(cleaned))
        return kMsgOtherName;
    // A missing file passes, as it can be made new; one that exists must begin like a TrueType
    // file.
    KvFileType type = KvFileType::missing;
    if (!FileBeginsAsTrueType(cleaned, &type) && type != KvFileType::missing)
        return kMsgInvalid;
    return {};
}

QString KvLinkGaijiState::NewFileProposal() const
{
    const QString name =
        m_strDefaultPath.isEmpty() ? QStringLiteral("EUDC.TTE") : QFileInfo(m_strDefaultPath).fileName();
    QString folder = EudcFontsFolder();
    // A font folder that does not exist yet is still proposed. The home folder steps in when the
    // folder has no name or something else stands in its place.
    const KvFileType there = folder.isEmpty() ? KvFileType::other : FileTypeAt(folder);
    if (there != KvFileType::folder && there != KvFileType::missing)
        folder = QDir::homePath();
    return folder + u'/' + name;
}

QString KvLinkGaijiState::ProposedFile() const
{
    const QString& current = CurrentLink();
    const bool none = current == kNone || current.isEmpty();
    // Apart from the default file, a link whose file is gone is proposed again as long as its
    // folder exists. With /data/g missing, /data/g/a.tte gives way to the new file proposal.
    if (none || (IsDefault(current) && FileTypeAt(m_strDefaultPath) == KvFileType::missing)
        || FileTypeAt(QFileInfo(current).absolutePath()) != KvFileType::folder)
        return NewFileProposal();
    return current;
}

QString KvLinkGaijiState::WithGaijiExtension(const QString& chosen)
{
    QString path = Cleaned(chosen);
    if (FileTypeAt(path) == KvFileType::folder)
        return path;
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot does not count as the start of an extension: a and a. become a.tte, .a becomes
    // .a.tte, and a.ttf stays.
    if (dot <= 0)
        path += u'.' + kGaijiExtension;
    else if (dot == name.size() - 1)
        path += kGaijiExtension;
    return path;
}

std::optional<QString> KvLinkGaijiState::AskForFile(const ChooseFile& choose, const QString& filter,
                                                    const QString& title, const QString& proposed,
                                                    bool otherName) const
{
    const std::optional<QString> chosen = choose(filter, title, proposed);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    // The font folder's own name is refused as it was given, not taken with ".tte".
    const QString path = IsFontsFolder(Cleaned(*chosen)) ? Cleaned(*chosen) : WithGaijiExtension(*chosen);
    QString refusal = RefusalOf(path);
    // Ok asks for another name because the default file is missing, so the default name is refused
    // here even if that file has appeared in the meantime and passed RefusalOf.
    if (otherName && (refusal == kMsgNoDefault || (refusal.isEmpty() && IsDefault(path))))
        refusal = kMsgOtherName;
    if (!refusal.isEmpty()) {
        Tell(refusal);
        return std::nullopt;
    }
    return path;
}

// Unlinks the pending row unless it is keepRow; the user is told, not asked. Passing -1 spares no
// row, as pending rows count from 0.
void KvLinkGaijiState::DropPendingOnOtherRow(int keepRow)
{
    if (m_nPendingRow < 0 || m_nPendingRow == keepRow)
        return;
    Row& pending = m_rows[size_t(m_nPendingRow)];
    Tell(kMsgPendingDropped.arg(pending.face, pending.link), KvHost::Buttons::Ok, KvHost::Icon::Information);
    pending.link = kNone;
    m_nPendingRow = -1;
}

bool KvLinkGaijiState::ChooseLinkFile(const ChooseFile& choose)
{
    if (m_nLinkKind == 1 && m_nSelected < 0)
        return false;
    const std::optional<QString> chosen = AskForFile(choose, kFilterChoose, kTitleChoose, ProposedFile(), false);
    if (!chosen)
        return false;
    const QString& path = *chosen;
    if (m_nLinkKind == 1) {
        // The old pending row has to be dropped before the new one is recorded. With row 2
        // pending, a missing file for row 5 sets row 2 to kNone and leaves 5 pending.
        if (FileTypeAt(path) == KvFileType::missing) {
            DropPendingOnOtherRow(m_nSelected);
            m_nPendingRow = m_nSelected;
        }
        m_rows[size_t(m_nSelected)].link = path;
    } else {
        m_strAllFonts = path;
    }
    m_bModified = true;
    return true;
}

// A typeface row goes back to no link. The all-fonts link becomes kNone when the default file does
// not exist; otherwise it returns to the default file, after a question.
void KvLinkGaijiState::Unlink()
{
    if (m_nLinkKind == 1) {
        if (m_nSelected < 0)
            return;
        m_rows[size_t(m_nSelected)].link = kNone;
        if (m_nPendingRow == m_nSelected)
            m_nPendingRow = -1;
    } else if (!QFileInfo::exists(m_strDefaultPath)) {
        m_strAllFonts = kNone;
    } else if (Tell(kMsgBackToDefault, KvHost::Buttons::YesNo, KvHost::Icon::Question) == KvHost::IdYes) {
        m_strAllFonts = m_strDefaultPath;
    }
    m_bModified = true;
}

// True tells the caller to close with OK. An unlinked row asks for a file and returns false even
// after one was chosen, so the dialog stays open.
bool KvLinkGaijiState::DoubleClickRow(int row, const ChooseFile& choose)
{
    SelectRow(row);
    if (m_nSelected < 0)
        return false;
    if (m_rows[size_t(m_nSelected)].link != kNone)
        return true;
    ChooseLinkFile(choose);
    return false;
}

bool KvLinkGaijiState::Ok(const ChooseFile& choose)
{
    QString chosenFace;
    QString chosenPath;
    if (m_nLinkKind == 1) {
        if (m_nSelected < 0)
            return false;
        chosenFace = m_rows[size_t(m_nSelected)].face;
        chosenPath = m_rows[size_t(m_nSelected)].link;
        DropPendingOnOtherRow(m_nSelected);
        // The all-fonts link is part of the results in this mode too. A missing file gives way to
        // the default file or, without one, to no link; a missing default file is left as it is.
        if (m_strAllFonts != kNone && !QFileInfo::exists(m_strAllFonts) && !IsDefault(m_strAllFonts)) {
            if (QFileInfo::exists(m_strDefaultPath)) {
                Tell(kMsgAllMissingToDefault.arg(m_strAllFonts), KvHost::Buttons::Ok, KvHost::Icon::Information);
                m_strAllFonts = m_strDefaultPath;
            } else {
                Tell(kMsgAllMissingUnset.arg(m_strAllFonts), KvHost::Buttons::Ok, KvHost::Icon::Information);
                m_strAllFonts = kNone;
            }
        }
        // A missing file just chosen in the dialog is taken as a new one without a question. A
        // stored link to a missing file is put to the user first.
        const bool unchanged = m_initialLinks[size_t(m_nSelected)] == chosenPath;
        if (chosenPath != kNone && !QFileInfo::exists(chosenPath) && unchanged) {
            if (chosenPath.endsWith(QLatin1String(".plx"), Qt::CaseInsensitive)) {
                Tell(kMsgRelinkOther.arg(chosenPath));
                return false;
            }
            if (Tell(kMsgCreateNew.arg(chosenPath), KvHost::Buttons::YesNo, KvHost::Icon::Question) != KvHost::IdYes)
                return false;
        }
    } else {
        // No typeface row is being confirmed in this mode, so whichever row is pending loses its
        // link.
        DropPendingOnOtherRow(-1);
        if (IsDefault(m_strAllFonts) && !QFileInfo::exists(m_strDefaultPath)) {
            if (Tell(kMsgDefaultMissing, KvHost::Buttons::YesNo, KvHost::Icon::Question) != KvHost::IdYes)
                return false;
            const std::optional<QString> chosen = AskForFile(choose, kFilterOther, kTitleOther, NewFileProposal(), true);
            if (!chosen)
                return false;
            m_strAllFonts = *chosen;
        } else if (m_strAllFonts != kNone && !IsDefault(m_strAllFonts) && !QFileInfo::exists(m_strAllFonts)
                   && m_strAllFonts == m_strInitialAllFonts) {
            if (Tell(kMsgCreateNew.arg(m_strAllFonts), KvHost::Buttons::YesNo, KvHost::Icon::Question) != KvHost::IdYes)
                return false;
        }
    }
    // Reached once all questions are settled, so a refused Ok leaves earlier results in place. For
    // link kind 0 the chosen face and path stay empty.
    m_strResultAllFonts = m_strAllFonts == kNone ? QString() : m_strAllFonts;
    m_strChosenFace = chosenFace;
    m_strChosenPath = chosenPath == kNone ? QString() : chosenPath;
    // Every row is reported, changed or not, with an empty path for no link, so the caller gets
    // the full set.
    m_result.clear();
    for (const Row& row : m_rows)
        m_result.push_back(KvEudcLink{row.face, row.link == kNone ? QString() : row.link});
    return true;
}
