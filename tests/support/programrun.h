#pragma once
// Runs another program for a test (the program's developer tools, the independent
// checkers): its exit code and what it printed. Standard error carries the program's
// messages only: no summary of the leak checker's suppressions in the sanitizer
// builds.

#include "testenv.h"
#include "waitallowance.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

#include <sys/resource.h>

namespace programrun {

struct ProgramRun {
    int exitCode = -1;      // -1: it did not start, or did not end in time
    QString out;
    QString err;
    QByteArray outBytes;    // standard output as printed
};

struct RunOptions {
    // A bound for a program that hangs: minutes, which a loaded machine's slowest run
    // of a test's program stays far within.
    int timeoutMs = 240000;
    QByteArray input;       // given on standard input, which is then closed
    // A program that may be missing (a probe for an installed tool): its not starting
    // or ending is no failure of the test, only exitCode -1.
    bool probe = false;
    // When not 0, the most address space the program may take (a program the test
    // expects to stay small cannot take the machine's memory when it fails to); not
    // set under AddressSanitizer, whose shadow needs terabytes of address space.
    qint64 addressSpaceBytes = 0;
};

inline RunOptions Probe()
{
    RunOptions options;
    options.probe = true;
    return options;
}

inline ProgramRun Run(const QString& program, const QStringList& args, const RunOptions& options = {})
{
    ProgramRun run;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("print_suppressions=0"));
    p.setProcessEnvironment(env);
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the program reserves terabytes of address space for the
    // sanitizer's shadow as it starts: a limit would keep it from starting at all.
    if (options.addressSpaceBytes > 0) {
        const rlim_t bytes = rlim_t(options.addressSpaceBytes);
        p.setChildProcessModifier([bytes] {
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_AS, &limit);
        });
    }
#endif
    p.start(program, args);
    if (!options.input.isEmpty() && p.waitForStarted(testenv::Allowing(30000))) {
        p.write(options.input);
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(options.timeoutMs) || p.exitStatus() != QProcess::NormalExit) {
        // Which it was: not started, still running at the bound, or ended by a signal.
        const std::string what = p.state() == QProcess::NotRunning && p.error() == QProcess::FailedToStart
                                     ? "did not start: " + p.errorString().toStdString()
                                 : p.state() != QProcess::NotRunning
                                     ? "was still running after " + std::to_string(options.timeoutMs / 1000) + " s"
                                     : "ended by a signal";
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
        if (!options.probe)
            ADD_FAILURE() << program.toStdString() << " did not finish: it " << what;
        return run;
    }
    run.exitCode = p.exitCode();
    run.outBytes = p.readAllStandardOutput();
    run.out = QString::fromUtf8(run.outBytes);
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// The program's developer tool in the build tree.
inline QString GlyphTool()
{
    return testenv::BinaryDir() + QStringLiteral("/tools/glyphtool/glyphtool");
}

} // namespace programrun
