/*
 * Links end-user-defined character files to typefaces and opens them for editing.
 * RunFileCreateGaiji shows the dialog, has CarryOutGaijiLinks create the file if needed and write
 * the link table, then puts the frame in gaiji mode and opens the file. OpenEudc skips the dialog
 * and opens the file a typeface is already linked to. Both set the names and the mode on the frame
 * before the document is opened.
 */
#include "shell/gaijicreation.h"

#include "commands/guidecommandsother.h"
#include "document/eudclinkfile.h"
#include "framework/commandids.h"
#include "platform/eudclinks.h"
#include "platform/host.h"
#include "platform/instancelauncher.h"
#include "platform/settingsstore.h"
#include "platform/tracelog.h"
#include "platform/apppaths.h"
#include "shell/linkgaijidlg.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <utility>

namespace {

const QString kAllFontsTypeface = QStringLiteral("Windows標準");
const QString kDefaultFallbackFace = QStringLiteral("ＭＳ Ｐゴシック");
const QString kMsgCreateFailed = QStringLiteral("ファイル%1の作成に失敗しました。");
const QString kMsgEudcTteMissing = QStringLiteral("EUDC.TTEは存在しないためオープンできません。");

// Never empty: when no face is chosen, the fixed default stands in.
QString FallbackFace()
{
    const QString face = ChooseTypefaceForEudcLink();
    return face.isEmpty() ? kDefaultFallbackFace : face;
}

// Compares absolute paths, so a relative and a full spelling of the same place match. False when
// either path is empty.
bool IsDefaultFile(const QString& path)
{
    const QString def = DefaultEudcFilePath();
    return !def.isEmpty() && !path.isEmpty() && QFileInfo(path).absoluteFilePath() == QFileInfo(def).absoluteFilePath();
}

} // namespace

// Settles the file first and writes the links afterwards. If the file cannot be created it returns
// before the link table is touched, so no link points to a file that was not made.
KvGaijiOutcome CarryOutGaijiLinks(const KvLinkGaijiState& dialog, int emIndex, const QString& fallbackFace)
{
    KvGaijiOutcome out;
    QString file;
    if (dialog.LinkKind() == 1) {
        file = dialog.ChosenPath();
        out.typeface = dialog.ChosenFace();
        out.faceName = dialog.ChosenFace();
    } else {
        file = dialog.AllFontsPath();
        out.typeface = kAllFontsTypeface;
        out.faceName = fallbackFace;
    }
    if (!file.isEmpty()) {
        if (QFileInfo::exists(file)) {
            out.openPath = file;
        } else if (!IsDefaultFile(file)) {
            if (!CreateGaijiFileFromTemplate(file, uint16_t(kvsettings::GaijiEmSizeFromIndex(uint32_t(emIndex))))) {
                CurrentHost().MessageBox(kMsgCreateFailed.arg(file), KvHost::Buttons::Ok, KvHost::Icon::Error);
                out.createFailed = true;
                return out;
            }
            out.created = true;
            out.openPath = file;
        } else {
            // The default file is not created here. It is reported as missing, and the links are
            // still written below.
            out.defaultMissing = true;
        }
    }
    std::vector<KvEudcLink> table = dialog.ResultTable();
    QString allFonts = dialog.AllFontsPath();
    // A missing default file is entered with an empty path, so the entry for all fonts names no
    // absent file.
    if (IsDefaultFile(allFonts) && !QFileInfo::exists(allFonts))
        allFonts.clear();
    table.push_back(KvEudcLink{kSystemDefaultEudcFace, allFonts});
    // The links are rewritten while EUDC is switched off. The two calls belong together: a return
    // between them would leave it off.
    CurrentFontResources().EnableEudc(false);
    out.linksChanged = WriteEudcLinks(table).changed;
    CurrentFontResources().EnableEudc(true);
    return out;
}

void RunFileCreateGaiji(CMainFrame& frame)
{
    // One font per instance: another one makes the gaiji font.
    if (frame.HoldsActiveDocument()) {
        StartNewInstance(QStringLiteral("/Gaiji"));
        return;
    }
    // An instance started for the gaiji file alone shows nothing else: when no file
    // opens (the dialog cancelled, the file not made or not opened) it ends with the
    // command instead of leaving an empty window behind.
    const bool exitUnlessOpened = std::exchange(frame.m_bExitUnlessGaijiOpens, false);
    // Declared before the guard, which reads it by reference on every way out of the function; the
    // guard runs before this variable goes away.
    bool opened = false;
    const auto endEmptyInstance = qScopeGuard([&frame, exitUnlessOpened, &opened] {
        if (exitUnlessOpened && !opened)
            frame.PostCommand(kvcmd::kAppExit);
    });
    const int linkKind = int(ReadSettingOrDefault(kvsettings::kGaijiFontKind));
    const int emIndex = int(ReadSettingOrDefault(kvsettings::kGaijiEMSquareIndex));
    CSelectLinkGaijiFileDlg dlg(linkKind, emIndex, &frame);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const KvLinkGaijiState& state = dlg.State();
    // Stored as soon as the dialog is accepted, whether or not the file can be opened later.
    RegWriteDWORD(kvsettings::kGaijiFontKind.section, kvsettings::kGaijiFontKind.name, uint32_t(state.LinkKind()));
    frame.update();

    // A fallback face is looked up only for the link to all fonts; a single typeface supplies its
    // own name.
    const KvGaijiOutcome out = CarryOutGaijiLinks(state, dlg.EmIndex(), state.LinkKind() == 0 ? FallbackFace() : QString());
    if (out.createFailed)
        return;
    if (out.openPath.isEmpty()) {
        if (out.defaultMissing)
            CurrentHost().MessageBox(kMsgEudcTteMissing, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return;
    }
    frame.m_strGaijiTypeface = out.typeface;
    frame.m_strGaijiFaceName = out.faceName;
    frame.m_bGaijiFileCreated = out.created;
    frame.m_bGaijiMode = true;
    if (frame.App())
        opened = frame.App()->OpenDocumentFile(out.openPath) != nullptr;
    // Announced after the open attempt, and only when the table really changed.
    if (out.linksChanged)
        CurrentFontResources().BroadcastFontChange();
}

// Returns 2 for an empty face, 1 when no counted link with a path exists for it, and 0 once
// opening was attempted, whatever came of it.
int OpenEudc(CMainFrame& frame, const QString& face)
{
    if (face.isEmpty())
        return 2;
    // Only links of installed Japanese typefaces count, and the one for all fonts.
    const QStringList japanese = CSelectLinkGaijiFileDlg::JapaneseTypefaces();
    QString path;
    // The first counted link for the face decides, even if its path is empty.
    for (const KvEudcLink& link : CurrentFontResources().EudcLinks()) {
        const bool counted = link.m_strTypeface == kSystemDefaultEudcFace || japanese.contains(link.m_strTypeface);
        if (counted && link.m_strTypeface == face) {
            path = link.m_strFilePath;
            break;
        }
    }
    if (KvAppPaths::LoggingOn())
        WriteLogFormat("OpenEUDC() 書体名=%s リンクファイルパス=%s\n", qUtf8Printable(face), qUtf8Printable(path));
    if (path.isEmpty())
        return 1;
    if (face == kSystemDefaultEudcFace) {
        frame.m_strGaijiTypeface = kAllFontsTypeface;
        frame.m_strGaijiFaceName = FallbackFace();
    } else {
        frame.m_strGaijiTypeface = face;
        frame.m_strGaijiFaceName = face;
    }
    frame.m_bGaijiMode = true;
    if (frame.App())
        frame.App()->OpenDocumentFile(path);
    return 0;
}
