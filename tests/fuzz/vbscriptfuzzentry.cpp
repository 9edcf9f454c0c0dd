/*
 * Decodes the bytes and parses them by themselves first; that parse alone decides the result, and
 * how the run ends does not change it.
 */
#include "vbscriptfuzzentry.h"

#include "automation/vbscript/vbengine.h"
#include "automation/vbscript/vbparser.h"

#include "platform/codepage932.h"

#include <chrono>

int FuzzVbScript(const uint8_t* data, size_t size)
{
    const QString text = Cp932ToUnicodeLossy(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const std::u16string source = text.toStdU16String();
    try {
        vbs::VbSymbols symbols;
        vbs::VbParse(source, symbols);
    } catch (const vbs::VbError&) {
        return 0;
    }
    // It parsed: run it, stopped after a bounded number of steps or a second.
    vbs::VbScriptEngine engine;
    const auto start = std::chrono::steady_clock::now();
    int steps = 0;
    // Returns true from the 20001st call, or sooner once a second has passed.
    engine.SetStepHook([&] {
        return ++steps > 20000 || std::chrono::steady_clock::now() - start > std::chrono::seconds(1);
    });
    // A constant clock gives each replay of the same bytes the same time.
    engine.SetClock([] { return 45000.5; });
    if (engine.AddCode(source) && engine.HasProcedure(u"Main"))
        engine.Run(u"Main");
    return 1;
}
