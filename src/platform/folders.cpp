#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const QString kRecycleBinFolder = QStringLiteral("$RECYCLE.BIN");
const QString kVolumeInfoFolder = QStringLiteral("System Volume Information");

fs::path ToFsPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

// The path with every existing part resolved (links, "..") and the rest cleaned, so
// two spellings of one folder compare equal; empty when it cannot be resolved.
fs::path CanonicalPath(const fs::path& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec)
        return fs::path();
    fs::path resolved = fs::weakly_canonical(absolute, ec);
    if (ec)
        return fs::path();
    // weakly_canonical keeps a trailing separator ("/a/b/"); drop it to compare.
    if (resolved.has_filename() || resolved == resolved.root_path())
        return resolved;
    return resolved.parent_path();
}

bool IsSameOrInside(const fs::path& inner, const fs::path& outer)
{
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

// Removes an entry of a destination tree when it is a link, so that what is written
// next lands in the tree and not where the link points.
void RemoveLinkAt(const fs::path& path)
{
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec)))
        fs::remove(path, ec);
}

// A link of the source tree becomes the same link in the destination; an existing
// file or link there is replaced, a folder is left alone.
void CopyLink(const fs::path& source, const fs::path& target)
{
    std::error_code ec;
    const fs::path linkTarget = fs::read_symlink(source, ec);
    if (ec)
        return;
    const fs::file_status existing = fs::symlink_status(target, ec);
    if (fs::is_directory(existing))
        return;
    if (fs::exists(existing)) {
        if (fs::is_symlink(existing) && fs::read_symlink(target, ec) == linkTarget && !ec)
            return;
        fs::remove(target, ec);
    }
    fs::create_symlink(linkTarget, target, ec);
}

void CopyFile(const fs::path& source, const fs::path& target, bool onlyWhenNewer)
{
    std::error_code ec;
    const fs::file_time_type sourceTime = fs::last_write_time(source, ec);
    if (ec)
        return;
    const fs::file_status existing = fs::symlink_status(target, ec);
    if (fs::is_symlink(existing)) {
        fs::remove(target, ec);   // never write through a link
    } else if (onlyWhenNewer && fs::is_regular_file(existing)) {
        const fs::file_time_type targetTime = fs::last_write_time(target, ec);
        if (!ec && targetTime > sourceTime)
            return;
    }
    if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec) || ec)
        return;
    // A copy keeps its source's time, so a later newer-only copy can tell which side changed.
    fs::last_write_time(target, sourceTime, ec);
}

bool CopyTree(const fs::path& source, const fs::path& destination, bool onlyWhenNewer)
{
    std::error_code ec;
    fs::create_directories(destination, ec);
    if (!fs::is_directory(destination, ec))
        return false;
    fs::directory_iterator it(source, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& from = it->path();
        if (from.filename().native().starts_with('.'))
            continue;
        std::error_code statusError;
        const fs::file_status status = it->symlink_status(statusError);
        if (statusError)
            continue;
        const fs::path to = destination / from.filename();
        if (fs::is_symlink(status)) {
            CopyLink(from, to);
        } else if (fs::is_directory(status)) {
            RemoveLinkAt(to);
            if (!CopyTree(from, to, onlyWhenNewer))
                return false;
        } else if (fs::is_regular_file(status)) {
            CopyFile(from, to, onlyWhenNewer);
        }
        // Sockets, pipes and devices hold nothing to copy.
    }
    return !ec;
}

bool DeleteTree(const fs::path& folder)
{
    // The entries are listed first and removed after, so the listing never runs over
    // a folder that is changing under it.
    std::vector<std::pair<fs::path, bool>> entries;   // path, is a real folder (not a link)
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code statusError;
        const fs::file_status status = it->symlink_status(statusError);
        entries.emplace_back(it->path(), !statusError && fs::is_directory(status) && !fs::is_symlink(status));
    }
    for (const auto& [path, isFolder] : entries) {
        if (isFolder) {
            DeleteTree(path);
        } else {
            std::error_code removeError;
            if (!fs::remove(path, removeError) || removeError)
                return false;
        }
    }
    std::error_code removeError;
    return fs::remove(folder, removeError) && !removeError;
}

QString WithTrailingSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

bool CopyFolderTree(const QString& source, const QString& destination, bool onlyWhenNewer)
{
    if (source.isEmpty() || destination.isEmpty())
        return false;
    const fs::path from = CanonicalPath(ToFsPath(source));
    const fs::path to = CanonicalPath(ToFsPath(destination));
    std::error_code ec;
    if (from.empty() || to.empty() || !fs::is_directory(from, ec))
        return false;
    if (IsSameOrInside(to, from))
        return false;
    return CopyTree(from, to, onlyWhenNewer);
}

bool DeleteFolderTree(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const fs::path path = ToFsPath(folder);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec)
        return false;
    if (fs::is_symlink(status))
        return fs::remove(path, ec) && !ec;
    if (!fs::is_directory(status))
        return false;
    const fs::path canonical = fs::canonical(path, ec);
    if (ec || canonical == canonical.root_path())
        return false;
    return DeleteTree(canonical);
}

void FindFilesInFolder(const QString& folder, const QString& pattern, bool recurse, QStringList& files)
{
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    const QString base = WithTrailingSlash(folder);
    // "*.*" matches names without an extension too, as it always has on the desktop.
    const QString filter = pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern;
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    // QDir::Files takes links to files (reading them is harmless) but no dangling link.
    for (const QFileInfo& file : dir.entryInfoList({filter}, QDir::Files | QDir::Hidden, order))
        files.append(base + file.fileName());
    if (!recurse)
        return;
    const QFileInfoList subfolders =
        dir.entryInfoList({QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, order);
    for (const QFileInfo& sub : subfolders) {
        const QString name = sub.fileName();
        if (name.compare(kRecycleBinFolder, Qt::CaseInsensitive) == 0
            || name.compare(kVolumeInfoFolder, Qt::CaseInsensitive) == 0)
            continue;
        FindFilesInFolder(base + name, pattern, true, files);
    }
}
