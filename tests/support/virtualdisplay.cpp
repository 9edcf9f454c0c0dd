#include "virtualdisplay.h"

#include "require.h"
#include "testenv.h"
#include "waitallowance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folders of the program's home, each with the variable that names it.
struct KvHomeVariable {
    const char* variable;
    const char* folder;
};
constexpr KvHomeVariable kHomeVariables[] = {
    {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
    {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", "state"},   {"XDG_RUNTIME_DIR", "runtime"},
};

constexpr const char* kDisplayTools[] = {"Xvfb", "xdotool", "import"};

// openbox's configuration on the display: its own theme, the title fonts among the
// tests' fonts (testenv.cpp), no iconify animation (the frame would still be moving
// when a test reads it), no key bindings (none takes a key meant for the program),
// one desktop, and a click that focuses and raises.
constexpr const char* kWindowManagerConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <theme>
    <name>%1</name>
    <titleLayout>NLIMC</titleLayout>
    <keepBorder>yes</keepBorder>
    <animateIconify>no</animateIconify>
    <font place="ActiveWindow"><name>IPAexGothic</name><size>9</size><weight>normal</weight><slant>normal</slant></font>
    <font place="InactiveWindow"><name>IPAexGothic</name><size>9</size><weight>normal</weight><slant>normal</slant></font>
    <font place="MenuHeader"><name>IPAexGothic</name><size>9</size><weight>normal</weight><slant>normal</slant></font>
    <font place="MenuItem"><name>IPAexGothic</name><size>9</size><weight>normal</weight><slant>normal</slant></font>
    <font place="ActiveOnScreenDisplay"><name>IPAexGothic</name><size>9</size><weight>normal</weight><slant>normal</slant></font>
    <font place="InactiveOnScreenDisplay"><name>IPAexGothic</name><size>9</size><weight>normal</weight><slant>normal</slant></font>
  </theme>
  <desktops><number>1</number><firstdesk>1</firstdesk><popupTime>0</popupTime></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <keyboard><chainQuitKey>C-g</chainQuitKey></keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <doubleClickTime>500</doubleClickTime>
    <screenEdgeWarpTime>0</screenEdgeWarpTime>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
)";

// The theme: plain colours and openbox's built-in buttons, so no theme package of the
// machine shapes the frames.
constexpr const char* kWindowManagerThemeName = "KanvelTestFrames";
constexpr const char* kWindowManagerTheme = R"(border.width: 1
border.color: #404040
padding.width: 3
padding.height: 3
window.handle.width: 4
window.client.padding.width: 0
window.client.padding.height: 0
window.active.title.bg: flat solid
window.active.title.bg.color: #3c64a0
window.inactive.title.bg: flat solid
window.inactive.title.bg.color: #c8c8c8
window.active.label.bg: parentrelative
window.inactive.label.bg: parentrelative
window.active.label.text.color: #ffffff
window.inactive.label.text.color: #303030
window.label.text.justify: left
window.active.button.unpressed.bg: parentrelative
window.inactive.button.unpressed.bg: parentrelative
window.active.button.unpressed.image.color: #ffffff
window.inactive.button.unpressed.image.color: #303030
window.active.handle.bg: flat solid
window.active.handle.bg.color: #c8c8c8
window.inactive.handle.bg: flat solid
window.inactive.handle.bg.color: #c8c8c8
window.active.grip.bg: flat solid
window.active.grip.bg.color: #a0a0a0
window.inactive.grip.bg: flat solid
window.inactive.grip.bg.color: #a0a0a0
window.active.client.color: #c8c8c8
window.inactive.client.color: #c8c8c8
menu.border.color: #404040
menu.title.bg: flat solid
menu.title.bg.color: #3c64a0
menu.title.text.color: #ffffff
menu.items.bg: flat solid
menu.items.bg.color: #ffffff
menu.items.text.color: #000000
menu.items.active.bg: flat solid
menu.items.active.bg.color: #3c64a0
menu.items.active.text.color: #ffffff
osd.bg: flat solid
osd.bg.color: #ffffff
osd.label.text.color: #000000
)";

bool WriteFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// The children die with the test process, however it ends (a crash, ctest's timeout),
// so no X server or program outlives it.
void DieWithParent(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

} // namespace

KvVirtualDisplay::KvVirtualDisplay()
{
    m_home = testenv::MakeTempDir(QStringLiteral("display"));
    m_programEnvironment = QProcessEnvironment::systemEnvironment();
    for (const KvHomeVariable& v : kHomeVariables) {
        const QString folder = m_home + QLatin1Char('/') + QLatin1String(v.folder);
        QDir().mkpath(folder);
        m_programEnvironment.insert(QLatin1String(v.variable), folder);
    }
    ::chmod(QFile::encodeName(m_home + QStringLiteral("/runtime")).constData(), 0700);
    m_programEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_programEnvironment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_programEnvironment.remove(QStringLiteral("SESSION_MANAGER"));
}

KvVirtualDisplay::~KvVirtualDisplay()
{
    for (const auto& other : m_others)
        Stop(*other);
    Stop(m_program);
    Stop(m_windowManager);
    Stop(m_server);
    if (m_turn >= 0)
        ::close(m_turn);   // the next display's turn
}

void KvVirtualDisplay::Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QStringList KvVirtualDisplay::MissingTools()
{
    QStringList missing;
    for (const char* tool : kDisplayTools) {
        if (Tool(tool).isEmpty())
            missing << QLatin1String(tool);
    }
    return missing;
}

QString KvVirtualDisplay::BuiltProgram()
{
    return testenv::BinaryDir() + QStringLiteral("/kanvel");
}

bool KvVirtualDisplay::Start(QSize screen)
{
    // X servers started and stopped side by side (parallel tests, other checkouts'
    // tests) were seen to leave a program unable to reach its own display ("could not
    // connect to display"), so the virtual displays of one machine take turns: each
    // holds an exclusive lock from its start to its end.
    const QByteArray turnFile = QFile::encodeName(QDir::tempPath() + QStringLiteral("/kanvel-virtual-display.lock"));
    // The wait for the turn has no bound of its own (ctest's time for the suite bounds
    // it): it is said, so that a suite that took long shows where its time went.
    m_turn = ::open(turnFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    bool taken = false;
    if (m_turn >= 0) {
        taken = ::flock(m_turn, LOCK_EX | LOCK_NB) == 0;
        if (!taken && errno == EWOULDBLOCK) {
            QElapsedTimer waited;
            waited.start();
            std::fprintf(stderr, "virtual display: waiting for another virtual display to end\n");
            taken = ::flock(m_turn, LOCK_EX) == 0;
            std::fprintf(stderr, "virtual display: its turn came after %lld s\n", waited.elapsed() / 1000);
        }
    }
    if (!taken) {
        m_startFailure = QStringLiteral("the virtual displays' lock %1 could not be taken: %2")
                             .arg(QFile::decodeName(turnFile), QString::fromLocal8Bit(std::strerror(errno)));
        if (m_turn >= 0)
            ::close(m_turn);
        m_turn = -1;
        return false;
    }
    // Each step of the start waits minutes (a loaded machine was seen to take more than
    // 15 s over one), and a server that did not come up even so is started once more:
    // a second start that fails too says something is wrong with the machine's X
    // server, not with its load. The failure names the step that gave up.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (StartServer(screen))
            return true;
        std::fprintf(stderr, "virtual display: start %d: %s\n", attempt, qPrintable(m_startFailure));
        Stop(m_server);
        m_display.clear();
    }
    return false;
}

bool KvVirtualDisplay::StartServer(QSize screen)
{
    // Its messages are kept to be shown when it does not come up.
    const QString messages = m_home + QStringLiteral("/xvfb.log");
    QFile::remove(messages);
    m_server.setStandardErrorFile(messages);
    const auto said = [&] {
        QFile log(messages);
        const QByteArray text = log.open(QIODevice::ReadOnly) ? log.readAll().right(2000).trimmed() : QByteArray();
        return text.isEmpty() ? QStringLiteral(" (it printed nothing)")
                              : QStringLiteral("; its messages:\n") + QString::fromLocal8Bit(text);
    };
    const auto seconds = [](int quietMs) { return QString::number(Allowing(quietMs) / 1000); };
    // -displayfd: the server takes the first free display and writes its number.
    // -noreset: a server whose last client leaves (each xdotool and xprop call here is
    // one) starts itself over, and a program or window manager connecting meanwhile
    // is refused ("Failed to open the display"); a desktop's server never does that.
    DieWithParent(m_server);
    m_server.start(Tool("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                  QStringLiteral("0"),
                                  QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                                  QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_server.waitForStarted(Allowing(15000))) {
        m_startFailure = QStringLiteral("Xvfb did not start as a process within %1 s: %2")
                             .arg(seconds(15000), m_server.errorString());
        return false;
    }
    // Its display's number once it has set up its screen: well under a second on a
    // quiet machine; more than 15 s was seen on two cores shared with a test run's
    // compilers and tests.
    QByteArray out;
    WaitUntil(
        [&] {
            m_server.waitForReadyRead(100);
            out += m_server.readAllStandardOutput();
            return out.contains('\n') || m_server.state() == QProcess::NotRunning;
        },
        30000, 0);
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok) {
        m_startFailure = m_server.state() == QProcess::NotRunning
                             ? QStringLiteral("Xvfb ended (exit code %1) before it named its display%2")
                                   .arg(m_server.exitCode())
                                   .arg(said())
                             : QStringLiteral("Xvfb did not name its display within %1 s%2").arg(seconds(30000), said());
        return false;
    }
    m_display = QStringLiteral(":%1").arg(number);
    m_programEnvironment.insert(QStringLiteral("DISPLAY"), m_display);
    // Ready when it answers.
    const bool answered = WaitUntil([&] {
        bool done = false;
        return (!Xdotool({QStringLiteral("getdisplaygeometry")}, &done).isEmpty() && done)
               || m_server.state() == QProcess::NotRunning;
    }, 30000) && m_server.state() != QProcess::NotRunning;
    if (!answered) {
        m_startFailure = m_server.state() == QProcess::NotRunning
                             ? QStringLiteral("Xvfb named display %1 and ended (exit code %2) before it answered%3")
                                   .arg(m_display)
                                   .arg(m_server.exitCode())
                                   .arg(said())
                             : QStringLiteral("Xvfb named display %1 but did not answer xdotool within %2 s%3")
                                   .arg(m_display, seconds(30000), said());
        return false;
    }
    m_startFailure.clear();
    return true;
}

void KvVirtualDisplay::InProgramHome(const std::function<void()>& code) const
{
    QList<std::pair<QByteArray, QByteArray>> saved;
    for (const KvHomeVariable& v : kHomeVariables) {
        saved.append({v.variable, qgetenv(v.variable)});
        qputenv(v.variable, QFile::encodeName(m_programEnvironment.value(QLatin1String(v.variable))));
    }
    code();
    for (const auto& [name, value] : saved)
        qputenv(name.constData(), value);
}

void KvVirtualDisplay::SetProgramVariable(const QString& name, const QString& value)
{
    m_programEnvironment.insert(name, value);
}

bool KvVirtualDisplay::StartProgram(const QStringList& arguments, const QString& executable)
{
    DieWithParent(m_program);
    m_program.setProcessEnvironment(m_programEnvironment);
    m_program.setWorkingDirectory(m_home + QStringLiteral("/home"));
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.setStandardOutputFile(QProcess::nullDevice());
    const QString program = executable.isEmpty() ? BuiltProgram() : executable;
    m_program.start(program, arguments);
    if (!m_program.waitForStarted(Allowing(10000)))
        return false;
    // A program whose X connection was refused at once ("could not connect to
    // display") ends within a moment with exit code 1, before it did anything. That was
    // seen about one start in a few dozen on a loaded machine while the server still
    // started itself over after each xdotool call (Start() now gives it -noreset);
    // such a start is still made once more. A program that fails to start for a reason
    // of its own fails the second time too.
    if (m_program.waitForFinished(2000) && m_program.exitCode() != 0) {
        bool answered = false;
        Xdotool({QStringLiteral("getdisplaygeometry")}, &answered);
        if (!answered)
            return false;
        std::fprintf(stderr, "virtual display %s: the program ended at once (exit code %d); starting it again\n",
                     qPrintable(m_display), m_program.exitCode());
        m_program.start(program, arguments);
        return m_program.waitForStarted(Allowing(10000));
    }
    return true;
}

bool KvVirtualDisplay::StartWindowManager()
{
    DieWithParent(m_windowManager);
    QProcessEnvironment env = m_programEnvironment;
    env.insert(QStringLiteral("DISPLAY"), m_display);
    m_windowManager.setProcessEnvironment(env);
    // Its messages are kept to be shown when it does not come up.
    const QString messages = m_home + QStringLiteral("/openbox.log");
    m_windowManager.setStandardOutputFile(messages);
    m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
    // The configuration is named on the command line and the theme lies in the
    // display's own data folder, which openbox searches first: neither the machine's
    // /etc/xdg nor a theme package of the same name takes part.
    const QString config = m_home + QStringLiteral("/openbox-rc.xml");
    const QString theme = m_home + QStringLiteral("/data/themes/%1/openbox-3/themerc")
                                       .arg(QLatin1String(kWindowManagerThemeName));
    if (!WriteFile(config, QString::fromLatin1(kWindowManagerConfig).arg(QLatin1String(kWindowManagerThemeName)).toUtf8())
        || !WriteFile(theme, QByteArray(kWindowManagerTheme)))
        return false;
    m_windowManager.start(QStringLiteral("openbox"),
                          {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), config});
    if (!m_windowManager.waitForStarted(Allowing(10000)))
        return false;
    // Ready once it has put up its check window on the root window. On two cores
    // shared with compilers that can take more than ten seconds: the wait allows
    // minutes. (Without an event loop, the process's end is only seen by asking.)
    const auto ended = [&] { return m_windowManager.state() == QProcess::NotRunning || m_windowManager.waitForFinished(0); };
    const bool ready = WaitUntil(
        [&] {
            bool ok = false;
            const QString out = RunOnDisplay(QStringLiteral("xprop"),
                                             {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &ok,
                                             5000);
            return (ok && out.contains(QLatin1String("window id"))) || ended();
        },
        30000) && !ended();
    if (!ready) {
        QFile log(messages);
        const QByteArray said = log.open(QIODevice::ReadOnly) ? log.readAll().right(2000) : QByteArray();
        std::fprintf(stderr, "virtual display %s: openbox %s; its messages:\n%s\n", qPrintable(m_display),
                     m_windowManager.state() == QProcess::NotRunning
                         ? qPrintable(QStringLiteral("ended with exit code %1").arg(m_windowManager.exitCode()))
                         : qPrintable(QStringLiteral("did not put up its check window within %1 s").arg(Allowing(30000) / 1000)),
                     said.constData());
    }
    return ready;
}

qint64 KvVirtualDisplay::StartOtherProgram(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    DieWithParent(*process);
    process->setProcessEnvironment(m_programEnvironment);
    process->setWorkingDirectory(m_home + QStringLiteral("/home"));
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(BuiltProgram(), arguments);
    if (!process->waitForStarted(Allowing(10000)))
        return 0;
    const qint64 pid = process->processId();
    m_others.push_back(std::move(process));
    return pid;
}

void KvVirtualDisplay::KillOtherProgram(qint64 pid)
{
    for (const auto& other : m_others) {
        if (other->processId() == pid) {
            other->kill();
            other->waitForFinished(Allowing(5000));
        }
    }
}

QStringList KvVirtualDisplay::WindowsOf(qint64 pid, const QString& titlePattern) const
{
    return Xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), titlePattern})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString KvVirtualDisplay::WaitForWindowOf(qint64 pid, const QString& titlePattern, int timeoutMs) const
{
    QString found;
    WaitUntil(
        [&] {
            const QStringList windows = WindowsOf(pid, titlePattern);
            found = windows.isEmpty() ? QString() : windows.first();
            return !found.isEmpty();
        },
        timeoutMs);
    return found;
}

bool KvVirtualDisplay::WaitForProgramEnd(int timeoutMs)
{
    return m_program.state() == QProcess::NotRunning || m_program.waitForFinished(Allowing(timeoutMs));
}

QProcessEnvironment KvVirtualDisplay::DisplayEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    return env;
}

QString KvVirtualDisplay::RunOnDisplay(const QString& program, const QStringList& arguments, bool* ok,
                                       int timeoutMs) const
{
    QProcess p;
    p.setProcessEnvironment(DisplayEnvironment());
    p.start(program, arguments);
    bool done = p.waitForStarted(Allowing(5000)) && p.waitForFinished(Allowing(timeoutMs));
    if (!done) {
        p.kill();
        p.waitForFinished(2000);
    }
    done = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString KvVirtualDisplay::WindowProperty(const QString& window, const QString& property) const
{
    bool ok = false;
    const QString printed =
        RunOnDisplay(QStringLiteral("/usr/bin/xprop"), {QStringLiteral("-id"), window, property}, &ok, 10000);
    return ok ? printed : QString();
}

QList<qulonglong> KvVirtualDisplay::StackingOrder() const
{
    bool ok = false;
    const QString printed = RunOnDisplay(QStringLiteral("/usr/bin/xprop"),
                                         {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}, &ok,
                                         20000);
    QList<qulonglong> ids;
    if (!ok)
        return ids;
    for (const QString& item : printed.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << item.trimmed().toULongLong(nullptr, 16);
    return ids;
}

QString KvVirtualDisplay::Xdotool(const QStringList& arguments, bool* ok) const
{
    return RunOnDisplay(Tool("xdotool"), arguments, ok, 15000);
}

QStringList KvVirtualDisplay::ProgramWindows(const QString& titlePattern) const
{
    if (!ProgramRunning())
        return {};
    // A search that finds nothing exits with 1: that is an empty list, not a failure.
    return Xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                    QString::number(ProgramPid()), QStringLiteral("--name"), titlePattern})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString KvVirtualDisplay::WaitForWindow(const QString& titlePattern, int timeoutMs) const
{
    QString found;
    WaitUntil(
        [&] {
            const QStringList windows = ProgramWindows(titlePattern);
            found = windows.isEmpty() ? QString() : windows.first();
            return !found.isEmpty() || !ProgramRunning();
        },
        timeoutMs);
    return found;
}

QString KvVirtualDisplay::WaitForNewWindow(const QStringList& known, const QString& titlePattern, int timeoutMs) const
{
    QString found;
    WaitUntil(
        [&] {
            for (const QString& w : ProgramWindows(titlePattern)) {
                if (!known.contains(w)) {
                    found = w;
                    return true;
                }
            }
            return !ProgramRunning();
        },
        timeoutMs);
    return found;
}

QString KvVirtualDisplay::WaitForMainWindow(int timeoutMs) const
{
    const QString main = WaitForWindow(QStringLiteral("Kanvel$"), timeoutMs);
    if (!main.isEmpty()) {
        // The main window shows before the font's windows open in it.
        QThread::msleep(1000);
        Focus(main);
    }
    return main;
}

bool KvVirtualDisplay::WaitForWindowGone(const QString& titlePattern, int timeoutMs) const
{
    return WaitUntil([&] { return ProgramWindows(titlePattern).isEmpty(); }, timeoutMs);
}

QString KvVirtualDisplay::WindowTitle(const QString& window) const
{
    return Xdotool({QStringLiteral("getwindowname"), window});
}

QString KvVirtualDisplay::ProgramWindowTitles() const
{
    QString titles;
    for (const QString& window : ProgramWindows())
        titles += WindowTitle(window) + QLatin1Char('\n');
    return titles;
}

std::optional<QRect> KvVirtualDisplay::WindowGeometry(const QString& window) const
{
    const QString out = Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    int values[4] = {};
    bool found[4] = {};
    const char* names[4] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        for (int i = 0; i < 4; ++i) {
            if (line.startsWith(QLatin1String(names[i])))
                values[i] = line.mid(int(qstrlen(names[i]))).toInt(&found[i]);
        }
    }
    if (!(found[0] && found[1] && found[2] && found[3]))
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

bool KvVirtualDisplay::Focus(const QString& window) const
{
    bool ok = false;
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, &ok);
    QThread::msleep(200);   // let the program take the focus event
    return ok;
}

bool KvVirtualDisplay::Keys(const QStringList& keys) const
{
    bool ok = false;
    Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150")} + keys, &ok);
    return ok;
}

bool KvVirtualDisplay::Type(const QString& text) const
{
    bool ok = false;
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text}, &ok);
    return ok;
}

bool KvVirtualDisplay::Click(QPoint onScreen, int button, int count) const
{
    bool ok = false;
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(onScreen.x()),
             QString::number(onScreen.y()), QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count),
             QStringLiteral("--delay"), QStringLiteral("60"), QString::number(button)},
            &ok);
    return ok;
}

bool KvVirtualDisplay::Drag(QPoint from, QPoint to, int steps, int button, int stepMs) const
{
    const auto move = [this](QPoint p) {
        bool moved = false;
        Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}, &moved);
        return moved;
    };
    bool ok = move(from);
    Xdotool({QStringLiteral("mousedown"), QString::number(button)}, &ok);
    for (int step = 1; step <= steps; ++step) {
        ok = move(from + (to - from) * step / steps) && ok;
        QThread::msleep(stepMs);
    }
    bool released = false;
    Xdotool({QStringLiteral("mouseup"), QString::number(button)}, &released);
    return ok && released;
}

bool KvVirtualDisplay::SetKeyboardLayout(const QString& layout) const
{
    const QString setxkbmap = Tool("setxkbmap");
    if (setxkbmap.isEmpty())
        return false;
    bool ok = false;
    RunOnDisplay(setxkbmap, {QStringLiteral("-display"), m_display, layout}, &ok, 10000);
    return ok;
}

QString KvVirtualDisplay::Screenshot(const QString& name) const
{
    const QString folder = testenv::BinaryDir() + QStringLiteral("/test-artifacts");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    QFile::remove(path);
    bool ok = false;
    RunOnDisplay(Tool("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}, &ok, 30000);
    return ok && QFileInfo::exists(path) ? path : QString();
}

QImage KvVirtualDisplay::SettledRegion(const QRect& region, const QString& name,
                                       const std::function<bool(const QImage&)>& awaited) const
{
    // 30 pictures, some 10 s on a quiet machine; on a loaded one as many more as fit in
    // the allowance's 20 s.
    QImage last;
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 0; attempt < 30 || clock.elapsed() < Allowing(5000); ++attempt) {
        QThread::msleep(300);
        const QImage shot(Screenshot(name));
        if (shot.isNull())
            continue;
        const QImage part = shot.copy(region);
        if (!last.isNull() && part == last && (!awaited || awaited(part)))
            return part;
        last = part;
    }
    return last;
}

bool KvVirtualDisplay::WaitUntil(const std::function<bool()>& condition, int timeoutMs, int stepMs)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 allowed = Allowing(timeoutMs);
    while (!condition()) {
        if (clock.elapsed() > allowed)
            return false;
        if (stepMs > 0)
            QThread::msleep(ulong(stepMs));
    }
    return true;
}

void KvVirtualDisplayTest::SetUp()
{
    KV_REQUIRE(KvVirtualDisplay::MissingTools().isEmpty())
        << "not installed: " << KvVirtualDisplay::MissingTools().join(QStringLiteral(", ")).toStdString();
    KV_REQUIRE(QFileInfo(KvVirtualDisplay::BuiltProgram()).isExecutable()) << "the program is not built";
    ASSERT_TRUE(m_display.Start()) << "the virtual display did not start: " << m_display.StartFailure().toStdString();
}
