#pragma once
// The one file dialog of the program: every dialog that asks for a file or a folder
// is a KvFileDialog (or made by its functions), so that none reads a file it lists.
//
// Qt's dialog tells each file's type and icon through its icon provider, and Qt's own
// provider guesses a type from the file's first bytes when the name does not settle
// it. It asks on the window's thread, for every file of the folder shown and for the
// name typed (the completer and the selection look it up), so a file whose read never
// returns (/proc/kmsg, a file on a stalled network mount, one whose holder keeps a
// lease on it) would stop the program for good before the program's own opener is
// ever asked. The provider here tells type and icon by the file's name and what stat
// says, and never opens the file.
//
// It is always Qt's own dialog, never the platform's: the program's controls go below
// its list, and a platform's dialog would list the files its own way.

#include <QFileDialog>
#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QString>

class KvFileIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    // A file: the icon of the type its name gives, or the plain file icon; a folder,
    // a drive, anything else: the style's icon of its kind.
    QIcon icon(const QFileInfo& info) const override;
    // A file: the type its name gives (a name that gives none: the unknown type);
    // folders, drives, links to nothing, pipes, sockets and devices by what stat says.
    QString type(const QFileInfo& info) const override;

private:
    QMimeType TypeByName(const QFileInfo& info) const;

    QMimeDatabase m_types;
};

class KvFileDialog : public QFileDialog {
public:
    // A dialog in a folder, or at a file (in its folder, with its name filled in);
    // empty: the folder last visited, else the current one. filter: the name filters
    // as Qt takes them ("text (*.a *.b);;text (*)"); caption empty: Qt's title for
    // the dialog's mode ("開く", "名前を付けて保存").
    explicit KvFileDialog(QWidget* parent = nullptr, const QString& caption = {}, const QString& folderOrFile = {},
                          const QString& filter = {});

    // Runs the dialog: the path chosen (the first, where several may be), or empty
    // when the user cancelled.
    QString Choose();

    // An existing file to open, or a file to save to: the path, empty when cancelled.
    // As Qt's functions of the same purpose, with the options added to the dialog's.
    static QString OpenFileName(QWidget* parent, const QString& caption, const QString& folderOrFile,
                                const QString& filter, Options options = {});
    static QString SaveFileName(QWidget* parent, const QString& caption, const QString& folderOrFile,
                                const QString& filter, Options options = {});

    // The provider every dialog lists its files with.
    static KvFileIconProvider& IconProvider();

protected:
    // Shows the folder, or the file's folder with the file's name in the name field.
    void GoTo(const QString& folderOrFile);

private:
    static QString Ask(QWidget* parent, const QString& caption, const QString& folderOrFile, const QString& filter,
                       Options options, AcceptMode acceptMode, FileMode fileMode);
};
