#pragma once
// Runs VBScript text on a fresh engine and collects what its message boxes said and
// the error that ended it, for the engine's tables of cases.

#include "automation/vbscript/vbengine.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

struct VbScriptRun {
    QString output;                    // the message boxes' prompts, joined by "|"
    std::optional<vbs::VbError> error;
    bool NoError() const { return !error.has_value(); }
    int ErrorNumber() const { return error ? error->Number() : 0; }
    int ErrorLine() const { return error ? error->Line() : 0; }
    QString ErrorText() const
    {
        return error ? QString::fromStdU16String(error->Description()) : QString();
    }
};

inline std::u16string VbText(const QString& s)
{
    return s.toStdU16String();
}

// Adds the code (its top-level statements run) and then calls Main when it exists.
inline VbScriptRun RunVbScript(vbs::VbScriptEngine& engine, const QString& code)
{
    VbScriptRun run;
    engine.SetMessageBox([&run](const std::u16string& prompt, int, const std::u16string&) {
        if (!run.output.isEmpty())
            run.output += QLatin1Char('|');
        run.output += QString::fromStdU16String(prompt);
        return 1;
    });
    if (!engine.AddCode(VbText(code))) {
        run.error = engine.LastError();
        return run;
    }
    if (engine.HasProcedure(u"Main") && engine.Run(u"Main") != vbs::VbScriptEngine::RunResult::Ok)
        run.error = engine.LastError();
    return run;
}

inline VbScriptRun RunVbScript(const QString& code)
{
    vbs::VbScriptEngine engine;
    return RunVbScript(engine, code);
}
