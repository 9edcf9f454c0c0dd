#pragma once

// The whole program on a virtual X display of its own, driven from outside as a user
// would: an Xvfb on a free display, the built program in a fresh home (HOME, the XDG
// folders and a private runtime folder), xdotool for keys, clicks and typing, and
// ImageMagick's import for screenshots kept in the build tree's test-artifacts/.
// Everything it starts ends with it, also when an assertion leaves the test early;
// and should the test process itself die, the children are killed with it.
//
//     class MyProgramTest : public KvVirtualDisplayTest {};
//     TEST_F(MyProgramTest, ...)
//     {
//         ASSERT_TRUE(m_display.StartProgram({font}));
//         const QString main = m_display.WaitForWindow(QStringLiteral("^Kanvel"));
//         ...
//     }

#include "waitallowance.h"

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KvVirtualDisplay {
public:
    // Makes the program's fresh home (nothing is started yet).
    KvVirtualDisplay();
    ~KvVirtualDisplay();
    KvVirtualDisplay(const KvVirtualDisplay&) = delete;
    KvVirtualDisplay& operator=(const KvVirtualDisplay&) = delete;

    // The programs this needs that are missing (Xvfb, xdotool, import), by name.
    static QStringList MissingTools();
    // The built program.
    static QString BuiltProgram();

    // Starts the X server on the first free display: the server names its display and
    // answers within minutes, or it is started once more. False when neither start
    // came up; StartFailure() then says which step of the last one gave up.
    bool Start(QSize screen = {1280, 1024});
    QString StartFailure() const { return m_startFailure; }
    QString Display() const { return m_display; }

    // The program's home: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
    // XDG_STATE_HOME and XDG_RUNTIME_DIR (mode 0700) all lie below it.
    QString ProgramHome() const { return m_home; }
    // Runs code with this process's home and XDG folders pointing at the program's,
    // to prepare its settings or files as the program will find them.
    void InProgramHome(const std::function<void()>& code) const;
    // One more variable of the program's environment (before StartProgram).
    void SetProgramVariable(const QString& name, const QString& value);

    // Starts the program (the built one unless another is named) on the display.
    bool StartProgram(const QStringList& arguments, const QString& executable = QString());
    qint64 ProgramPid() const { return m_program.processId(); }
    bool ProgramRunning() const { return m_program.state() != QProcess::NotRunning; }
    // Starts openbox on the display, for tests of what a window manager does (frames,
    // minimising, placement between programs), with a configuration, theme and title
    // fonts of the display's own, whatever the machine has set up; false when it is
    // missing or fails.
    bool StartWindowManager();
    // Starts one more instance of the program in the same home (so the instances see
    // one another); its process id, or 0. It ends with the display.
    qint64 StartOtherProgram(const QStringList& arguments);
    // Kills one of those at once, as a crash would.
    void KillOtherProgram(qint64 pid);
    // The visible windows of any process whose title matches.
    QStringList WindowsOf(qint64 pid, const QString& titlePattern = QStringLiteral(".")) const;
    // The first such window to appear within the time; empty when none did.
    QString WaitForWindowOf(qint64 pid, const QString& titlePattern, int timeoutMs = 30000) const;

    // Waits for the program to end; false when it still runs after the time.
    bool WaitForProgramEnd(int timeoutMs = 15000);
    // Its exit, once it ended: the code, and whether it ended normally (not by a signal).
    int ProgramExitCode() const { return m_program.exitCode(); }
    bool ProgramExitedNormally() const { return m_program.exitStatus() == QProcess::NormalExit; }

    // xdotool with arguments on this display: its standard output, trimmed. ok tells
    // whether it ran and succeeded.
    QString Xdotool(const QStringList& arguments, bool* ok = nullptr) const;
    // The program's visible windows whose title matches the pattern (a regular
    // expression, as xdotool takes it).
    QStringList ProgramWindows(const QString& titlePattern = QStringLiteral(".")) const;
    // The first such window to appear within the time; empty when none did.
    QString WaitForWindow(const QString& titlePattern, int timeoutMs = 30000) const;
    // The first of the program's windows whose title matches that is not among those
    // known (a message box titled as the program, a bar), once it appears; empty when
    // none did within the time.
    QString WaitForNewWindow(const QStringList& known, const QString& titlePattern = QStringLiteral("."),
                             int timeoutMs = 30000) const;
    // The program's main window ("… Kanvel"), focused once the program has settled
    // after showing it; empty when it did not appear in time.
    QString WaitForMainWindow(int timeoutMs = 30000) const;
    // Waits until no window of the program has a matching title.
    bool WaitForWindowGone(const QString& titlePattern, int timeoutMs = 15000) const;
    QString WindowTitle(const QString& window) const;
    // The titles of all the program's windows, one a line.
    QString ProgramWindowTitles() const;
    // The window's place on the screen and size.
    std::optional<QRect> WindowGeometry(const QString& window) const;
    // A property of a window as xprop prints it ("NAME(TYPE) = ..."); empty when xprop
    // is missing or fails.
    QString WindowProperty(const QString& window, const QString& property) const;
    // The client windows of the display from the bottom to the top, as the window
    // manager stacks them (xprop); empty when xprop is missing or fails.
    QList<qulonglong> StackingOrder() const;
    // Gives the window the keyboard focus.
    bool Focus(const QString& window) const;
    // Presses keys as xdotool names them ("alt+f", "Return", "ctrl+s"), one after
    // another, to whichever window has the focus.
    bool Keys(const QStringList& keys) const;
    bool Type(const QString& text) const;
    // Moves the pointer to a point of the screen and clicks a button there.
    bool Click(QPoint onScreen, int button = 1, int count = 1) const;
    // Presses a button at one point of the screen, moves the pointer to another in
    // STEPS even steps STEPMS apart (as a hand drags) and lets the button go there.
    bool Drag(QPoint from, QPoint to, int steps = 10, int button = 1, int stepMs = 30) const;

    // Sets the display's keyboard layout ("jp", "us") with setxkbmap, as a user with
    // that keyboard has it; false when setxkbmap is missing or refuses.
    bool SetKeyboardLayout(const QString& layout) const;

    // Keeps a picture of the whole screen as test-artifacts/<name>.png in the build
    // tree; its path, or empty when it could not be taken.
    QString Screenshot(const QString& name) const;

    // A part of the screen once two screenshots in a row agree on it and it shows what
    // is awaited (a loaded machine repaints late); the last one taken when that never
    // happens within 30 pictures or the allowance's 20 s. The screenshot is kept as <name>.png.
    QImage SettledRegion(const QRect& region, const QString& name,
                         const std::function<bool(const QImage&)>& awaited = {}) const;

    // Polls the condition until it holds or the time is up.
    static bool WaitUntil(const std::function<bool()>& condition, int timeoutMs, int stepMs = 100);

    // The times the waits above are given (and the tests give them) are what the step
    // takes on a quiet machine with room to spare; each wait allows
    // testenv::kLoadAllowance times as long (waitallowance.h).
    static int Allowing(int timeoutMs) { return testenv::Allowing(timeoutMs); }

private:
    QProcessEnvironment DisplayEnvironment() const;
    QString RunOnDisplay(const QString& program, const QStringList& arguments, bool* ok, int timeoutMs) const;
    void Stop(QProcess& process);
    bool StartServer(QSize screen);

    QString m_home;
    QString m_display;
    QProcess m_server;
    QProcess m_program;
    QProcess m_windowManager;
    std::vector<std::unique_ptr<QProcess>> m_others;
    QProcessEnvironment m_programEnvironment;
    int m_turn = -1;   // the lock that gives this display its turn
    QString m_startFailure;
};

// A test on its own virtual display: fails (or skips, by hand) when a tool or the
// built program is missing, and starts the X server.
class KvVirtualDisplayTest : public ::testing::Test {
protected:
    void SetUp() override;

    KvVirtualDisplay m_display;
};
