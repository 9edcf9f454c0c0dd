#pragma once
// The program that shows the manual, found before it is started so that Help answers
// at once: either the viewer starts (detached, with an argument list, never through a
// shell, so that it outlives the program and nothing waits for it) or the user is told
// why not.
//
// The viewer is the desktop's application for the manual's kind of file: the user's
// choice in mimeapps.list, else the installed applications' cache (the
// freedesktop.org rules, over the XDG configuration and data folders), then the same
// for web pages, which show a text manual as well, and last the system's web browser
// (x-www-browser). An application that runs in a terminal is passed over: there is no
// terminal to show it in. The desktop's opener is not used: it runs the application
// it finds in its own process and tells whether it worked only when that ends.

#include <QString>
#include <QStringList>

struct KvHelpViewer {
    QString program;       // empty: none found
    QStringList arguments;
};

// The viewer of the manual file, with the file (or its page, `url`, where the
// application takes addresses) in its arguments.
KvHelpViewer FindHelpViewer(const QString& manual, const QString& url);
