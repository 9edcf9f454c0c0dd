#pragma once
// The go-between of the JavaScript engine and the automation objects of one macro
// run: the script holds handles, the bridge the objects, and every call goes through
// the member tables.

#include "automation/scriptengine.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QVariantList>
#include <QVariantMap>

#include <mutex>
#include <utility>
#include <vector>

class QJSEngine;

inline constexpr int kJsMemberNone = 0;
inline constexpr int kJsMemberProperty = 1;
inline constexpr int kJsMemberMethod = 2;

// The objects handed to one run, by handle; the script holds handles only.
class KvJsBridge final : public QObject {
    Q_OBJECT
public:
    KvJsBridge(QJSEngine& engine, const KvScriptRun& run) : m_engine(engine), m_run(run) {}

    int Register(const KvAutoObjectPtr& object)
    {
        std::lock_guard<std::mutex> lock(m_objectsMutex);
        for (size_t i = 0; i < m_objects.size(); ++i) {
            if (m_objects[i] == object)
                return int(i);
        }
        m_objects.push_back(object);
        return int(m_objects.size()) - 1;
    }

    // The objects the run was handed, for the user-interface thread to release.
    std::vector<KvAutoObjectPtr> TakeObjects()
    {
        std::lock_guard<std::mutex> lock(m_objectsMutex);
        return std::exchange(m_objects, {});
    }

    // The member tables are fixed, so the kinds are told on the macro's thread.
    Q_INVOKABLE int kind(int id, const QString& name) const
    {
        const KvAutomationObject* object = Object(id);
        if (!object)
            return kJsMemberNone;
        const int dispId = FindMemberId(object->Members(), name);
        if (dispId < 0)
            return kJsMemberNone;
        return object->Members()[size_t(dispId) - 1].kind == KvMemberKind::Method ? kJsMemberMethod : kJsMemberProperty;
    }

    // kind: 1 get, 2 call, 3 put. Answers {value} or {error, number, description}.
    // The call itself runs on the user-interface thread, where the program's objects
    // live; the macro's thread waits for it. Objects that pass their calls to another
    // process (run.callsOnAnyThread) are called on the macro's thread itself.
    Q_INVOKABLE QVariantMap invoke(int id, const QString& name, int kind, const QVariantList& args)
    {
        QVariantMap answer;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || m_run.callsOnAnyThread || QThread::currentThread() == app->thread()) {
            answer = InvokeHere(id, name, kind, args);
        } else {
            QMetaObject::invokeMethod(
                app, [&] { answer = InvokeHere(id, name, kind, args); }, Qt::BlockingQueuedConnection);
        }
        return answer;
    }

private:
    QVariantMap InvokeHere(int id, const QString& name, int kind, const QVariantList& args)
    {
        QVariantMap answer;
        try {
            KvAutomationObject* object = Object(id);
            const int dispId = object ? FindMemberId(object->Members(), name) : -1;
            if (dispId < 0)
                throw KvAutomationError(kAutoErrNoMember,
                                        QStringLiteral("オブジェクトでサポートされていないプロパティまたはメソッドです。"));
            std::vector<QVariant> values;
            for (const QVariant& arg : args)
                values.push_back(Incoming(arg));
            const KvInvokeKind invokeKind =
                kind == 3 ? KvInvokeKind::Put : (kind == 2 ? KvInvokeKind::Call : KvInvokeKind::Get);
            const QVariant result = object->Invoke(dispId, invokeKind, values);
            answer.insert(QStringLiteral("value"), Outgoing(result));
        } catch (const KvAutomationError& error) {
            answer.insert(QStringLiteral("error"), true);
            answer.insert(QStringLiteral("number"), error.Code());
            answer.insert(QStringLiteral("description"), error.Description());
        } catch (const std::exception&) {
            answer.insert(QStringLiteral("error"), true);
            answer.insert(QStringLiteral("number"), 5);
            answer.insert(QStringLiteral("description"), QStringLiteral("プロシージャの呼び出し、または引数が不正です。"));
        }
        // The user's stop arrives while messages are handled. The members that honour
        // it raise their error where the script calls them; a run that keeps going
        // regardless (a loop that never calls them) is ended here, between two calls.
        if (m_run.stopRequested && m_run.stopRequested() && ++m_nCallsAfterStop > kCallsAfterStop)
            SetInterrupted();
        return answer;
    }

    KvAutomationObject* Object(int id) const
    {
        std::lock_guard<std::mutex> lock(m_objectsMutex);
        return id >= 0 && size_t(id) < m_objects.size() ? m_objects[size_t(id)].get() : nullptr;
    }
    QVariant Incoming(const QVariant& value)
    {
        if (value.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            if (map.contains(QStringLiteral("__kvObject"))) {
                KvAutomationObject* object = Object(map.value(QStringLiteral("__kvObject")).toInt());
                std::lock_guard<std::mutex> lock(m_objectsMutex);
                for (const KvAutoObjectPtr& held : m_objects) {
                    if (held.get() == object)
                        return QVariant::fromValue(held);
                }
                return QVariant::fromValue<KvAutoObjectPtr>(nullptr);
            }
        }
        return value;
    }
    QVariant Outgoing(const QVariant& value)
    {
        if (value.typeId() == qMetaTypeId<KvAutoObjectPtr>()) {
            const KvAutoObjectPtr object = value.value<KvAutoObjectPtr>();
            QVariantMap map;
            map.insert(QStringLiteral("__kvObject"), object ? Register(object) : -1);
            return map;
        }
        switch (value.typeId()) {
        case QMetaType::Short:
        case QMetaType::Int:
            return value.toInt();
        case QMetaType::Float:
            return double(value.toFloat());
        default:
            return value;
        }
    }

    void SetInterrupted();
    // Calls a script may still make after the stop (to tidy up) before it is ended.
    static constexpr int kCallsAfterStop = 1000;
    int m_nCallsAfterStop = 0;
    QJSEngine& m_engine;
    const KvScriptRun& m_run;
    mutable std::mutex m_objectsMutex;
    std::vector<KvAutoObjectPtr> m_objects;   // guarded by m_objectsMutex
};

