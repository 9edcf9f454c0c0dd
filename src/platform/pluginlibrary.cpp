/*
 * Ties a dynamic library's handle to the function pointers looked up in it, so that a pointer is
 * non-null only while its handle is open. Load drops the old library, checks the path, opens it
 * and fills the pointers; Unload and a move empty them again. Has and Require test those pointers,
 * and CallSetEnvironment picks a call form by Version. A new function needs an entry in the name
 * table, Has, Load, ClearFunctions and the move assignment alike.
 */
#include "platform/pluginlibrary.h"

#include "platform/regularfile.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

#include <utility>

namespace {

// A function pointer from dlsym's object pointer (POSIX guarantees the two convert).
template <typename Proc>
Proc Lookup(void* handle, const char* name)
{
    return reinterpret_cast<Proc>(::dlsym(handle, name));
}

// Reading dlerror also clears it, so this gives a failure's text once; the copy into a QString
// keeps it past later loader calls, which may overwrite the buffer.
QString LastDlError()
{
    const char* text = ::dlerror();
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

} // namespace

PluginLibrary::PluginLibrary(PluginLibrary&& other) noexcept
{
    *this = std::move(other);
}

PluginLibrary& PluginLibrary::operator=(PluginLibrary&& other) noexcept
{
    // Without this test a self-move would close the very handle it is meant to keep.
    if (this == &other)
        return *this;
    Unload();
    // The source must give up its handle, or both destructors would close it.
    m_handle = std::exchange(other.m_handle, nullptr);
    m_path = std::move(other.m_path);
    m_error = std::move(other.m_error);
    m_getVersion = other.m_getVersion;
    m_getName = other.m_getName;
    m_initialize = other.m_initialize;
    m_setEnvironment = other.m_setEnvironment;
    m_setEnvironmentPrevDo = other.m_setEnvironmentPrevDo;
    m_convert = other.m_convert;
    m_getLastErrorMessage = other.m_getLastErrorMessage;
    m_shutdown = other.m_shutdown;
    other.ClearFunctions();
    other.m_path.clear();
    return *this;
}

bool PluginLibrary::Load(const QString& absolutePath)
{
    // The old library goes before the new path is checked, so a failed Load leaves nothing loaded,
    // while Path() names the path that was refused.
    Unload();
    m_error.clear();
    m_path = absolutePath;
    if (!QDir::isAbsolutePath(absolutePath)) {
        m_error = QStringLiteral("not an absolute path: %1").arg(absolutePath);
        return false;
    }
    // Looked at first, without opening it: a pipe in a library's place would stop the
    // loader until a writer came. The loader opens the path itself (it cannot be handed
    // a descriptor: loading by the descriptor's /proc name lets a later library whose
    // descriptor gets the same number pass for this one).
    const KvFileType found = FileTypeAt(absolutePath);
    // Links are followed here, so a link to a regular file passes. A folder at /a/b gives "no such
    // file: /a/b is a folder".
    if (found != KvFileType::regularFile) {
        m_error = found == KvFileType::missing
                      ? QStringLiteral("no such file: %1").arg(absolutePath)
                      : QStringLiteral("no such file: %1 is %2").arg(absolutePath, QString::fromUtf8(FileTypeWords(found)));
        return false;
    }
    ::dlerror(); // forget an older error
    m_handle = ::dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_error = QStringLiteral("cannot load %1: %2").arg(absolutePath, LastDlError());
        return false;
    }
    m_getVersion = Lookup<FLT_GetVersionProc>(m_handle, SymbolName(Function::GetVersion));
    m_getName = Lookup<FLT_GetNameProc>(m_handle, SymbolName(Function::GetName));
    m_initialize = Lookup<FLT_InitializeProc>(m_handle, SymbolName(Function::Initialize));
    // Kept as a bare object pointer, since its signature is not known until the version is asked
    // for.
    m_setEnvironment = ::dlsym(m_handle, SymbolName(Function::SetEnvironment));
    m_setEnvironmentPrevDo =
        Lookup<FLT_SetEnvironmentPrevDoProc>(m_handle, SymbolName(Function::SetEnvironmentPrevDo));
    m_convert = Lookup<FLT_ConvertProc>(m_handle, SymbolName(Function::Convert));
    m_getLastErrorMessage =
        Lookup<FLT_GetLastErrorMessageProc>(m_handle, SymbolName(Function::GetLastErrorMessage));
    m_shutdown = Lookup<FLT_ShutdownProc>(m_handle, SymbolName(Function::Shutdown));
    return true;
}

// FLT_Shutdown is not called here: a caller that needs it calls it first. Function pointers copied
// out earlier must not be used afterwards. Path and error text stay readable.
void PluginLibrary::Unload()
{
    // An empty or moved-from object also comes through here, from its destructor, with no handle
    // to close.
    if (m_handle)
        ::dlclose(m_handle);
    m_handle = nullptr;
    ClearFunctions();
}

void PluginLibrary::ClearFunctions()
{
    m_getVersion = nullptr;
    m_getName = nullptr;
    m_initialize = nullptr;
    m_setEnvironment = nullptr;
    m_setEnvironmentPrevDo = nullptr;
    m_convert = nullptr;
    m_getLastErrorMessage = nullptr;
    m_shutdown = nullptr;
}

// Load looks symbols up by these names and Require reports them, so each must match the export
// exactly.
const char* PluginLibrary::SymbolName(Function f)
{
    switch (f) {
    case Function::GetVersion: return "FLT_GetVersion";
    case Function::GetName: return "FLT_GetName";
    case Function::Initialize: return "FLT_Initialize";
    case Function::SetEnvironment: return "FLT_SetEnvironment";
    case Function::SetEnvironmentPrevDo: return "FLT_SetEnvironmentPrevDo";
    case Function::Convert: return "FLT_Convert";
    case Function::GetLastErrorMessage: return "FLT_GetLastErrorMessage";
    case Function::Shutdown: return "FLT_Shutdown";
    }
    return "";
}

bool PluginLibrary::Has(Function f) const
{
    switch (f) {
    case Function::GetVersion: return m_getVersion != nullptr;
    case Function::GetName: return m_getName != nullptr;
    case Function::Initialize: return m_initialize != nullptr;
    case Function::SetEnvironment: return m_setEnvironment != nullptr;
    case Function::SetEnvironmentPrevDo: return m_setEnvironmentPrevDo != nullptr;
    case Function::Convert: return m_convert != nullptr;
    case Function::GetLastErrorMessage: return m_getLastErrorMessage != nullptr;
    case Function::Shutdown: return m_shutdown != nullptr;
    }
    return false;
}

bool PluginLibrary::Require(std::initializer_list<Function> functions)
{
    if (!IsLoaded()) {
        // A failed Load has already left its reason, which says more than this general text.
        if (m_error.isEmpty())
            m_error = QStringLiteral("no library loaded");
        return false;
    }
    for (const Function f : functions) {
        if (!Has(f)) {
            // Both values go in with one arg call, so a "%2" inside the path is not taken for a
            // placeholder.
            m_error = QStringLiteral("%1 does not export %2")
                          .arg(m_path, QString::fromLatin1(SymbolName(f)));
            return false;
        }
    }
    m_error.clear();
    return true;
}

unsigned PluginLibrary::Version() const
{
    return m_getVersion ? unsigned(m_getVersion()) : 0u;
}

int PluginLibrary::CallSetEnvironment(void* parent, uint16_t em) const
{
    if (!m_setEnvironment)
        return 0;
    // A filter without FLT_GetVersion counts as 0 and so gets the parent alone; em is dropped.
    if (Version() < 2)
        return reinterpret_cast<FLT_SetEnvironmentV1Proc>(m_setEnvironment)(parent);
    // The pointer must be cast back to the signature the filter was built with, as a call through
    // another one is undefined.
    return reinterpret_cast<FLT_SetEnvironmentProc>(m_setEnvironment)(parent, em);
}
