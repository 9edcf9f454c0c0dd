#include "document/eudclinkfile.h"

#include "document/fontkind.h"
#include "document/templatefonts.h"
#include "platform/eudclinks.h"
#include "platform/filepaths.h"
#include "platform/settingsstore.h"
#include "platform/textfiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What is at a path chosen as a gaiji file, with its first bytes when it could be read.
struct GaijiFileLook {
    KvFileType type = KvFileType::missing;
    bool opened = false;
    bool trueType = false;
};

GaijiFileLook LookAtGaijiFile(const QString& path)
{
    GaijiFileLook look;
    QFile file(path);
    look.opened = OpenRegularFileForReading(file, &look.type);
    if (look.opened) {
        const QByteArray head = file.read(4);
        look.trueType = head.size() == 4 && head == QByteArray("\x00\x01\x00\x00", 4);
    }
    return look;
}

} // namespace

bool FileBeginsAsTrueType(const QString& path, KvFileType* found)
{
    const GaijiFileLook look = LookAtGaijiFile(path);
    if (found)
        *found = look.type;
    return look.trueType;
}

bool CreateGaijiFileFromTemplate(const QString& path, uint16_t unitsPerEm)
{
    QString templatePath;
    if (!GetTemplateFontPath(kFontKindJapanese, false, false, templatePath, true, unitsPerEm))
        return false;
    QFile source(templatePath);
    if (!OpenRegularFileForReading(source))
        return false;
    const QByteArray bytes = source.readAll();
    if (bytes.isEmpty())
        return false;
    // Exclusive: a file that appeared meanwhile (or a link planted there) is left alone.
    const QByteArray target = QFile::encodeName(path);
    const int fd = OpenRegularFile(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    const bool written = WriteAllBytes(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(target.constData());
        return false;
    }
    // A fresh file of the user's, dated now (the template's own dates do not count).
    ::utimensat(AT_FDCWD, target.constData(), nullptr, 0);
    return true;
}

KvEudcLinkResult LinkEudcFile(const QString& face, const QString& path, KvFileType* found)
{
    KvEudcLink link{face, QString()};
    if (!path.isEmpty()) {
        if (path.size() < 4 || !path.startsWith(u'/'))
            return KvEudcLinkResult::MalformedPath;
        const GaijiFileLook look = LookAtGaijiFile(path);
        if (found)
            *found = look.type;
        if (look.opened) {
            if (!look.trueType)
                return KvEudcLinkResult::NotTrueType;
        } else if (look.type == KvFileType::missing) {
            if (IsSameFilePath(path, DefaultEudcFilePath()))
                return KvEudcLinkResult::NoDefaultFile;
            const int em = kvsettings::GaijiEmSizeFromIndex(ReadSettingOrDefault(kvsettings::kGaijiEMSquareIndex));
            if (!CreateGaijiFileFromTemplate(path, uint16_t(em)))
                return KvEudcLinkResult::CannotCreate;
        } else if (look.type != KvFileType::regularFile) {
            // A folder, pipe, socket, device or link to nothing: never a font file.
            return KvEudcLinkResult::NotTrueType;
        }
        // A regular file that exists but cannot be opened is linked unchecked.
        link.m_strFilePath = path;
    }
    const KvEudcWriteResult written = WriteEudcLinks({link});
    if (written.failed)
        return KvEudcLinkResult::WriteFailed;
    return KvEudcLinkResult::Linked;
}
