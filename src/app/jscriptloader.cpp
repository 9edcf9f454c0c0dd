// The program's JScript engine: the module kanvel_jscript.so beside the program,
// loaded when the first JScript macro runs, so that no start pays for loading Qt's
// JavaScript engine and the libraries it needs.

#include "automation/jscriptengine.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

std::unique_ptr<KvScriptEngine> MakeJScriptEngine()
{
    using Create = KvScriptEngine* (*)();
    static const Create create = []() -> Create {
        const QByteArray path =
            QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/kanvel_jscript.so"));
        void* module = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            qWarning("%s", ::dlerror());
            return nullptr;
        }
        return reinterpret_cast<Create>(::dlsym(module, "KvCreateJScriptEngine"));
    }();
    return create ? std::unique_ptr<KvScriptEngine>(create()) : nullptr;
}
