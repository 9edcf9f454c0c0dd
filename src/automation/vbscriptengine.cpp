#include "automation/vbscriptengine.h"

#include "automation/vbscript/vbengine.h"
#include "automation/vbscript/vberror.h"
#include "automation/vbscript/vbobject.h"
#include "automation/vbscript/vbvalue.h"
#include "framework/pump.h"
#include "platform/host.h"

#include <QElapsedTimer>

#include <new>
#include <string>
#include <unordered_map>

namespace {

// A script value as a member's argument; objects of the host come back as the
// automation objects they wrap.
QVariant VbToVariant(const vbs::VbValue& value);

// A member's result or by-reference output as a script value.
vbs::VbValue VariantToVb(const QVariant& value);

class VbAutomationObject;

// The script's object of each automation object while the script holds it, so that
// a member that gives the same object gives the object the script already has: `Is`
// compares the script's objects.
std::unordered_map<const KvAutomationObject*, std::weak_ptr<VbAutomationObject>>& ScriptObjects()
{
    static std::unordered_map<const KvAutomationObject*, std::weak_ptr<VbAutomationObject>> objects;
    return objects;
}

// An automation object as VBScript sees it: each member by name through the table.
class VbAutomationObject final : public vbs::VbObject {
public:
    // The script's object for the automation object: the one it already has, else a new one.
    static std::shared_ptr<VbAutomationObject> Of(const KvAutoObjectPtr& object)
    {
        std::weak_ptr<VbAutomationObject>& known = ScriptObjects()[object.get()];
        std::shared_ptr<VbAutomationObject> wrapped = known.lock();
        if (!wrapped) {
            wrapped = std::make_shared<VbAutomationObject>(object);
            known = wrapped;
        }
        return wrapped;
    }

    explicit VbAutomationObject(KvAutoObjectPtr object) : m_object(std::move(object)) {}
    ~VbAutomationObject() override
    {
        // The automation object lives as long as this: its entry is this one's, unless
        // a newer object took the entry over.
        const auto it = ScriptObjects().find(m_object.get());
        if (it != ScriptObjects().end() && it->second.expired())
            ScriptObjects().erase(it);
    }
    VbAutomationObject(const VbAutomationObject&) = delete;
    VbAutomationObject& operator=(const VbAutomationObject&) = delete;

    const KvAutoObjectPtr& Object() const { return m_object; }

    std::u16string TypeName() const override { return u"Object"; }

    vbs::VbValue Invoke(std::u16string_view name, vbs::VbInvokeKind kind, std::vector<vbs::VbValue>& args) override
    {
        const QString member = QString::fromStdU16String(std::u16string(name));
        const int id = member.isEmpty() ? 0 : FindMemberId(m_object->Members(), member);
        if (id < 0)
            throw vbs::VbError(kAutoErrNoMember, u"オブジェクトでサポートされていないプロパティまたはメソッドです。: '"
                                                     + std::u16string(name) + u"'", u"Kanvel");
        std::vector<QVariant> values;
        values.reserve(args.size());
        for (const vbs::VbValue& a : args)
            values.push_back(VbToVariant(a));
        KvInvokeKind invoke = KvInvokeKind::Get;
        if (kind != vbs::VbInvokeKind::Get)
            invoke = KvInvokeKind::Put;
        else if (const KvMemberInfo* info = MemberById(m_object->Members(), id); info && info->kind == KvMemberKind::Method)
            invoke = KvInvokeKind::Call;
        QVariant result;
        try {
            result = m_object->Invoke(id, invoke, values);
        } catch (const KvAutomationError& e) {
            throw vbs::VbError(e.Code(), e.Description().toStdU16String(), e.Source().toStdU16String());
        }
        // By-reference outputs go back into the script's variables.
        for (size_t i = 0; i < args.size() && i < values.size(); ++i) {
            const KvMemberInfo* info = MemberById(m_object->Members(), id);
            if (info && i < info->params.size() && info->params[i].byRef)
                args[i] = VariantToVb(values[i]);
        }
        return VariantToVb(result);
    }

private:
    KvAutoObjectPtr m_object;
};

QVariant VbToVariant(const vbs::VbValue& value)
{
    switch (value.Type()) {
    case vbs::VbType::Empty:
    case vbs::VbType::Null:
    case vbs::VbType::Error:
        return {};
    case vbs::VbType::Boolean:
        return QVariant(value.IntPayload() != 0);
    case vbs::VbType::Byte:
    case vbs::VbType::Integer:
    case vbs::VbType::Long:
        return QVariant(int(value.IntPayload()));
    case vbs::VbType::Single:
    case vbs::VbType::Double:
    case vbs::VbType::Date:
        return QVariant(value.DoublePayload());
    case vbs::VbType::String:
        return QVariant(QString::fromStdU16String(value.Str()));
    case vbs::VbType::Object:
        if (auto* wrapped = dynamic_cast<VbAutomationObject*>(value.Obj()))
            return QVariant::fromValue(wrapped->Object());
        return QVariant::fromValue(KvAutoObjectPtr());
    case vbs::VbType::Array:
        throw vbs::VbError(kAutoErrTypeMismatch);
    }
    return {};
}

vbs::VbValue VariantToVb(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return vbs::VbValue();
    if (value.canConvert<KvAutoObjectPtr>() && value.metaType() == QMetaType::fromType<KvAutoObjectPtr>()) {
        KvAutoObjectPtr object = value.value<KvAutoObjectPtr>();
        return object ? vbs::VbValue::Object(VbAutomationObject::Of(object))
                      : vbs::VbValue::Nothing();
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return vbs::VbValue::Boolean(value.toBool());
    case QMetaType::Short:
        return vbs::VbValue::Integer(int16_t(value.toInt()));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return vbs::VbValue::Long(int32_t(value.toLongLong()));
    case QMetaType::Float:
        return vbs::VbValue::Single(value.toFloat());
    case QMetaType::Double:
        return vbs::VbValue::Double(value.toDouble());
    default:
        return vbs::VbValue::String(value.toString().toStdU16String());
    }
}

class KvVBScriptEngine final : public KvScriptEngine {
public:
    bool Run(const KvScriptRun& run, KvScriptError& error) override
    {
        try {
            vbs::VbScriptEngine engine;
            if (run.application)
                engine.AddObject(run.objectName.toStdU16String(), VbAutomationObject::Of(run.application));
            engine.SetMessageBox([&run](const std::u16string& prompt, int, const std::u16string&) {
                if (run.messageBox)
                    run.messageBox(QString::fromStdU16String(prompt));
                else
                    CurrentHost().MessageBox(QString::fromStdU16String(prompt));
                return 1;
            });
            engine.SetStopError(3000, u"ユーザにより中止されました。");
            // The stop command arrives through the event loop: it is pumped now and
            // then. A stop request first lets the macro meet it as error 3000 from its
            // next character-navigation call, which it may handle (On Error Resume
            // Next) and end by itself, as a JScript macro can; a macro that does not
            // end within the grace is ended at its next statement. The clock is read
            // every 256 statements only: read at each one, it took a sixth of a tight
            // loop's time.
            QElapsedTimer sincePump;
            sincePump.start();
            QElapsedTimer sinceStop;
            unsigned steps = 0;
            engine.SetStepHook([&run, &sincePump, &sinceStop, &steps] {
                if ((++steps & 0xFFu) == 0 && sincePump.elapsed() >= 50) {
                    PeekAndPump();
                    sincePump.restart();
                }
                if (!run.stopRequested || !run.stopRequested())
                    return false;
                if (!sinceStop.isValid())
                    sinceStop.start();
                return sinceStop.elapsed() >= kScriptStopGraceMs;   // true ends the run
            });
            if (!engine.AddCode(run.text.toStdU16String()))
                return Failed(engine, error);
            if (!engine.HasProcedure(run.entry.toStdU16String())) {
                error.entryMissing = true;
                return false;
            }
            const vbs::VbScriptEngine::RunResult result = engine.Run(run.entry.toStdU16String());
            if (result == vbs::VbScriptEngine::RunResult::NoSuchProcedure) {
                error.entryMissing = true;
                return false;
            }
            if (result == vbs::VbScriptEngine::RunResult::Error)
                return Failed(engine, error);
            return true;
        } catch (const std::bad_alloc&) {
            // The memory the run may have (its process's limit) is spent.
            error = KvScriptError{};
            error.number = kScriptOutOfMemory;
            error.description = QStringLiteral("メモリが足りません。");
            return false;
        } catch (...) {
            error.description = QStringLiteral("マクロの内容が間違っています。");
            return false;
        }
    }

private:
    static bool Failed(const vbs::VbScriptEngine& engine, KvScriptError& error)
    {
        if (const std::optional<vbs::VbError>& e = engine.LastError()) {
            error.line = e->Line();
            error.number = e->Number();
            error.description = QString::fromStdU16String(e->Description());
        } else {
            error.description = QStringLiteral("マクロの内容が間違っています。");
        }
        return false;
    }
};

} // namespace

std::unique_ptr<KvScriptEngine> MakeVBScriptEngine()
{
    return std::make_unique<KvVBScriptEngine>();
}
