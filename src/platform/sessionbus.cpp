/*
 * Stops at the first of three signs of a bus.
 */
#include "platform/sessionbus.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

bool SessionBusUnavailable()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Without the empty check, an unset variable would probe "/bus" at the root.
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return false;
    return QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty();
}
