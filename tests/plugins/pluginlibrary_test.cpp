// The loader and the libraries' interface as the host sees it: what each built
// filter exports (checked with binutils, independently of the loader), its
// version and name, and the loader's errors.

#include "fifoprobe.h"
#include "filtertest.h"

#include "platform/codepage932.h"
#include "platform/pluginlibrary.h"

#include "testenv.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStringList>

#include <dlfcn.h>

using namespace filtertest;
using F = PluginLibrary::Function;

namespace {

// The defined dynamic symbols of a library, as binutils' nm lists them.
QSet<QString> ExportedNames(const QString& path)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), path});
    // The functions here return values, so they use EXPECT: gtest's ASSERT macros need a void
    // function. The wait is bounded at 30000 ms, so a hanging tool fails the test.
    EXPECT_TRUE(nm.waitForFinished(30000));
    EXPECT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().constData();
    QSet<QString> names;
    const QStringList lines = QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // A line reads like "0000000000001139 T FLT_Convert". The name is its last field, so taking
    // the last one works whatever stands before it.
    for (const QString& line : lines)
        names.insert(line.split(u' ', Qt::SkipEmptyParts).last());
    return names;
}

// The binding column of readelf's dynamic symbol table, for every symbol.
QStringList DynamicBindings(const QString& path)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dyn-syms"), QStringLiteral("-W"), path});
    EXPECT_TRUE(readelf.waitForFinished(30000));
    QStringList bindings;
    for (const QString& line : QString::fromUtf8(readelf.readAllStandardOutput()).split(u'\n')) {
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        // A symbol row has the columns Num:, Value, Size, Type, Bind, Vis, Ndx and Name, which
        // puts the binding at index 4. Asking for eight fields skips blank lines, the title and
        // the nameless symbol 0. The heading row also passes and adds the word "Bind", which
        // doesn't disturb a search for UNIQUE.
        if (f.size() >= 8 && f[0].endsWith(u':'))
            bindings << f[4];
    }
    return bindings;
}

// Building a set makes the comparison independent of the order in which nm lists the symbols.
QSet<QString> Names(std::initializer_list<const char*> names)
{
    QSet<QString> set;
    for (const char* n : names)
        set.insert(QString::fromLatin1(n));
    return set;
}

} // namespace

TEST(FilterExports, EachLibraryExportsExactlyItsInterfaceFunctionsUnmangled)
{
    const QSet<QString> withSettings =
        Names({"FLT_GetVersion", "FLT_GetName", "FLT_Initialize", "FLT_SetEnvironment",
               "FLT_SetEnvironmentPrevDo", "FLT_Convert", "FLT_GetLastErrorMessage", "FLT_Shutdown"});
    const QSet<QString> withoutSettings =
        Names({"FLT_GetVersion", "FLT_GetName", "FLT_Initialize", "FLT_Convert",
               "FLT_GetLastErrorMessage", "FLT_Shutdown"});
    // Set equality works both ways: a missing function fails, and so does an extra symbol, such as
    // a helper left visible or a C++ mangled name.
    EXPECT_EQ(ExportedNames(FilterPath("bold")), withSettings);
    EXPECT_EQ(ExportedNames(FilterPath("slim")), withSettings);
    EXPECT_EQ(ExportedNames(FilterPath("hollow")), withoutSettings);
    for (const char* name : {"bold", "slim", "hollow"}) {
        SCOPED_TRACE(name);
        // A unique-bound symbol would pin the library in memory after dlclose.
        EXPECT_FALSE(DynamicBindings(FilterPath(name)).contains(QStringLiteral("UNIQUE")));
    }
}

TEST(FilterExports, VersionsNamesAndSettingsAsTheHostListsThem)
{
    struct Case {
        const char* file;
        unsigned version;
        const char* name; // UTF-8
        bool hasSettings;
    };
    const Case cases[] = {
        {"bold", 2, "太字", true},
        {"slim", 2, "細字", true},
        {"hollow", 1, "白抜き", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PluginLibrary lib(FilterPath(c.file));
        ASSERT_TRUE(lib.IsLoaded()) << lib.ErrorString().toStdString();
        ASSERT_TRUE(lib.Require({F::GetVersion, F::GetName, F::Initialize, F::Convert,
                                 F::GetLastErrorMessage, F::Shutdown}));
        EXPECT_EQ(lib.Version(), c.version);
        // The name crosses the interface in code page 932.
        const std::optional<QString> name = Cp932ToUnicode(QByteArrayView(lib.GetName()()));
        // This has to be an ASSERT, since the next line dereferences the optional.
        ASSERT_TRUE(name.has_value());
        EXPECT_EQ(*name, QString::fromUtf8(c.name));
        // Both settings functions come together or not at all.
        EXPECT_EQ(lib.Has(F::SetEnvironment), c.hasSettings);
        EXPECT_EQ(lib.Has(F::SetEnvironmentPrevDo), c.hasSettings);
        // No failure yet: no message.
        EXPECT_EQ(lib.GetLastErrorMessage()(), nullptr);
    }
}

TEST(PluginLibraryLoader, RefusesWhatItCannotLoadWithAReason)
{
    const QString dir = testenv::MakeTempDir(QStringLiteral("plugins"));
    const QString notALibrary = dir + QStringLiteral("/broken.so");
    const QString pipe = dir + QStringLiteral("/pipe.so");
    // Opening a pipe for reading normally blocks until a writer appears, and this one has none.
    // The loader must recognise it before opening it, or the test would hang.
    ASSERT_TRUE(fifoprobe::MakeFifo(pipe));
    {
        // The inner scope closes the file, so its text is written out before the loader reads it.
        QFile f(notALibrary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not an ELF file\n");
    }
    struct Case {
        QString path;
        const char* reason;
    };
    // The first two paths are relative. dlopen would look up a bare name in the system's library
    // folders and resolve one with a slash against the working directory.
    const Case cases[] = {
        {QStringLiteral("bold.so"), "not an absolute path"},
        {QStringLiteral("Filter/bold.so"), "not an absolute path"},
        {dir + QStringLiteral("/missing.so"), "no such file"},
        {dir, "no such file"}, // a folder is no library
        {pipe, "is a named pipe"},
        {notALibrary, "cannot load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A fresh object for each case keeps an earlier error text from satisfying a later check.
        PluginLibrary lib;
        EXPECT_FALSE(lib.Load(c.path));
        EXPECT_FALSE(lib.IsLoaded());
        EXPECT_TRUE(lib.ErrorString().contains(QString::fromLatin1(c.reason))) << lib.ErrorString().toStdString();
        EXPECT_FALSE(lib.Has(F::GetVersion));
        EXPECT_FALSE(lib.Require({F::GetVersion}));
    }
}

TEST(PluginLibraryLoader, NamesAMissingFunctionAndCallsSettingsInTheRightForm)
{
    PluginLibrary hollow(FilterPath("hollow"));
    ASSERT_TRUE(hollow.IsLoaded());
    // Initialize is exported and SetEnvironment is not: one absent function fails the whole
    // request, and the message names that one.
    EXPECT_FALSE(hollow.Require({F::Initialize, F::SetEnvironment}));
    EXPECT_TRUE(hollow.ErrorString().contains(QStringLiteral("does not export FLT_SetEnvironment")))
        << hollow.ErrorString().toStdString();
    EXPECT_TRUE(hollow.ErrorString().contains(FilterPath("hollow")));
    // A filter without settings is not called.
    EXPECT_EQ(hollow.CallSetEnvironment(nullptr, 1024), 0);
    // The failed request left the library loaded, and a later one that succeeds clears the old
    // error text.
    EXPECT_TRUE(hollow.Require({F::Initialize}));
    EXPECT_TRUE(hollow.ErrorString().isEmpty());

    // Moving hands the library over; unloading clears every function.
    PluginLibrary moved(std::move(hollow));
    EXPECT_TRUE(moved.IsLoaded());
    // The moved-from object is queried on purpose: it must report itself empty.
    EXPECT_FALSE(hollow.IsLoaded());
    EXPECT_TRUE(moved.Has(F::Convert));
    moved.Unload();
    EXPECT_FALSE(moved.Has(F::Convert));
    // After unloading, the getter gives a null pointer, so callers must check before calling
    // through it.
    EXPECT_EQ(moved.Convert(), nullptr);
}

TEST(PluginLibraryLoader, FiltersAreReallyUnloadedAfterARun)
{
    // The filters export nothing the loader could pin (no unique symbols, no
    // registration with the host's libraries), so dlclose unmaps them.
    for (const char* name : {"bold", "slim", "hollow"}) {
        SCOPED_TRACE(name);
        {
            // The filter lives in its own scope because its destructor must release the library
            // before the probe below.
            Filter filter(name);
            ASSERT_TRUE(filter.Ok()) << filter.Error().toStdString();
            filter.Run(Contour({{0, 0}, {0, 100}, {100, 100}, {100, 0}}));
        }
        // RTLD_NOLOAD loads nothing: it returns a handle only if the library is still in memory.
        // Such a handle adds a reference, which the dlclose below gives back so that a failure
        // here doesn't keep the library loaded.
        void* still = ::dlopen(QFile::encodeName(FilterPath(name)).constData(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr);
        if (still)
            ::dlclose(still);
    }
}
