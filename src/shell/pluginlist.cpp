/*
 * Turns a folder of shared libraries and a CSV file into two vectors of menu entries that are
 * looked up by command id. For filters, the scan probes each library, a probe that qualifies
 * becomes an entry inserted in name order, and the ids are given after the last insertion, since
 * an insertion shifts the positions behind it. Tools need no second pass: their ids come from the
 * record index during parsing. Both loaders clear their list first, so a folder or file that
 * cannot be read leaves it empty.
 */
#include "shell/pluginlist.h"

#include "framework/commandids.h"
#include "interchange/csvfile.h"
#include "platform/bytefile.h"
#include "platform/codepage932.h"
#include "platform/pluginlibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstring>

namespace {

// A name longer than this is not a menu text; the read stops there.
constexpr size_t kMaxNameBytes = 1024;

} // namespace

// When the command line is empty, program keeps its earlier value, so it may be used only after
// true.
bool SplitToolCommand(const ToolMenuDef& tool, quint64 windowHandle, QString& program, QStringList& arguments)
{
    arguments = QProcess::splitCommand(tool.commandLine);
    if (arguments.isEmpty())
        return false;
    program = arguments.takeFirst();
    // The handle follows the command line's own arguments: with handle 99, the line "edit x" and
    // the options "aH" give the program edit and the arguments x, 99. "Hh" would append 99 twice.
    for (const QChar c : tool.options) {
        if (c == QLatin1Char('H') || c == QLatin1Char('h'))
            arguments.push_back(QString::number(windowHandle));
    }
    return !program.isEmpty();
}

QString KvPluginList::ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

bool KvPluginList::NameLess(const QString& a, const QString& b)
{
    // char16_t is unsigned, so "Z" (0x5A) sorts before "a" (0x61), and a name sorts before a
    // longer one that begins with it.
    const auto* pa = reinterpret_cast<const char16_t*>(a.utf16());
    const auto* pb = reinterpret_cast<const char16_t*>(b.utf16());
    return std::lexicographical_compare(pa, pa + a.size(), pb, pb + b.size());
}

void KvPluginList::ScanFilterPlugins(const QString& programFolder)
{
    m_filters.clear();
    if (programFolder.isEmpty())
        return;
    const QDir folder(QDir(programFolder).absoluteFilePath(QStringLiteral("Filter")));
    if (!folder.exists())
        return;
    // The unsorted order decides which of two equal names comes first, and which libraries get in
    // before the list reaches kMaxFilters.
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Readable, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        if (!file.fileName().endsWith(QLatin1String(".so"), Qt::CaseInsensitive))
            continue;
        RegisterFilterPlugin(file.absoluteFilePath());
    }
    NumberFilters();
}

void KvPluginList::RegisterFilterPlugin(const QString& absolutePath)
{
    KvFilterProbe probe;
    PluginLibrary lib;
    if (QFileInfo(absolutePath).isAbsolute() && lib.Load(absolutePath)) {
        probe.loaded = true;
        probe.hasVersion = lib.GetVersion() != nullptr;
        probe.hasName = lib.GetName() != nullptr;
        // Both exports must be there before either is called; otherwise the call would go through
        // a null pointer.
        if (probe.hasVersion && probe.hasName) {
            probe.version = lib.GetVersion()();
            if (probe.version != 0 && m_filters.size() < kMaxFilters) {
                // Copied at once: the text is the library's and goes with it.
                if (const char* text = lib.GetName()())
                    probe.name = Cp932ToUnicodeLossy(QByteArrayView(text, static_cast<qsizetype>(strnlen(text, kMaxNameBytes))));
                // A filter without a name would be a blank menu entry: its file names it.
                if (probe.name.isEmpty())
                    probe.name = QFileInfo(absolutePath).fileName();
                probe.hasSettings = lib.Has(PluginLibrary::Function::SetEnvironment);
            }
        }
    }
    // By now the probe holds only its own copies, so nothing in it points into the library. A
    // failed load comes through here too, and AddProbed then turns the empty probe down.
    lib.Unload();
    AddProbed(probe, absolutePath);
}

bool KvPluginList::AddProbed(const KvFilterProbe& probe, const QString& path)
{
    if (!probe.loaded || !probe.hasVersion || !probe.hasName || probe.version == 0)
        return false;
    if (m_filters.size() >= kMaxFilters)
        return false;
    DynamicMenuDef def;
    def.name = probe.name;
    def.path = path;
    def.hasSettings = probe.hasSettings;
    // Searching for the first greater name keeps the list sorted: with A, C, C in it, a new B goes
    // to position 1 and a new C to the end.
    const auto at = std::find_if(m_filters.begin(), m_filters.end(),
                                 [&](const DynamicMenuDef& e) { return NameLess(def.name, e.name); });
    m_filters.insert(at, std::move(def));
    return true;
}

// Rewrites every id from the current positions, so it must run again after a later
// RegisterFilterPlugin or AddProbed; until then a new entry has id 0.
void KvPluginList::NumberFilters()
{
    for (size_t i = 0; i < m_filters.size(); ++i)
        m_filters[i].commandId = kvcmd::kFilterFirst + static_cast<int>(i);
}

void KvPluginList::LoadToolMenu(const QString& programFolder)
{
    m_tools.clear();
    if (programFolder.isEmpty())
        return;
    // A list of a few tools: a file longer than the bound is none, and is not read.
    constexpr qint64 kMaxToolListBytes = 1 << 20;
    QByteArray bytes;
    if (!ReadRegularFileWithin(QDir(programFolder).absoluteFilePath(QStringLiteral("tool.csv")), kMaxToolListBytes,
                               bytes))
        return;
    ParseToolMenu(bytes);
}

void KvPluginList::ParseToolMenu(const QByteArray& bytes)
{
    m_tools.clear();
    CCSVRecords records;
    CCSVFile::ReadRecords(bytes, records);
    for (size_t i = 0; i < records.size(); ++i) {
        const QStringList& fields = records[i];
        if (fields.size() < 2)
            continue;
        ToolMenuDef def;
        def.menuText = fields[0];
        // The record index is used, not the size of m_tools: if the second of three records is too
        // short, the others get offsets 0 and 2. The ids can thus have gaps, which is why ToolById
        // searches instead of indexing.
        def.commandId = kvcmd::kExternalToolFirst + static_cast<int>(i);
        def.commandLine = fields[1];
        if (fields.size() > 2)
            def.options = fields[2];
        m_tools.push_back(std::move(def));
    }
}

// The pointer refers into the vector, so it holds only until the filter list is next filled or
// inserted into.
const DynamicMenuDef* KvPluginList::FilterById(int commandId) const
{
    for (const DynamicMenuDef& def : m_filters) {
        if (def.commandId == commandId)
            return &def;
    }
    return nullptr;
}

const ToolMenuDef* KvPluginList::ToolById(int commandId) const
{
    for (const ToolMenuDef& def : m_tools) {
        if (def.commandId == commandId)
            return &def;
    }
    return nullptr;
}
