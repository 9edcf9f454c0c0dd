#pragma once
// Further instances of the program, started as processes of their own.

#include <QString>
#include <QStringList>

#include <functional>

// Starts another instance of this program, detached. `argument`, when not empty (a
// file path or a switch such as "/NewFile"), is passed as one argument, whatever
// blanks or quotes it holds; no shell is involved. TRUE when the process started.
bool StartNewInstance(const QString& argument = QString());

// What actually starts a process: (program, arguments) → started. Tests install
// one that records instead of starting. Returns the launcher it replaces; an empty
// launcher restores the real one.
using InstanceLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;
InstanceLauncher SetInstanceLauncher(InstanceLauncher launcher);
