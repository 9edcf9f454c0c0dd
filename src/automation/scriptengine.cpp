/*
 * Keeps one engine factory per script language in a map shared by the whole process. Registering
 * again replaces the earlier factory, and creating calls it anew for each request.
 */
#include "automation/scriptengine.h"

#include <map>

namespace {
std::map<KvScriptLanguage, KvScriptEngineFactory>& ScriptEngineFactories()
{
    // Made on first use, so a registration during static initialization finds the map ready.
    static std::map<KvScriptLanguage, KvScriptEngineFactory> factories;
    return factories;
}
} // namespace

std::unique_ptr<KvScriptEngine> CreateScriptEngine(KvScriptLanguage language)
{
    auto& factories = ScriptEngineFactories();
    const auto it = factories.find(language);
    if (it == factories.end() || !it->second)
        return nullptr;
    return it->second();
}

bool ScriptEngineRegistered(KvScriptLanguage language)
{
    auto& factories = ScriptEngineFactories();
    const auto it = factories.find(language);
    return it != factories.end() && it->second;
}

void RegisterScriptEngine(KvScriptLanguage language, KvScriptEngineFactory factory)
{
    if (factory)
        ScriptEngineFactories()[language] = std::move(factory);
    else
        ScriptEngineFactories().erase(language);
}
