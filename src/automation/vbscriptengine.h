#pragma once
// The macro host's VBScript engine: the project's own interpreter
// (automation/vbscript) with the application object and every object it hands out
// reached through their member tables.

#include "automation/scriptengine.h"

#include <memory>

std::unique_ptr<KvScriptEngine> MakeVBScriptEngine();
