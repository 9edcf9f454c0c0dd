#pragma once
// One glyph filter library, loaded by absolute path, with the FLT_ functions it
// exports (the interface is plugins/filterplugin.h). Used by the plug-in discovery
// and the filter host, and by tests that call a built filter.
//
// Only an absolute path is loaded: a bare name would be searched on the library
// path. The library is loaded with RTLD_NOW | RTLD_LOCAL, so a missing dependency
// fails the load rather than a later call, and nothing of it binds to other
// libraries. Unloading may leave the library mapped (the dynamic loader decides);
// the filters reset their own state on FLT_Initialize.

#include "plugins/filterplugin.h"

#include <QString>

#include <initializer_list>

class PluginLibrary {
public:
    enum class Function {
        GetVersion,
        GetName,
        Initialize,
        SetEnvironment,
        SetEnvironmentPrevDo,
        Convert,
        GetLastErrorMessage,
        Shutdown,
    };
    static constexpr int kFunctionCount = 8;

    PluginLibrary() = default;
    // Loads absolutePath; check IsLoaded() and ErrorString().
    explicit PluginLibrary(const QString& absolutePath) { Load(absolutePath); }
    ~PluginLibrary() { Unload(); }
    PluginLibrary(PluginLibrary&& other) noexcept;
    PluginLibrary& operator=(PluginLibrary&& other) noexcept;
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads the library (unloading any loaded before) and looks up the eight
    // functions; a missing function is not an error here (see Require). False, with
    // ErrorString() saying why, for a path that is not absolute, a missing file or
    // a file the dynamic loader refuses.
    bool Load(const QString& absolutePath);
    // Frees the library; the function pointers become null.
    void Unload();

    [[nodiscard]] bool IsLoaded() const { return m_handle != nullptr; }
    [[nodiscard]] const QString& Path() const { return m_path; }
    // Why the last Load or Require failed; empty after a success.
    [[nodiscard]] const QString& ErrorString() const { return m_error; }

    // The exported name of a function ("FLT_Convert", ...).
    [[nodiscard]] static const char* SymbolName(Function f);
    [[nodiscard]] bool Has(Function f) const;
    // True when the library is loaded and exports every function listed; otherwise
    // false, with ErrorString() naming the library and the first missing function.
    bool Require(std::initializer_list<Function> functions);

    // The functions, null when not exported (or not loaded). FLT_SetEnvironment is
    // given in its version 2 form; use CallSetEnvironment to call it.
    [[nodiscard]] FLT_GetVersionProc GetVersion() const { return m_getVersion; }
    [[nodiscard]] FLT_GetNameProc GetName() const { return m_getName; }
    [[nodiscard]] FLT_InitializeProc Initialize() const { return m_initialize; }
    [[nodiscard]] FLT_SetEnvironmentPrevDoProc SetEnvironmentPrevDo() const { return m_setEnvironmentPrevDo; }
    [[nodiscard]] FLT_ConvertProc Convert() const { return m_convert; }
    [[nodiscard]] FLT_GetLastErrorMessageProc GetLastErrorMessage() const { return m_getLastErrorMessage; }
    [[nodiscard]] FLT_ShutdownProc Shutdown() const { return m_shutdown; }

    // The library's interface version: FLT_GetVersion's result as an unsigned
    // number, 0 when it does not export the function.
    [[nodiscard]] unsigned Version() const;
    // Calls FLT_SetEnvironment in the form the filter's version asks for: the parent
    // alone below version 2 (or without FLT_GetVersion), the parent and the em from
    // version 2 on. The filter's result; 0 when it does not export the function.
    // parent is the host's QWidget* or null.
    int CallSetEnvironment(void* parent, uint16_t em) const;

private:
    void ClearFunctions();

    void* m_handle = nullptr;
    QString m_path;
    QString m_error;
    FLT_GetVersionProc m_getVersion = nullptr;
    FLT_GetNameProc m_getName = nullptr;
    FLT_InitializeProc m_initialize = nullptr;
    void* m_setEnvironment = nullptr; // called in the form its version asks for
    FLT_SetEnvironmentPrevDoProc m_setEnvironmentPrevDo = nullptr;
    FLT_ConvertProc m_convert = nullptr;
    FLT_GetLastErrorMessageProc m_getLastErrorMessage = nullptr;
    FLT_ShutdownProc m_shutdown = nullptr;
};
