// Whether a session bus can be reached or started: only when none can is the bus
// library kept from trying to start one.

#include "platform/sessionbus.h"

#include "testenv.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

using testfiles::ScopedEnv;

// Runs a table of environments through SessionBusUnavailable(), one row per pass. The folders come
// in pairs, one holding the looked-for file and one empty, so a row switches a single source on or
// off by its choice of folder.
TEST(SessionBus, UnavailableOnlyWhenNoBusIsSetPublishedOrStartable)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("sessionbus"));
    const QString withBus = root + QStringLiteral("/runtime-with-bus");
    const QString withoutBus = root + QStringLiteral("/runtime");
    const QString launcherFolder = root + QStringLiteral("/bin-with-launcher");
    const QString emptyFolder = root + QStringLiteral("/bin");
    for (const QString& folder : {withBus, withoutBus, launcherFolder, emptyFolder})
        ASSERT_TRUE(QDir().mkpath(folder));
    // The bus's socket, and a launcher, stand in as plain files: only their presence
    // is asked.
    QFile bus(withBus + QStringLiteral("/bus"));
    ASSERT_TRUE(bus.open(QIODevice::WriteOnly));
    bus.close();
    QFile launcher(launcherFolder + QStringLiteral("/dbus-launch"));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    launcher.close();
    // A file created by open() has no execute bit, so the owner is given one here to let it pass
    // for a program.
    ASSERT_TRUE(launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    struct Case {
        const char* what;
        std::optional<QString> address;
        QString runtime;
        QString path;
        bool unavailable;
    };
    // The first three rows offer one source each, the last two none. The third row's PATH is
    // bin:bin-with-launcher, so the search has to go on past an empty first entry.
    const Case cases[] = {
        {"an address is set", QStringLiteral("unix:path=/nowhere"), withoutBus, emptyFolder, false},
        {"the runtime folder has the bus", std::nullopt, withBus, emptyFolder, false},
        {"a launcher is on the PATH", std::nullopt, withoutBus, emptyFolder + u':' + launcherFolder, false},
        {"none of them", std::nullopt, withoutBus, emptyFolder, true},
        {"none of them, no runtime folder", std::nullopt, QString(), emptyFolder, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);
        // An empty runtime stands for an unset variable, not one set to an empty string.
        const ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime.isEmpty() ? std::nullopt : std::optional<QString>(c.runtime));
        // Replaces the whole PATH, so a dbus-launch installed on the machine cannot change the
        // last two rows.
        const ScopedEnv path("PATH", c.path);
        EXPECT_EQ(SessionBusUnavailable(), c.unavailable);
    }
}

} // namespace
