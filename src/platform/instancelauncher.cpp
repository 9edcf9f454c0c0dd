/*
 * Starts the running executable again as its own process, through the launcher in one shared slot
 * or else through Qt.
 */
#include "platform/instancelauncher.h"

#include "platform/serviceslot.h"

#include <QCoreApplication>
#include <QProcess>

#include <utility>

namespace {

KvHookSlot<InstanceLauncher> g_launcher;

} // namespace

InstanceLauncher SetInstanceLauncher(InstanceLauncher launcher)
{
    return g_launcher.Install(std::move(launcher));
}

bool StartNewInstance(const QString& argument)
{
    const QString program = QCoreApplication::applicationFilePath();
    // Without a path, even an installed launcher is not called.
    if (program.isEmpty())
        return false;
    QStringList arguments;
    // An empty string would otherwise reach the new process as a real, blank argument.
    if (!argument.isEmpty())
        arguments.append(argument);
    if (const InstanceLauncher& launcher = g_launcher.Get())
        return launcher(program, arguments);
    return QProcess::startDetached(program, arguments);
}
