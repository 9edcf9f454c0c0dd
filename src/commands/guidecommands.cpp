/*
 * Ties the guide-line menu commands to the edit view that the provider returns at the moment a
 * command runs. Bind registers the handlers at construction; the guide handlers read or change the
 * view's two guide arrays and return quietly when there is no view. Both save commands end in
 * SaveGuidesTo, which opens, writes and commits a file and reports a failure at the stage where it
 * happens. The arrays live in the view, so nothing about the guides is kept here between commands.
 */
#include "commands/guidecommands.h"

#include "commands/guidecommandsother.h"
#include "document/documentframe.h"
#include "document/guidelinefile.h"
#include "editview/activeedit.h"
#include "editview/kanvelview.h"
#include "framework/commandids.h"
#include "framework/filedialog.h"
#include "platform/bytefile.h"
#include "platform/fileerrors.h"
#include "platform/filepaths.h"
#include "platform/host.h"
#include "platform/safesavefile.h"

#include <QFile>

namespace {

QString RunFileDialog(QWidget* parent, bool open)
{
    KvFileDialog dialog(parent, QString(), QString(), kGuideFileFilter);
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("guide"));
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    return dialog.Choose();
}

// Writes the view's guides to path through a file written beside it: a failed
// save leaves the old file as it was.
void SaveGuidesTo(CKanvelView& view, const QString& path)
{
    // Declared outside the try block so that the object is built under the catch yet lives on
    // until after Commit.
    std::unique_ptr<SafeSaveFile> file;
    try {
        file = std::make_unique<SafeSaveFile>(path);
    } catch (const FileException& e) {
        ReportFileOpenError(e);
        return;
    }
    if (!view.SaveGuideLines(*file))
        return;   // reported; the temporary file goes with the object
    try {
        file->Commit();
    } catch (const FileException& e) {
        ReportFileWriteError(e);
    }
}

} // namespace

// The lambda keeps a reference to doc, so the document must outlive this object.
KvGuideCommands::KvGuideCommands(CKanvelDoc& doc)
    : KvGuideCommands([&doc] { return ActiveEditView(doc); }, DesktopFileDialogs())
{
}

KvGuideCommands::KvGuideCommands(ViewProvider provider, Dialogs dialogs)
    : m_provider(std::move(provider)), m_dialogs(std::move(dialogs))
{
    Bind();
}

KvGuideCommands::Dialogs KvGuideCommands::DesktopFileDialogs()
{
    return {[](QWidget* parent) { return RunFileDialog(parent, true); },
            [](QWidget* parent) { return RunFileDialog(parent, false); }};
}

void KvGuideCommands::Bind()
{
    using namespace kvcmd;
    const auto hasGuides = [this](KvCmdUI& ui) { ui.Enable(HasGuides()); };
    On(kGuideDeleteAll, [this] { OnDeleteAll(); }, hasGuides);
    On(kGuideLoadFile, [this] { OnLoadFile(); });
    On(kGuideSaveFile, [this] { OnSaveFile(); }, hasGuides);
    // No hasGuides condition here: running this without guides is how the stored default is
    // cleared.
    On(kGuideSaveDefault, [this] { OnSaveDefault(); });
    On(kDebugIndexToCode, [] {});
}

bool KvGuideCommands::HasGuides() const
{
    const CKanvelView* view = m_provider();
    return view && (!view->m_arrVertGuides.empty() || !view->m_arrHorzGuides.empty());
}

void KvGuideCommands::OnDeleteAll()
{
    if (CurrentHost().MessageBox(kGuideDeleteAllQuestion, KvHost::Buttons::YesNo, KvHost::Icon::Question)
        != KvHost::IdYes)
        return;
    // The view is fetched after the question, so the guides removed are those of the view the
    // provider gives once the user has answered.
    CKanvelView* view = m_provider();
    if (!view)
        return;
    view->m_arrVertGuides.clear();
    view->m_arrHorzGuides.clear();
    // Both arrays are empty at this point, so no index from 0 up could name a guide; -1 is passed
    // for both.
    view->SetTargetGuides(-1, -1);
    view->viewport()->update();
}

void KvGuideCommands::OnLoadFile()
{
    CKanvelView* view = m_provider();
    if (!view)
        return;
    const QString path = m_dialogs.chooseOpenPath(view);
    if (path.isEmpty())
        return;
    DiskFile file;
    try {
        file.Open(path, DiskFile::OpenMode::read);
    } catch (const FileException& e) {
        ReportFileOpenError(e);
        return;
    }
    if (view->LoadGuideLines(file, true))
        view->viewport()->update();
}

void KvGuideCommands::OnSaveFile()
{
    CKanvelView* view = m_provider();
    if (!view)
        return;
    const QString path = m_dialogs.chooseSavePath(view);
    if (!path.isEmpty())
        SaveGuidesTo(*view, path);
}

void KvGuideCommands::OnSaveDefault()
{
    if (CurrentHost().MessageBox(kGuideSaveDefaultQuestion, KvHost::Buttons::OkCancel, KvHost::Icon::Question)
        != KvHost::IdOk)
        return;
    CKanvelView* view = m_provider();
    if (!view)
        return;
    const QString path = DefaultGuideLineFilePath();
    if (path.isEmpty())
        return;
    // Without guides the default is cleared by deleting its file, not by writing an empty one.
    if (view->m_arrVertGuides.empty() && view->m_arrHorzGuides.empty()) {
        QFile::remove(path);   // a missing file is no error
        return;
    }
    // The folder has to exist first, because the save writes its file beside path.
    CreateFolderOfPath(path);
    SaveGuidesTo(*view, path);
}
