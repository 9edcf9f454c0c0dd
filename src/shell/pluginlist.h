#pragma once
// The dynamic entries of the Tools menu: the glyph-filter plug-ins found in the
// "Filter" folder beside the program, and the external tools of "tool.csv" beside
// it. A plug-in is only probed here (loaded, asked for its version and name, freed);
// running it belongs to the filter host, running a tool to the main frame.
//
// Only files of that one folder are loaded, each by its absolute path: never the
// current folder or the library search path, since loading a library runs its code.

#include <QString>
#include <QStringList>

#include <vector>

struct DynamicMenuDef {
    QString name;          // the plug-in's own name
    int commandId = 0;     // kFilterFirst + position in the list
    QString path;          // absolute path of the library
    bool hasSettings = false;
};

struct ToolMenuDef {
    QString menuText;
    int commandId = 0;     // kExternalToolFirst + record position in the file
    QString commandLine;
    QString options;       // "H" or "h" anywhere: the tool is given the main window
};

// How a tool is started: the command line split into the program and its arguments
// as a command line is split (blanks separate, double quotes group, nothing else is
// special), never handed to a shell; each "H" or "h" of the options appends the
// main window's handle as one more argument. False for an empty command line.
bool SplitToolCommand(const ToolMenuDef& tool, quint64 windowHandle, QString& program, QStringList& arguments);

// What probing one library found.
struct KvFilterProbe {
    bool loaded = false;
    bool hasVersion = false;
    int version = 0;
    bool hasName = false;
    QString name;
    bool hasSettings = false;
};

class KvPluginList {
public:
    static constexpr int kMaxFilters = 50;

    // The folder the program runs from (where "Filter" and "tool.csv" are looked for).
    static QString ProgramFolder();

    // Fills the filter list from <folder>/Filter/*.so (the suffix in any case), in the
    // order the file system gives them, then numbers the list.
    void ScanFilterPlugins(const QString& programFolder);
    // Probes one library by absolute path and inserts its entry when it qualifies.
    void RegisterFilterPlugin(const QString& absolutePath);
    // Inserts the entry of a probe: a library that loaded, exports both the version
    // and the name and gives a version other than 0, while the list has room. The
    // new entry goes before the first with a greater name (UTF-16 code units
    // compared as unsigned numbers), so equal names keep the order they came in.
    bool AddProbed(const KvFilterProbe& probe, const QString& path);
    // Command ids kFilterFirst + position.
    void NumberFilters();

    // Fills the tool list from <folder>/tool.csv; a missing file leaves it empty.
    void LoadToolMenu(const QString& programFolder);
    // The tool list of the file's bytes: records with at least two fields, the
    // command id counting every record (skipped ones too).
    void ParseToolMenu(const QByteArray& bytes);

    const std::vector<DynamicMenuDef>& Filters() const { return m_filters; }
    const std::vector<ToolMenuDef>& Tools() const { return m_tools; }
    const DynamicMenuDef* FilterById(int commandId) const;
    const ToolMenuDef* ToolById(int commandId) const;

    // UTF-16 code-unit order (unsigned), not the locale's.
    static bool NameLess(const QString& a, const QString& b);

private:
    std::vector<DynamicMenuDef> m_filters;
    std::vector<ToolMenuDef> m_tools;
};
