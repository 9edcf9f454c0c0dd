// The Tools menu's dynamic entries: the glyph filters found beside the program and
// the external tools of tool.csv, and how the frame runs a tool.

#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"
#include "shell/pluginlist.h"

#include "fakehost.h"
#include "ipafonts.h"
#include "require.h"
#include "shellfixture.h"
#include "testenv.h"
#include "waitallowance.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using namespace kvcmd;

QString BuiltFilter(const char* name)
{
    return testenv::BinaryDir() + QStringLiteral("/Filter/") + QLatin1String(name) + QStringLiteral(".so");
}

// A program folder with a Filter folder holding copies of the given files under the
// given names.
QString MakeProgramFolder(const std::vector<std::pair<QString, QString>>& files)
{
    const QString folder = testenv::MakeTempDir(QStringLiteral("prog"));
    QDir(folder).mkdir(QStringLiteral("Filter"));
    for (const auto& [source, name] : files)
        EXPECT_TRUE(QFile::copy(source, folder + QStringLiteral("/Filter/") + name)) << name.toStdString();
    return folder;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList Names(const KvPluginList& list)
{
    QStringList names;
    for (const DynamicMenuDef& d : list.Filters())
        names << d.name;
    return names;
}

TEST(PluginList, FindsTheBuiltFiltersInCodeUnitOrderWithTheirIds)
{
    KvPluginList list;
    list.ScanFilterPlugins(testenv::BinaryDir());
    ASSERT_EQ(list.Filters().size(), 3u);
    // 太字 U+592A, 白抜き U+767D, 細字 U+7D30: raw code-unit order.
    EXPECT_EQ(Names(list), (QStringList{"太字", "白抜き", "細字"}));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list.Filters()[i].commandId, kFilterFirst + int(i));
        EXPECT_TRUE(QDir::isAbsolutePath(list.Filters()[i].path));
    }
    EXPECT_TRUE(list.Filters()[0].hasSettings);    // bold
    EXPECT_FALSE(list.Filters()[1].hasSettings);   // hollow has no settings
    EXPECT_TRUE(list.Filters()[2].hasSettings);    // slim
    EXPECT_EQ(list.FilterById(kFilterFirst + 1)->name, QStringLiteral("白抜き"));
    EXPECT_EQ(list.FilterById(kFilterFirst + 3), nullptr);
}

TEST(PluginList, SkipsWhatIsNoFilterAndKeepsEqualNamesInTheOrderFound)
{
    // A text file, a library without the entry points, an upper-case suffix, a file
    // of another suffix and a second copy of one filter.
    const QString folder = testenv::MakeTempDir(QStringLiteral("prog"));
    QDir(folder).mkdir(QStringLiteral("Filter"));
    const QString filter = folder + QStringLiteral("/Filter/");
    WriteFile(filter + QStringLiteral("text.so"), "not a library");
    QString zlib;
    for (const char* candidate : {"/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1"}) {
        if (QFile::exists(QLatin1String(candidate)))
            zlib = QLatin1String(candidate);
    }
    if (!zlib.isEmpty()) {
        ASSERT_TRUE(QFile::copy(zlib, filter + QStringLiteral("z.so")));
    }
    ASSERT_TRUE(QFile::copy(BuiltFilter("hollow"), filter + QStringLiteral("HOLLOW.SO")));
    ASSERT_TRUE(QFile::copy(BuiltFilter("hollow"), filter + QStringLiteral("hollow2.so")));
    ASSERT_TRUE(QFile::copy(BuiltFilter("bold"), filter + QStringLiteral("bold.dll")));

    KvPluginList list;
    list.ScanFilterPlugins(folder);
    EXPECT_EQ(Names(list), (QStringList{"白抜き", "白抜き"}));

    // Equal names: the later one goes behind; a version of 0, a missing export or a
    // library that did not load is not listed.
    KvPluginList probed;
    auto probe = [](const char* name, int version, bool hasName = true, bool loaded = true) {
        KvFilterProbe p;
        p.loaded = loaded;
        p.hasVersion = true;
        p.version = version;
        p.hasName = hasName;
        p.name = QString::fromUtf8(name);
        return p;
    };
    EXPECT_TRUE(probed.AddProbed(probe("細字", 1), QStringLiteral("/a")));
    EXPECT_TRUE(probed.AddProbed(probe("太字", 1), QStringLiteral("/b")));
    EXPECT_TRUE(probed.AddProbed(probe("太字", 2), QStringLiteral("/c")));
    EXPECT_FALSE(probed.AddProbed(probe("x", 0), QStringLiteral("/d")));
    EXPECT_FALSE(probed.AddProbed(probe("x", 1, false), QStringLiteral("/e")));
    EXPECT_FALSE(probed.AddProbed(probe("x", 1, true, false), QStringLiteral("/f")));
    probed.NumberFilters();
    ASSERT_EQ(probed.Filters().size(), 3u);
    EXPECT_EQ(probed.Filters()[0].path, QStringLiteral("/b"));
    EXPECT_EQ(probed.Filters()[1].path, QStringLiteral("/c"));
    EXPECT_EQ(probed.Filters()[2].path, QStringLiteral("/a"));
    EXPECT_EQ(probed.Filters()[2].commandId, kFilterFirst + 2);
    // A code unit above U+7FFF sorts after one below, whatever the locale says.
    EXPECT_TRUE(KvPluginList::NameLess(QStringLiteral("z"), QString(QChar(0xFF21))));
    EXPECT_TRUE(KvPluginList::NameLess(QString(QChar(0xD83D)), QString(QChar(0xFF21))));
}

TEST(PluginList, FiftyFiltersAtMost)
{
    std::vector<std::pair<QString, QString>> files;
    for (int i = 0; i < 51; ++i)
        files.emplace_back(BuiltFilter("hollow"), QStringLiteral("h%1.so").arg(i));
    KvPluginList list;
    list.ScanFilterPlugins(MakeProgramFolder(files));
    ASSERT_EQ(list.Filters().size(), 50u);
    EXPECT_EQ(list.Filters().back().commandId, 33000);
}

TEST(PluginList, ToolRecordsKeepTheirPositionAsId)
{
    KvPluginList list;
    // The file is code page 932 ("メモ帳" here) unless it carries a byte-order mark.
    list.ParseToolMenu("only one field\r\n"
                       "\x83\x81\x83\x82\x92\xA0,\"/usr/bin/editor --file \"\"a b.txt\"\"\",H\r\n"
                       "second,/bin/true,,ignored\r\n");
    ASSERT_EQ(list.Tools().size(), 2u);
    EXPECT_EQ(list.Tools()[0].menuText, QStringLiteral("メモ帳"));
    EXPECT_EQ(list.Tools()[0].commandId, 33031);
    EXPECT_EQ(list.Tools()[0].options, QStringLiteral("H"));
    EXPECT_EQ(list.Tools()[1].commandId, 33032);
    EXPECT_TRUE(list.Tools()[1].options.isEmpty());

    // A missing file gives no tools.
    list.LoadToolMenu(testenv::MakeTempDir());
    EXPECT_TRUE(list.Tools().empty());
}

TEST(PluginList, ToolCommandsAreSplitWithoutAShell)
{
    struct Case {
        const char* commandLine;
        const char* options;
        QStringList expected;   // program first
    };
    const Case cases[] = {
        {"/bin/echo a;rm -rf x", "", {"/bin/echo", "a;rm", "-rf", "x"}},
        {"\"/opt/my tool/run\" \"a b\" $(id) `x` | y", "", {"/opt/my tool/run", "a b", "$(id)", "`x`", "|", "y"}},
        {"tool", "Hh", {"tool", "77", "77"}},
        {"tool", "x", {"tool"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        ToolMenuDef tool;
        tool.commandLine = QString::fromUtf8(c.commandLine);
        tool.options = QString::fromUtf8(c.options);
        QString program;
        QStringList args;
        ASSERT_TRUE(SplitToolCommand(tool, 77, program, args));
        EXPECT_EQ(QStringList(program) + args, c.expected);
    }
    ToolMenuDef empty;
    QString program;
    QStringList args;
    EXPECT_FALSE(SplitToolCommand(empty, 1, program, args));
}

// The frame with the lists filled as start-up fills them.
struct ToolShell {
    FakeHost host;
    CMyApp app;
    CMainFrame* frame = nullptr;
    explicit ToolShell(const QByteArray& toolCsv, const QString& programFolder = testenv::BinaryDir())
    {
        app.Plugins().ScanFilterPlugins(programFolder);
        app.Plugins().ParseToolMenu(toolCsv);
        frame = new CMainFrame(&app);
        SetDocumentFrame(frame);
        SetCurrentCommandRegistry(&app.Commands());
    }
    ~ToolShell()
    {
        SetCurrentCommandRegistry(nullptr);
        SetDocumentFrame(nullptr);
        delete frame;
    }
};

TEST(MainFrameTools, ToolsMenuRunsATheToolWithShellCharactersAsPlainArguments)
{
    const QString dir = testenv::MakeTempDir(QStringLiteral("tool"));
    const QString out = dir + QStringLiteral("/out.txt");
    // A tool that writes its arguments, one a line; the shell characters must come
    // through as text and no file named "pwned" may appear.
    const QString script = dir + QStringLiteral("/args.sh");
    WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$KV_OUT\"\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    qputenv("KV_OUT", out.toLocal8Bit());
    const QByteArray csv = "args,\"" + script.toUtf8() + " \"\"a b\"\" ;touch " + dir.toUtf8()
                           + "/pwned $(touch " + dir.toUtf8() + "/pwned2)\"\r\n";
    ToolShell s(csv);
    QMenu* tools = nullptr;
    for (QAction* a : s.frame->menuBar()->actions()) {
        if (a->text() == QStringLiteral("ツール(&T)"))
            tools = a->menu();
    }
    ASSERT_NE(tools, nullptr);
    QAction* toolAction = tools->actions().back();
    EXPECT_EQ(toolAction->text(), QStringLiteral("args"));
    s.app.Commands().UpdateActions();
    EXPECT_TRUE(toolAction->isEnabled());

    // Even while a save runs, the tool runs; any other command is swallowed.
    s.frame->m_bBusy = true;
    EXPECT_TRUE(CommandRouter().Execute(kExternalToolFirst));
    QElapsedTimer wait;
    wait.start();
    while (!QFile::exists(out) && wait.elapsed() < testenv::Allowing(5000))
        QThread::msleep(20);
    QThread::msleep(100);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"a b", ";touch", dir + "/pwned", "$(touch", dir + "/pwned2)"}));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/pwned")));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/pwned2)")));

    const bool wasVisible = s.frame->statusBar()->isHidden();
    EXPECT_TRUE(CommandRouter().Execute(kViewStatusBar));   // swallowed
    EXPECT_EQ(s.frame->statusBar()->isHidden(), wasVisible);
    s.frame->m_bBusy = false;

    EXPECT_THROW(s.frame->RunExternalTool(5), std::out_of_range);
}


// The Filter menu's entries: each of the ten filters with a button image shows it, as
// the toolbars do; one without a name is listed by its file.
TEST(MainFrameTools, FilterMenuEntriesCarryTheirImagesAndAlwaysAName)
{
    std::vector<std::pair<QString, QString>> files;
    for (int i = 0; i < 11; ++i)
        files.emplace_back(BuiltFilter("hollow"), QStringLiteral("h%1.so").arg(i));
    files.emplace_back(QString::fromUtf8(KANVEL_UNNAMED_FILTER), QStringLiteral("nameless.so"));
    const QString folder = MakeProgramFolder(files);
    // The Filter menu is the edit window's: a font is opened.
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "the IPA font is not installed";
    shelltest::Shell s([&](CMyApp& app) { app.Plugins().ScanFilterPlugins(folder); });
    ASSERT_NE(s.OpenIpag(), nullptr);
    QMenu* filters = shelltest::MenuNamed(s.frame->menuBar(), QStringLiteral("フィルタ(&L)"));
    ASSERT_NE(filters, nullptr);
    QList<QAction*> entries;
    for (QAction* a : filters->actions()) {
        const int id = a->data().toInt();
        if (!a->isSeparator() && id >= kFilterFirst && id < kFilterFirst + 50)
            entries << a;
    }
    ASSERT_EQ(entries.size(), 12);
    // Names sort before the hollow filters' Japanese name.
    EXPECT_EQ(entries[0]->text(), QStringLiteral("nameless.so"));
    EXPECT_EQ(entries[1]->text(), QStringLiteral("白抜き"));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(entries[i]->text().isEmpty());
        EXPECT_EQ(entries[i]->data().toInt(), kFilterFirst + int(i));
        EXPECT_EQ(entries[i]->icon().isNull(), i >= 10);
        if (i < 10) {
            EXPECT_FALSE(entries[i]->icon().pixmap(16, 16).isNull());
        }
    }
}

} // namespace
