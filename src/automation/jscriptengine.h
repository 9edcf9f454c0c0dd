#pragma once
// JScript macros on Qt's JavaScript engine. The application object and every object
// it hands out appear to the script as objects whose members are looked up in the
// member tables, letter case ignored; an object's default value is its Name. The
// engine offers the script nothing else of the program or the system.

#include "automation/scriptengine.h"

#include <memory>

// Qt's JavaScript engine (with the network library it brings) is no part of every
// start: the program loads it from a module beside itself when the first JScript
// macro runs (src/app), the tests and benchmarks link it (src/automation/jscript).
// Null when the engine cannot be loaded.
std::unique_ptr<KvScriptEngine> MakeJScriptEngine();

// Makes a first engine, with its bounds, and drops it: what a process pays once for
// the first engine (the library's own start, the tables the bounds are made from) is
// then paid before a macro waits for it. The macro host calls it while it waits for
// its run.
void WarmJScriptEngine();
