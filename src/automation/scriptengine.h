#pragma once
// A script engine of the macro host: it runs one macro text against the program's
// application object and reports why a run failed. One engine object serves one run;
// the host makes a new one for every run, so no script state outlives its run.

#include "automation/automationobject.h"

#include <QString>

#include <functional>
#include <memory>

enum class KvScriptLanguage { VBScript, JScript };

struct KvScriptRun {
    QString text;             // the whole macro, UTF-16
    QString objectName;       // the name the script knows the application object by
    KvAutoObjectPtr application;
    QString entry;            // the procedure called after the text was loaded
    // True once the user asked the macro to stop; an engine polls it where it can end
    // the run safely (between statements, in loops).
    std::function<bool()> stopRequested;
    // MsgBox: shows the prompt where the user sees it; empty shows it through the
    // program's own host.
    std::function<void(const QString& prompt)> messageBox;
    // The objects may be called from any thread (they pass each call on to the
    // program's process): an engine that runs the macro on a thread of its own then
    // calls them there instead of handing each call to the main thread.
    bool callsOnAnyThread = false;
};

// The numbers of the runs an engine ends by itself (the user's stop, a macro that
// wanted more memory than a run may have); their description is the whole message.
inline constexpr int32_t kScriptStoppedByUser = 3000;
inline constexpr int32_t kScriptOutOfMemory = 7;
// How long a stop request waits, in milliseconds, for the macro's own next call of a
// member that answers it with 3000 (which the macro may catch and end by itself)
// before the engine ends the run wherever it is.
inline constexpr int64_t kScriptStopGraceMs = 250;

struct KvScriptError {
    bool entryMissing = false;   // the text defines no procedure named entry
    int line = 0;                // 1-based line of the error; 0 when unknown
    QString description;         // the engine's text, or an automation error's description
    int32_t number = 0;          // an automation error's code, else the engine's number
};

class KvScriptEngine {
public:
    virtual ~KvScriptEngine() = default;
    // Loads the text (its top-level statements run), then calls the entry procedure
    // with no arguments. Returns false and fills error when loading or the call fails
    // or the stop request ended the run. Never throws.
    virtual bool Run(const KvScriptRun& run, KvScriptError& error) = 0;
};

using KvScriptEngineFactory = std::function<std::unique_ptr<KvScriptEngine>()>;
// The engine for a language: the registered one, or null when none is available
// (the host then tells the user the engine is missing).
std::unique_ptr<KvScriptEngine> CreateScriptEngine(KvScriptLanguage language);
// Whether a language has an engine, without making one.
bool ScriptEngineRegistered(KvScriptLanguage language);
// Registers (or with an empty factory removes) the engine of a language.
void RegisterScriptEngine(KvScriptLanguage language, KvScriptEngineFactory factory);
