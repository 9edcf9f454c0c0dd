#include "framework/filedialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

QMimeType KvFileIconProvider::TypeByName(const QFileInfo& info) const
{
    // The name alone: the string form never looks at the file.
    return m_types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

QIcon KvFileIconProvider::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return info.isSymLink() ? QApplication::style()->standardIcon(QStyle::SP_DirLinkIcon) : icon(Folder);
    if (info.isFile()) {
        const QMimeType type = TypeByName(info);
        for (const QString& name : {type.iconName(), type.genericIconName()}) {
            const QIcon themed = name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
            if (!themed.isNull())
                return themed;
        }
        if (info.isSymLink())
            return QApplication::style()->standardIcon(QStyle::SP_FileLinkIcon);
    }
    return icon(File);
}

QString KvFileIconProvider::type(const QFileInfo& info) const
{
    // Qt names what is no regular file by stat alone; only a file's type is guessed
    // from its contents there, so that is told here by its name instead.
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QMimeType type = TypeByName(info);
    return type.comment().isEmpty() ? type.name() : type.comment();
}

KvFileDialog::KvFileDialog(QWidget* parent, const QString& caption, const QString& folderOrFile,
                           const QString& filter)
    : QFileDialog(parent, caption)
{
    // Qt's widgets first (only they take a provider), then the provider, and only
    // then a folder or a file: until the provider is set, the dialog has looked up
    // nothing but the folders of the path it starts in.
    setOption(DontUseNativeDialog, true);
    setIconProvider(&IconProvider());
    if (!filter.isEmpty())
        setNameFilter(filter);
    GoTo(folderOrFile);
}

KvFileIconProvider& KvFileDialog::IconProvider()
{
    // Never destroyed: the icons it keeps must not outlive the application object.
    static KvFileIconProvider* const provider = new KvFileIconProvider;
    return *provider;
}

void KvFileDialog::GoTo(const QString& folderOrFile)
{
    if (folderOrFile.isEmpty())
        return;
    const QFileInfo place(folderOrFile);
    if (place.isDir()) {
        setDirectory(place.absoluteFilePath());
        return;
    }
    if (place.dir().exists())
        setDirectory(place.absolutePath());
    selectFile(place.fileName());
}

QString KvFileDialog::Choose()
{
    if (exec() != QDialog::Accepted)
        return {};
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

QString KvFileDialog::Ask(QWidget* parent, const QString& caption, const QString& folderOrFile,
                          const QString& filter, Options options, AcceptMode acceptMode, FileMode fileMode)
{
    KvFileDialog dialog(parent, caption, QString(), filter);
    dialog.setAcceptMode(acceptMode);
    dialog.setFileMode(fileMode);
    dialog.setOptions(dialog.options() | options);
    dialog.GoTo(folderOrFile);
    return dialog.Choose();
}

QString KvFileDialog::OpenFileName(QWidget* parent, const QString& caption, const QString& folderOrFile,
                                   const QString& filter, Options options)
{
    return Ask(parent, caption, folderOrFile, filter, options, AcceptOpen, ExistingFile);
}

QString KvFileDialog::SaveFileName(QWidget* parent, const QString& caption, const QString& folderOrFile,
                                   const QString& filter, Options options)
{
    return Ask(parent, caption, folderOrFile, filter, options, AcceptSave, AnyFile);
}
