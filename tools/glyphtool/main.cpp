// glyphtool VERB ARGS...
//
// A developer tool: runs one of the program's glyph capabilities on files, as the
// program's commands do, so that they can be checked from outside.
//
//   glyphtool trace FONT IMAGE OUT.csv     a BMP, PNG or JPEG traced into FONT's em box
//   glyphtool import FONT FILE OUT.csv     an SVG, EMF, WMF or glyph-point CSV file imported
//   glyphtool bitmaps [--member N] FONT OUTDIR   every embedded bitmap as PPEM-GLYPHID.pbm
//   glyphtool webfont FONT CODE BASE       the glyph of CODE (hex Unicode) as a one-character web font
//   glyphtool minimize FONT OUT            FONT reduced to the characters with outlines
//   glyphtool check FONT REPORT            the file check, its report written to REPORT
//   glyphtool print [OPTIONS] FONT OUT.pdf  glyph sheets on A4 pages, as File > 印刷 prints them
//   glyphtool tablelist FONT KIND [--sort COLUMN]   the character table's list rows, tab-separated
//   glyphtool related FONT CODE [--order sjis|unicode] [--only-created] [--save OUT.txt]   related characters
//   glyphtool members FILE                 the full names of a collection's fonts
//   glyphtool fontinfo FONT OUT [--name ID:LANG=TEXT]... [--ascent N] [--descent N]
//                                          names and metrics changed as font information does
//   glyphtool copy [OPTIONS] SOURCE DEST   the batch copy (see copy.cpp for the options)
//   glyphtool filter FONT CODE PLUGIN OUT.csv  the glyph of CODE run through a filter plug-in
//   glyphtool middle FONT1 FONT2 RATE OUT [--modify-order]   the middle-weight font of two fonts
//   glyphtool macro FONT MACRO             a .vbs or .js macro run on FONT; messages and errors printed
//   glyphtool eudclink --list | FACE FILE | --unlink FACE   gaiji links listed, made or removed
//   glyphtool icon NAME OUTDIR             the program's icon as OUTDIR/<size>x<size>/apps/NAME.png
//
// Outlines are written as glyph-point CSV files. Exit status: 0 done, 1 refused (the
// program's message is printed), 2 a wrong command line.
//
// This file is the main of two programs. glyphtool links only the core layers and
// runs the verbs they suffice for, so that tracing or checking a font does not load
// the GUI libraries; a verb that needs them it hands to glyphtool-widgets beside it,
// with the same arguments. kVerbs below says which verb is which.

#include "glyphtool.h"

#include "document/kanveldoc.h"
#include "document/templatefonts.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/regularfile.h"
#include "platform/safesavefile.h"
#include "platform/systemleaks.h"
#include "platform/toolcommand.h"

#ifdef KANVEL_GLYPHTOOL_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <unistd.h>

void FindToolTemplates()
{
    QDir dir(QCoreApplication::applicationDirPath());
    for (int up = 0; up < 4; ++up) {
        if (QFileInfo(dir.filePath(kTemplateFontFolder)).isDir()) {
            SetProgramFolderForTemplates(dir.absolutePath() + QLatin1Char('/'));
            return;
        }
        if (!dir.cdUp())
            return;
    }
}

int VerbUsage(const char* usage)
{
    std::fprintf(stderr, "usage: glyphtool %s\n", usage);
    return 2;
}

bool OpenToolFile(QFile& file, QIODevice::OpenMode mode)
{
    KvFileType found = KvFileType::missing;
    if (OpenRegularFile(file, mode, &found))
        return true;
    const int err = errno;
    const QByteArray name = file.fileName().toUtf8();
    if (found != KvFileType::regularFile && found != KvFileType::missing)
        std::fprintf(stderr, "%s: %s, not a file\n", name.constData(), FileTypeWords(found));
    else
        std::fprintf(stderr, "%s: %s\n", name.constData(), std::strerror(err));
    return false;
}

bool WriteToolFile(const QString& path, QByteArrayView bytes)
{
    try {
        SafeSaveFile out(path);
        out.Write(bytes.data(), size_t(bytes.size()));
        out.Commit();
    } catch (const FileException& e) {
        ReportFileWriteError(e);
        return false;
    }
    return true;
}

bool WriteToolFile(const QString& path, QByteArrayView bytes, SafeSaveBatch& batch)
{
    try {
        batch.WriteFile(path, bytes.data(), size_t(bytes.size()));
    } catch (const FileException& e) {
        ReportFileWriteError(e);
        return false;
    }
    return true;
}

bool FinishToolFiles(SafeSaveBatch& batch)
{
    try {
        batch.Finish();
    } catch (const FileException& e) {
        ReportFileWriteError(e);
        return false;
    }
    return true;
}

namespace {

// Answers the collection dialog with the member asked for; messages go to standard
// error, as the default host writes them.
class ToolHost final : public KvHost {
public:
    explicit ToolHost(int member) : m_member(member) {}
    int MessageBox(const QString& text, Buttons buttons, Icon, const QString&) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? IdYes
               : buttons == Buttons::RetryCancel                            ? IdCancel
                                                                            : IdOk;
    }
    int ChooseCollectionMember(const QStringList&) override { return m_member; }

private:
    int m_member;
};

} // namespace

namespace {

// The document opened with the tool's host answering for it (the member chosen for a
// collection, questions answered Yes): the whole font, or only its em box.
std::unique_ptr<CKanvelDoc> OpenWithToolHost(const QString& path, int member, bool metricsOnly)
{
    ToolHost host(member);
    KvHost* previous = SetCurrentHost(&host);
    auto doc = metricsOnly ? std::make_unique<CKanvelDoc>(CKanvelDoc::WithoutPreferences{})
                           : std::make_unique<CKanvelDoc>();
    const bool opened = metricsOnly ? doc->OpenMetricsOnly(path) : doc->OnOpenDocument(path);
    SetCurrentHost(previous);
    if (!opened)
        return nullptr;
    return doc;
}

} // namespace

std::unique_ptr<CKanvelDoc> OpenToolFont(const QString& path, int member)
{
    return OpenWithToolHost(path, member, false);
}

std::unique_ptr<CKanvelDoc> OpenToolFontMetrics(const QString& path, int member)
{
    return OpenWithToolHost(path, member, true);
}

bool TakeIntOption(QStringList& args, const QString& option, int& value)
{
    const qsizetype at = args.indexOf(option);
    if (at < 0)
        return true;
    if (at + 1 >= args.size())
        return false;
    bool ok = false;
    const int number = args[at + 1].toInt(&ok);
    args.remove(at, 2);
    if (ok)
        value = number;
    return ok;
}

bool TakeMemberOption(QStringList& args, int& member)
{
    return TakeIntOption(args, QStringLiteral("--member"), member) && member >= 0;
}

namespace {

struct Verb {
    const char* name;
    int (*run)(const QStringList& args);   // null: glyphtool-widgets runs it
};

// A verb that needs QtGui or the widgets: glyphtool-widgets runs it, glyphtool hands
// it over. A new verb of that kind is its file and a row here wrapped in WidgetsVerb.
#ifdef KANVEL_GLYPHTOOL_WIDGETS
#define WidgetsVerb(run) run
#else
#define WidgetsVerb(run) nullptr
#endif

constexpr Verb kVerbs[] = {
    // The core layers' verbs.
    {"trace", RunTrace},
    {"bitmaps", RunBitmaps},
    {"minimize", RunMinimize},
    {"check", RunCheck},
    {"related", RunRelated},
    {"members", RunMembers},
    {"fontinfo", RunFontInfo},
    {"filter", RunFilter},
    {"middle", RunMiddle},
    // The verbs that need the GUI libraries.
    {"import", WidgetsVerb(RunImport)},
    {"webfont", WidgetsVerb(RunWebFont)},
    {"print", WidgetsVerb(RunPrint)},
    {"tablelist", WidgetsVerb(RunTableList)},
    {"copy", WidgetsVerb(RunCopy)},
    {"fromfont", WidgetsVerb(RunFromFont)},
    {"preview", WidgetsVerb(RunPreview)},
    {"bitmap-from-outline", WidgetsVerb(RunBitmapFromOutline)},
    {"eudclink", WidgetsVerb(RunEudcLink)},
    {"macro", WidgetsVerb(RunMacroVerb)},
    {"icon", WidgetsVerb(RunIcon)},
};

#undef WidgetsVerb

#ifndef KANVEL_GLYPHTOOL_WIDGETS
// The verbs that use nothing of an application object (no settings, no template
// fonts found beside the program, no event loop): they run without one, which
// spares a tool run its start-up (the C library's locale, the event dispatcher).
constexpr const char* kVerbsWithoutApplication[] = {"trace"};

bool RunsWithoutApplication(const Verb& verb)
{
    for (const char* name : kVerbsWithoutApplication)
        if (std::strcmp(verb.name, name) == 0)
            return true;
    return false;
}

// The arguments after the verb, decoded as QCoreApplication::arguments() decodes them.
QStringList VerbArguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}
#endif

#ifndef KANVEL_GLYPHTOOL_WIDGETS
// A verb runs one command and ends. An image's blocks (the file read, its bits, the
// tracer's planes) are each a few hundred kilobytes, which the C library would take
// from the system one by one and give back when freed, so that every next block
// costs its pages' first touches again. Kept in the process, freed memory serves the
// next block; the system gets it back when the verb ends.
void KeepFreedMemoryForTheNextBlocks()
{
    constexpr int kBlockFromSystemBytes = 32 << 20;   // larger blocks still come from the system
    constexpr int kGiveBackBytes = 64 << 20;          // free memory kept at the heap's top
    mallopt(M_MMAP_THRESHOLD, kBlockFromSystemBytes);
    mallopt(M_TRIM_THRESHOLD, kGiveBackBytes);
}

// The name of the program that runs the other verbs, beside this one.
constexpr const char* kWidgetsProgram = "glyphtool-widgets";

// Replaces this process with glyphtool-widgets, found beside the running program (by
// its real path, never through PATH), with the same arguments. Returns only when
// that fails.
int RunInWidgetsProgram(char** argv)
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "glyphtool: cannot find its own program: %s\n", std::strerror(errno));
        return 1;
    }
    std::string program(self, size_t(length));
    program.erase(program.rfind('/') + 1);
    program += kWidgetsProgram;
    execv(program.c_str(), argv);
    std::fprintf(stderr, "glyphtool: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    const char* verbName = argc > 1 ? argv[1] : "";
    const Verb* verb = nullptr;
    for (const Verb& v : kVerbs)
        if (std::strcmp(verbName, v.name) == 0)
            verb = &v;
#ifdef KANVEL_GLYPHTOOL_WIDGETS
    // Images and outlines are drawn off screen; no display is needed. The macro verb
    // opens the edit window, hence a widget application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    if (verb && !verb->run)
        return RunInWidgetsProgram(argv);
    KeepFreedMemoryForTheNextBlocks();
    if (verb && RunsWithoutApplication(*verb))
        return RunToolCommand([&] { return verb->run(VerbArguments(argc, argv)); });
    QCoreApplication app(argc, argv);
#endif
    if (verb)
        return RunToolCommand([&] { return verb->run(app.arguments().mid(2)); });
    QStringList names;
    for (const Verb& v : kVerbs)
        names << QLatin1String(v.name);
    return VerbUsage((names.join(QLatin1Char('|')) + QStringLiteral(" ARGS...")).toUtf8().constData());
}

// The sanitizer builds' leak checker ignores what system libraries keep for good.
extern "C" const char* __lsan_default_suppressions()
{
    return kSystemLibraryLeaks;
}
