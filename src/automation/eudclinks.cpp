/*
 * Keeps the gaiji file linked to each typeface in the settings store and mirrors those links into
 * one fontconfig file. LinkEudcFile checks the font file, or makes it from a template, then stores
 * or deletes the link and has the fontconfig file rebuilt. The rebuild reads the links back from
 * the store, so the store has to be changed first. The lookups read the store as well and do not
 * consult the fontconfig file.
 */
#include "automation/eudclinks.h"

#include "document/templatefonts.h"
#include "platform/settingsstore.h"
#include "platform/temporaryfonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <fontconfig/fontconfig.h>

namespace {

const QString kEudcSection = QStringLiteral("EUDC/932");

// The family names a font file gives (its first face).
QString FamilyOfFontFile(const QString& file)
{
    int count = 0;
    // The temporary array from encodeName lives until the call returns, which is as long as its
    // data is used.
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(QFile::encodeName(file).constData()), 0,
                                         nullptr, &count);
    if (!pattern)
        return {};
    FcChar8* family = nullptr;
    QString name;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch && family)
        name = QString::fromUtf8(reinterpret_cast<const char*>(family));
    // The family string belongs to the pattern, so it has to be copied into name before the
    // pattern is destroyed.
    FcPatternDestroy(pattern);
    return name;
}

QString XmlText(QString text)
{
    // The ampersand has to go first: done later, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

// Writes the fontconfig file from the stored links (aside, then in place).
bool WriteEudcFontconfig()
{
    QString body;
    QStringList folders;
    for (const auto& [face, file] : ReadEudcLinks()) {
        const QString family = FamilyOfFontFile(file);
        // A file that gives no family gets no rule and adds no folder, but its link stays in the
        // store for the next rewrite.
        if (family.isEmpty())
            continue;
        const QString folder = QFileInfo(file).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
        // Both texts go into one arg call, which fills them in a single pass, so a face name that
        // contains "%2" is not taken for a placeholder.
        body += QStringLiteral("  <match target=\"pattern\">\n    <test name=\"family\"><string>%1</string></test>\n"
                               "    <edit name=\"family\" mode=\"append\" binding=\"weak\"><string>%2</string></edit>\n  </match>\n")
                    .arg(XmlText(face), XmlText(family));
    }
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                  "<!-- Gaiji links made by Kanvel; rewritten whenever a link changes. -->\n<fontconfig>\n");
    for (const QString& folder : folders)
        text += QStringLiteral("  <dir>%1</dir>\n").arg(XmlText(folder));
    text += body + QStringLiteral("</fontconfig>\n");
    const QString path = EudcFontconfigPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile leaves the previous configuration in place until commit succeeds.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text.toUtf8());
    return out.commit();
}

} // namespace

QString EudcFontconfigPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/fontconfig/conf.d/90-kanvel-eudc.conf");
}

std::vector<KvEudcLink> ReadEudcLinks()
{
    std::vector<KvEudcLink> links;
    QStringList faces;
    RegEnumValueNames(kEudcSection, faces);
    for (const QString& face : faces) {
        QString file;
        if (RegReadString(kEudcSection, face, file) && !file.isEmpty())
            links.emplace_back(face, file);
    }
    return links;
}

QString EudcLinkOf(const QString& face)
{
    for (const auto& [linked, file] : ReadEudcLinks()) {
        if (linked == face)
            return file;
    }
    return {};
}

int LinkEudcFile(const QString& face, const QString& file)
{
    if (!file.isEmpty()) {
        if (file.size() < 2 || !QDir::isAbsolutePath(file))
            return 1;
        QFile font(file);
        if (font.open(QIODevice::ReadOnly)) {
            const QByteArray head = font.read(4);
            // The explicit length is needed because the literal starts with a zero byte and would
            // otherwise end there.
            if (head.size() == 4 && head != QByteArray("\x00\x01\x00\x00", 4))
                return 2;
        } else if (!QFile::exists(file)) {
            // A new gaiji file from the template of the configured em size.
            QString templatePath;
            const int em = kvsettings::GaijiEmSizeFromIndex(ReadSettingOrDefault(kvsettings::kGaijiEMSquareIndex));
            if (!GetTemplateFontPath(0, false, false, templatePath, true, uint16_t(em))
                || !QFile::copy(templatePath, file))
                return 3;
            // QFile::copy also copies the template's permissions; these let the owner write to the
            // new file even if the template is read-only.
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
    if (file.isEmpty())
        RegDeleteValue(kEudcSection, face);
    else
        RegWriteString(kEudcSection, face, file);
    WriteEudcFontconfig();
    // Removing a link names no file, so there is no folder to refresh.
    if (!file.isEmpty())
        RefreshFontCache(QFileInfo(file).absolutePath());
    return 0;
}
