// The diagnostic dumps of the cmap: which glyph each Unicode code maps to, as CSV.

#include "document/kanveldoc.h"

#include "platform/apppaths.h"
#include "platform/exceptions.h"
#include "platform/host.h"
#include "platform/safesavefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <sys/stat.h>

QString CKanvelDoc::UnicodeCidDumpPath(bool withGaiji)
{
    QString folder;
    if (!GetSpecialFolderPath(kCsidlPersonal, folder))
        return {};
    return folder + (withGaiji ? QStringLiteral("/KanvelにおけるUnicodeとCIDの対応（外字付き）.csv")
                               : QStringLiteral("/KanvelにおけるUnicodeとCIDの対応.csv"));
}

bool CKanvelDoc::WriteUnicodeCidDump(bool withGaiji)
{
    const QString path = UnicodeCidDumpPath(withGaiji);
    try {
        if (path.isEmpty())
            throw FileException(FileException::badPath, path);
        QDir().mkpath(QFileInfo(path).path());
        QByteArray text;
        char line[32];
        for (uint32_t code = 1; code <= 0xFFFE; ++code) {
            const uint16_t glyph = FindGlyphIndex(code, 0, kCodeTypeUnicode, false);
            if (glyph != kNoGlyph)
                text.append(line, std::snprintf(line, sizeof line, "0x%04x,%d,\r\n", code, int(glyph)));
        }
        // A link under the dump's name would send the write elsewhere: refused, before
        // the save resolves the name and once more after (a link planted later is
        // replaced by the rename, not followed). The file is written beside the name
        // and renamed over it.
        const auto refuseLink = [&path] {
            struct stat st {};
            if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
                throw FileException(FileException::accessDenied, path);
        };
        refuseLink();
        SafeSaveFile out(path);
        refuseLink();
        out.Write(text.constData(), size_t(text.size()));
        out.Commit();
    } catch (const FileException&) {
        CurrentHost().MessageBox(QStringLiteral("File Open Error"));
        return false;
    }
    return true;
}
