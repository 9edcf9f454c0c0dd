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
