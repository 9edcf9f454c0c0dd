/*
 * Lists the macros of a folder, resolves typed names to them and reads their text.
 * CollectMacroFiles builds the entries with the labels a list shows, and FindMacro searches those
 * same entries, so both must agree on what a label is. ReadMacroFile loads the bytes up to the
 * first zero byte and passes them to DecodeMacroText, which settles the encoding. The functions
 * keep no state between calls.
 */
#include "automation/macrofiles.h"

#include "platform/bytefile.h"
#include "platform/codepage932.h"
#include "platform/refusalcause.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

std::vector<KvMacroEntry> CollectMacroFiles(const QString& folder)
{
    std::vector<KvMacroEntry> entries;
    if (folder.isEmpty())
        return entries;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    // VBScript files go in first, and the stable sort below keeps that order among equal names:
    // "Report.vbs" comes before "Report.js".
    for (const KvMacroKind kind : {KvMacroKind::VBScript, KvMacroKind::JScript}) {
        const QString suffix = MacroExtension(kind);
        for (const QFileInfo& file : files) {
            const QString fileName = file.fileName();
            // The size test drops files named just ".vbs" or ".js", which would give a macro
            // without a name. The label stays blank until sorting has shown which names are
            // shared.
            if (fileName.size() > suffix.size() && fileName.endsWith(suffix, Qt::CaseInsensitive))
                entries.push_back({fileName.left(fileName.size() - suffix.size()), kind, fileName, QString()});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const KvMacroEntry& a, const KvMacroEntry& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    // Sorted, the macros that share a name stand together.
    for (size_t i = 0; i < entries.size(); ++i) {
        // Looking at both neighbours is enough after sorting. "Report.vbs" beside "report.js"
        // makes both show their file names, while a lone "Report.vbs" shows "Report".
        const bool shared = (i > 0 && entries[i - 1].name.compare(entries[i].name, Qt::CaseInsensitive) == 0)
                            || (i + 1 < entries.size()
                                && entries[i + 1].name.compare(entries[i].name, Qt::CaseInsensitive) == 0);
        entries[i].label = shared ? entries[i].fileName : entries[i].name;
    }
    return entries;
}

// Tries all labels first, then all file names, then bare names, so what the list shows wins. With
// "a.js" and "a.js.vbs" the labels are "a" and "a.js", and typing "a.js" finds the second. A
// shared bare name gives the first entry, the VBScript one. The pointer lasts as long as the
// vector is unchanged.
const KvMacroEntry* FindMacro(const std::vector<KvMacroEntry>& entries, const QString& name)
{
    for (QString KvMacroEntry::*field : {&KvMacroEntry::label, &KvMacroEntry::fileName, &KvMacroEntry::name}) {
        for (const KvMacroEntry& entry : entries) {
            if ((entry.*field).compare(name, Qt::CaseInsensitive) == 0)
                return &entry;
        }
    }
    return nullptr;
}

// Keeps a typed name a single file name within the folder. Two dots are refused anywhere, so
// "a..b" fails as well.
bool IsSafeMacroName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

QString JoinMacroPath(const QString& folder, const QString& fileName)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

QString MacroExtension(KvMacroKind kind)
{
    return kind == KvMacroKind::VBScript ? QStringLiteral(".vbs") : QStringLiteral(".js");
}

QString DecodeMacroText(const QByteArray& bytes)
{
    QByteArray data = bytes;
    const qsizetype nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    // A UTF-8 byte order mark settles the encoding; its three bytes are skipped and code page 932
    // is not tried.
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result in a QString carries out the decoding, which must happen before
    // hasError() is asked. Stateless makes a sequence cut off at the end count as an error. The
    // bytes 83 7D, for example, are no valid UTF-8 and are read as code page 932 instead.
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return Cp932ToUnicodeLossy(data);
}

// Sets text only on success and message only on failure, so the caller must look at the result
// first.
bool ReadMacroFile(const QString& path, QString& text, QString& message)
{
    const QString openFailed = QStringLiteral("%1のオープンに失敗しました").arg(path);
    KvFileStart start;
    try {
        // The text ends at its first zero byte: nothing behind it is read.
        start = ReadFileUntil(path, '\0', kMaxMacroFileBytes);
    } catch (const FileException& e) {
        // A folder, pipe or device, or a file too large, is said as what it is.
        message = e.m_strCauseText.isEmpty() ? openFailed : MessageWithCause(openFailed, e.m_strCauseText);
        return false;
    } catch (const MemoryException&) {
        message = MessageWithCause(openFailed, QStringLiteral("メモリが足りません。"));
        return false;
    }
    // Only a file of no length is reported as empty. One that has a length but begins with a zero
    // byte passes and yields an empty text.
    if (start.fileLength == 0 && start.bytes.isEmpty()) {
        message = QStringLiteral("マクロは空です");
        return false;
    }
    text = DecodeMacroText(start.bytes);
    return true;
}

bool IsVBScriptPath(const QString& path)
{
    return path.endsWith(QLatin1String(".vbs"), Qt::CaseInsensitive);
}
