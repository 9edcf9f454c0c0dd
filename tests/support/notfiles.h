#pragma once
// What may stand where a file is expected, made in a folder, for tests that a path
// from outside is refused at once: a named pipe, a link to it, a listening socket and
// a link to nothing. The socket goes with the object.

#include "fifoprobe.h"
#include "localsockets.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace notfiles {

class NotFiles {
public:
    explicit NotFiles(const QString& folder)
        : pipe(folder + QStringLiteral("/pipe.tte")),
          toPipe(folder + QStringLiteral("/to pipe.tte")),
          socket(folder + QStringLiteral("/socket.tte")),
          dangling(folder + QStringLiteral("/dangling.tte")),
          nothing(folder + QStringLiteral("/nothing.tte")),
          m_listener(socket)
    {
        EXPECT_TRUE(fifoprobe::MakeFifo(pipe));
        EXPECT_TRUE(QFile::link(pipe, toPipe));
        EXPECT_TRUE(QFile::link(nothing, dangling));
        EXPECT_TRUE(m_listener.IsListening());
    }

    const QString pipe;
    const QString toPipe;     // a link to the pipe
    const QString socket;
    const QString dangling;   // a link to nothing
    const QString nothing;    // where it points: never made

private:
    localsockets::Listener m_listener;
};

} // namespace notfiles
