// glyphtool given paths that name no regular file where it reads a file: a named pipe
// (or a link to one), a socket, a folder, a link to nothing. Each is refused at once
// with a message, where the tool used to wait in the open of the pipe until killed
// (in the program: the whole window frozen, the stop command out of reach). The
// deadline is generous; a wait is what it catches.

#include "glyphtoolmacro.h"
#include "ipafonts.h"
#include "notfiles.h"
#include "require.h"
#include "testfiles.h"

#include "platform/eudclinks.h"
#include "waitallowance.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

programrun::ProgramRun RunWithDeadline(const QStringList& args)
{
    programrun::RunOptions deadline;
    deadline.timeoutMs = testenv::Allowing(30000);
    return programrun::Run(programrun::GlyphTool(), args, deadline);
}

QString WriteMacro(const QString& folder, const QString& text)
{
    const QString path = folder + QStringLiteral("/macro.vbs");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path;
}

// Application.LinkEUDC and a document's ImportCSVFile refuse each with their errors.
TEST(GlyphtoolNotFiles, MacroMembersRefuseWhatIsNoRegularFileAtOnce)
{
    const QString folder = testenv::MakeTempDir(QStringLiteral("macrolink"));
    const notfiles::NotFiles n(folder);
    ASSERT_FALSE(HasFailure());
    QString macro = QStringLiteral("Sub Main\nOn Error Resume Next\n");
    for (const QString& path : {n.pipe, n.toPipe, n.socket, folder, n.dangling}) {
        macro += QStringLiteral("Err.Clear\nApplication.LinkEUDC \"SystemDefaultEUDCFont\", \"%1\"\n"
                                "MsgBox Err.Number & \" \" & Err.Description\n")
                     .arg(path);
    }
    macro += QStringLiteral("Err.Clear\nApplication.ActiveDocument.ImportCSVFile \"%1\"\nMsgBox Err.Number\nEnd Sub\n")
                 .arg(n.pipe);
    const programrun::ProgramRun run =
        RunWithDeadline({QStringLiteral("macro"), macrotool::CopyOwnFont(), WriteMacro(folder, macro)});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString refused = QStringLiteral("1005 指定されたファイルは外字ファイルではありません。\n");
    EXPECT_EQ(run.out, refused.repeated(5) + QStringLiteral("2031\n"));
    EXPECT_EQ(GetEudcFilePath(kSystemDefaultEudcFace), QString());
    EXPECT_FALSE(QFileInfo::exists(n.nothing));
}

// Every input a verb reads: the font, a picture, a vector or CSV file, a preview file,
// a macro, a collection, a plug-in.
TEST(GlyphtoolNotFiles, EveryInputThatIsNoFileIsRefusedAtOnce)
{
    const QString folder = testenv::MakeTempDir(QStringLiteral("toolinputs"));
    const notfiles::NotFiles n(folder);
    ASSERT_FALSE(HasFailure());
    const QString font = macrotool::CopyOwnFont();
    const QString out = folder + QStringLiteral("/out");
    struct Case {
        const char* what;
        QStringList args;   // NOTFILE stands for the path
    };
    const QString notFile = QStringLiteral("NOTFILE");
    const Case cases[] = {
        {"font", {QStringLiteral("minimize"), notFile, out}},
        {"collection", {QStringLiteral("members"), notFile}},
        {"picture", {QStringLiteral("trace"), font, notFile, out}},
        {"vector file", {QStringLiteral("import"), font, notFile, out}},
        {"preview file", {QStringLiteral("preview"), font, notFile, QStringLiteral("4E00"), out}},
        {"macro", {QStringLiteral("macro"), font, notFile}},
        {"plug-in", {QStringLiteral("filter"), font, QStringLiteral("4E00"), notFile, out}},
    };
    // Each input with each stand-in; under the sanitizer, where every run of the tool
    // costs several times as much, each input with one of them in turn, so that every
    // input's refusal and every stand-in's are still walked.
    const QString standIns[] = {n.pipe, n.toPipe, n.socket, n.dangling};
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        for (size_t s = 0; s < std::size(standIns); ++s) {
            if (testenv::kCaseSampleStep > 1 && s != k % std::size(standIns))
                continue;
            const QString& path = standIns[s];
            SCOPED_TRACE(std::string(c.what) + " " + path.toStdString());
            // A macro is known by its extension: reached through a link that has it.
            QString given = path;
            if (c.args.front() == QLatin1String("macro")) {
                given = path + QStringLiteral(".vbs");
                QFile::remove(given);
                ASSERT_TRUE(QFile::link(path, given));
            }
            QStringList args = c.args;
            args.replaceInStrings(notFile, given);
            const programrun::ProgramRun run = RunWithDeadline(args);
            EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
            EXPECT_FALSE(run.err.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(out));
        }
    }
}

// The refusal names what stands in the file's place, not "access denied".
TEST(GlyphtoolNotFiles, RefusalsSayWhatStandsThere)
{
    const QString folder = testenv::MakeTempDir(QStringLiteral("toolcauses"));
    const notfiles::NotFiles n(folder);
    ASSERT_FALSE(HasFailure());
    const QString font = macrotool::CopyOwnFont();
    const QString out = folder + QStringLiteral("/out");
    const QString pipe = QStringLiteral("ファイルではなく名前付きパイプです。");
    const QString isFolder = QStringLiteral("ファイルではなくフォルダです。");
    const struct {
        const char* what;
        QStringList args;
        QString cause;
    } cases[] = {
        {"font that is a pipe", {QStringLiteral("minimize"), n.pipe, out}, pipe},
        {"font that is a folder", {QStringLiteral("minimize"), folder, out}, isFolder},
        {"picture that is a pipe", {QStringLiteral("trace"), font, n.toPipe, out}, pipe},
        // and the writers say it as the readers do
        {"output that is a pipe", {QStringLiteral("minimize"), font, n.pipe}, pipe},
        {"output that is a link to a pipe", {QStringLiteral("minimize"), font, n.toPipe}, pipe},
        {"output that is a folder", {QStringLiteral("minimize"), font, folder}, isFolder},
        {"output that is a link to nothing", {QStringLiteral("minimize"), font, n.dangling},
         QStringLiteral("リンク先のファイルがありません。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const programrun::ProgramRun run = RunWithDeadline(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("原因：") + c.cause)) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("アクセス禁止"))) << run.err.toStdString();
    }
}

// Sparse files of 8 GB, under an address space far smaller: a macro is read to its
// first zero byte and runs; a collection too large to hold ends with the program's
// message, not an uncaught exception; a file that is no collection is read no
// further than its header (it names no member); the batch copy's lists are refused
// from their length.
TEST(GlyphtoolNotFiles, HugeInputsAreReadOnlyAsFarAsNeeded)
{
    const QString folder = testenv::MakeTempDir(QStringLiteral("toolhuge"));
    const auto sparse = [&](const QString& name, const QByteArray& head) {
        return testfiles::WriteSparseFile(folder + u'/' + name, head);
    };
    programrun::RunOptions small;
    small.timeoutMs = testenv::Allowing(60000);
    small.addressSpaceBytes = qint64(6) << 30;
    const QByteArray macro("Sub Main\nMsgBox \"read\"\nEnd Sub\n\0", 32);
    programrun::ProgramRun run = programrun::Run(
        programrun::GlyphTool(),
        {QStringLiteral("macro"), macrotool::CopyOwnFont(), sparse(QStringLiteral("huge.vbs"), macro)}, small);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("read\n"));

    run = programrun::Run(programrun::GlyphTool(),
                          {QStringLiteral("members"), sparse(QStringLiteral("huge.ttc"), QByteArray("ttcf\0\1\0\0\0\0\0\1", 12))},
                          small);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("原因：ファイルが大きすぎます（4096 MBまで）。"))) << run.err.toStdString();
    run = programrun::Run(programrun::GlyphTool(), {QStringLiteral("members"), sparse(QStringLiteral("zeros.ttc"), {})},
                          small);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QString());

    // The batch copy's lists, a character list and a code-pair list, each refused from
    // its length with its own bound; the new destination the run made is gone again.
    const QString source = macrotool::CopyOwnFont();
    const QString dest = folder + QStringLiteral("/copied.ttf");
    const struct {
        const char* name;
        int boundMb;
    } lists[] = {{"huge.txt", 16}, {"huge.csv", 256}};
    for (const auto& list : lists) {
        SCOPED_TRACE(list.name);
        run = programrun::Run(programrun::GlyphTool(),
                              {QStringLiteral("copy"), QStringLiteral("--list"),
                               sparse(QString::fromLatin1(list.name), QByteArray("A")), source, dest},
                              small);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("原因：ファイルが大きすぎます（%1 MBまで）。").arg(list.boundMb)))
            << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dest));
    }
}

// The printed sheets, which the tool writes itself (not aside and renamed): a pipe in
// their place is refused instead of waited on, a link to nothing is not written
// through to create its target.
TEST(GlyphtoolNotFiles, APrintIntoWhatIsNoFileIsRefusedAtOnce)
{
    const QString folder = testenv::MakeTempDir(QStringLiteral("tooloutputs"));
    const notfiles::NotFiles n(folder);
    ASSERT_FALSE(HasFailure());
    const QString font = macrotool::CopyOwnFont();
    for (const QString& path : {n.pipe, n.toPipe, n.dangling}) {
        SCOPED_TRACE(path.toStdString());
        const programrun::ProgramRun run = RunWithDeadline({QStringLiteral("print"), font, path});
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(n.nothing));
    }
}

// The outputs written aside and renamed: a font and a copy's destination, a glyph's
// CSV file, the font that Save As writes. A link to nothing in their place is refused
// like the printed sheets above: writing through it would create its target, a file
// nobody named.
TEST(GlyphtoolNotFiles, AnOutputThatIsALinkToNothingIsRefusedAndItsTargetNeverMade)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    const QString bold = testenv::BinaryDir() + QStringLiteral("/Filter/bold.so");
    KV_REQUIRE(QFileInfo::exists(bold)) << "the filter plug-ins are not built";
    const QString folder = testenv::MakeTempDir(QStringLiteral("linkoutputs"));
    const notfiles::NotFiles n(folder);
    ASSERT_FALSE(HasFailure());
    const QString font = macrotool::CopyOwnFont();
    const QString other = macrotool::CopyOwnFont(QStringLiteral("other font.ttf"));
    const QString roundTrip = testenv::BinaryDir() + QStringLiteral("/tools/fontroundtrip/fontroundtrip");
    struct Case {
        const char* what;
        QString program;
        QStringList args;
    };
    const Case cases[] = {
        {"copy", programrun::GlyphTool(),
         {QStringLiteral("copy"), QStringLiteral("--range"), QStringLiteral("41-41"), ipafonts::kIpaexGothic, n.dangling}},
        {"middle", programrun::GlyphTool(), {QStringLiteral("middle"), font, other, QStringLiteral("50"), n.dangling}},
        {"csv", programrun::GlyphTool(),
         {QStringLiteral("filter"), ipafonts::kIpaexGothic, QStringLiteral("53E3"), bold, n.dangling}},
        {"save as", roundTrip, {font, n.dangling}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        programrun::RunOptions deadline;
        deadline.timeoutMs = testenv::Allowing(60000);
        const programrun::ProgramRun run = programrun::Run(c.program, c.args, deadline);
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(n.nothing));
        EXPECT_TRUE(QFileInfo(n.dangling).isSymLink());
    }
}

} // namespace
