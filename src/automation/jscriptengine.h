#pragma once
// JScript macros on Qt's JavaScript engine. The application object and every object
// it hands out appear to the script as objects whose members are looked up in the
// member tables, letter case ignored; an object's default value is its Name. The
// engine offers the script nothing else of the program or the system.

#include "automation/scriptengine.h"

#include <memory>

std::unique_ptr<KvScriptEngine> MakeJScriptEngine();
