#include "automation/jscriptengine.h"

#include "automation/jscript/jsbridge.h"

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QRegularExpression>
#include <QVariantMap>

namespace {

inline constexpr char kMacroFileName[] = "macro";

// Builds the script's view of an object: a proxy that asks the bridge for members.
constexpr char kPrelude[] = R"JS(
(function (bridge) {
    function raise(r) {
        var e = new Error(r.description);
        e.number = r.number;
        e.description = r.description;
        throw e;
    }
    function outgoing(v) {
        if (v !== null && typeof v === 'object' && v.__kvHandle !== undefined)
            return { __kvObject: v.__kvHandle };
        return v;
    }
    function incoming(v) {
        if (v !== null && typeof v === 'object' && v.__kvObject !== undefined)
            return v.__kvObject < 0 ? null : makeObject(v.__kvObject);
        return v;
    }
    function invoke(id, name, kind, args) {
        var r = bridge.invoke(id, name, kind, args);
        if (r.error)
            raise(r);
        return incoming(r.value);
    }
    function makeObject(id) {
        var defaultValue = function () { return invoke(id, 'Name', 1, []); };
        return new Proxy({}, {
            get: function (target, name) {
                if (name === '__kvHandle')
                    return id;
                if (typeof name === 'symbol')
                    return name === Symbol.toPrimitive ? defaultValue : undefined;
                if (name === 'toString' || name === 'valueOf')
                    return defaultValue;
                var kind = bridge.kind(id, name);
                // An unknown name raises when it is used: the engine turns an error
                // thrown here into a value when the name is being called.
                if (kind === 0)
                    return function () { return invoke(id, name, 2, []); };
                if (kind === 2) {
                    return function () {
                        var args = [];
                        for (var i = 0; i < arguments.length; ++i)
                            args.push(outgoing(arguments[i]));
                        return invoke(id, name, 2, args);
                    };
                }
                return invoke(id, name, 1, []);
            },
            set: function (target, name, value) {
                invoke(id, String(name), 3, [outgoing(value)]);
                return true;
            },
            has: function (target, name) { return bridge.kind(id, String(name)) !== 0; }
        });
    }
    return makeObject;
})
)JS";

// The macro's line where an error arose: the innermost frame of the macro's own text.
int MacroLineOfError(const QJSValue& error)
{
    const QStringList frames = error.property(QStringLiteral("stack")).toString().split(QLatin1Char('\n'));
    static const QRegularExpression frame(QStringLiteral("@(?:file:)?%1:(\\d+)$").arg(QLatin1String(kMacroFileName)));
    for (const QString& line : frames) {
        const QRegularExpressionMatch match = frame.match(line);
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    if (error.property(QStringLiteral("fileName")).toString().endsWith(QLatin1String(kMacroFileName)))
        return error.property(QStringLiteral("lineNumber")).toInt();
    return 0;
}

void FillError(const QJSValue& value, KvScriptError& error)
{
    error.line = MacroLineOfError(value);
    const QJSValue description = value.property(QStringLiteral("description"));
    error.description = description.isString() ? description.toString() : value.property(QStringLiteral("message")).toString();
    if (error.description.isEmpty())
        error.description = value.toString();
    const QJSValue number = value.property(QStringLiteral("number"));
    error.number = number.isNumber() ? number.toInt() : 0;
}

class KvJScriptEngine final : public KvScriptEngine {
public:
    bool Run(const KvScriptRun& run, KvScriptError& error) override
    {
        try {
            QJSEngine engine;
            KvJsBridge bridge(engine, run);
            QJSEngine::setObjectOwnership(&bridge, QJSEngine::CppOwnership);
            QJSValue makeObject = engine.evaluate(QString::fromLatin1(kPrelude), QStringLiteral("kvprelude"))
                                      .call({engine.newQObject(&bridge)});
            if (run.application) {
                const int id = bridge.Register(run.application);
                engine.globalObject().setProperty(run.objectName, makeObject.call({QJSValue(id)}));
            }
            QJSValue loaded = engine.evaluate(run.text, QLatin1String(kMacroFileName), 1);
            if (Failed(engine, loaded, error))
                return false;
            QJSValue entry = engine.globalObject().property(run.entry);
            if (!entry.isCallable()) {
                error.entryMissing = true;
                return false;
            }
            QJSValue result = entry.call();
            return !Failed(engine, result, error);
        } catch (...) {
            error.description = QStringLiteral("マクロの内容が間違っています。");
            return false;
        }
    }

private:
    static bool Failed(QJSEngine& engine, const QJSValue& value, KvScriptError& error)
    {
        if (engine.isInterrupted()) {
            error.line = 0;
            error.number = 3000;
            error.description = QStringLiteral("ユーザにより中止されました。");
            return true;
        }
        if (!value.isError())
            return false;
        FillError(value, error);
        return true;
    }
};

} // namespace

std::unique_ptr<KvScriptEngine> MakeJScriptEngine()
{
    return std::make_unique<KvJScriptEngine>();
}

// The entry point of the engine's module, which the program loads with the first
// JScript macro (the program's own MakeJScriptEngine loads it; calling that from here
// would call the loader again).
extern "C" KvScriptEngine* KvCreateJScriptEngine()
{
    return new KvJScriptEngine();
}

