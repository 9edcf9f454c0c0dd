#pragma once
// The environment every test runs in: HOME and the XDG folders point at a fresh
// temporary folder made for this test process, so no test touches the real home.

#include <QString>

namespace testenv {

// Creates the temporary home and points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_CACHE_HOME, XDG_STATE_HOME and XDG_RUNTIME_DIR into it. Called by the test main
// before anything else.
void IsolateHome();
// Removes the temporary home.
void RemoveHome();

QString HomeDir();
// The source tree and the build tree (tests find data files and built plug-ins there).
QString SourceDir();
QString BinaryDir();
// A new empty folder under the temporary home.
QString MakeTempDir(const QString& prefix = QStringLiteral("t"));

} // namespace testenv
