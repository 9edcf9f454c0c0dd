#pragma once
// The private per-user runtime folder that instances share their blocks, sockets and
// drag data in: "$XDG_RUNTIME_DIR/kanvel" (the platform's runtime location when the
// variable is unset or relative), made with mode 0700.

#include <QString>

// The folder, created when missing; empty when it cannot be made or is not a folder
// of this user's alone (it is then not used: another user could read or plant files).
QString PrivateRuntimeFolder();
