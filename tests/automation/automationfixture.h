#pragma once
// A main frame with IPA Gothic open offscreen and the automation installed: the
// document's object and a caller that goes through the member tables as a script does.

#include "shellfixture.h"

#include "automation/applicationobject.h"
#include "automation/automationerrors.h"
#include "automation/documentobject.h"
#include "automation/macrohost.h"
#include "automation/scriptengine.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"

#include "testenv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace autotest {

struct AutomationShell : shelltest::Shell {
    KvAutomationSetup automation{app};

    // The font template is the one the application object opens fonts with.
    AutomationShell() { app.m_pFontTemplate = tmpl; }
    // The documents go while the automation they were built under is still there.
    ~AutomationShell() { app.DocManager().CloseAllDocuments(); }

    std::shared_ptr<KvApplicationObject> Application() const { return automation.Application(); }
    KvAutoObjectPtr Document() const { return Application()->ActiveDocumentObject(); }
    CKanvelView* View() const { return Active() ? Active()->GetActiveOutlineView() : nullptr; }
    CCharData& Char() const { return View()->CurrentChar(); }
    // A copy of one of the program's template fonts: a font the program made.
    KvDocument* OpenOwnFont()
    {
        const QString path = testenv::MakeTempDir() + QStringLiteral("/own font.ttf");
        if (!QFile::copy(testenv::BinaryDir() + QStringLiteral("/System/Kanvel2P_4.bin"), path))
            return nullptr;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return app.OpenDocumentFile(path);
    }
};

// Calls a member by name (a method, or a property get when there are no arguments
// and the member is a property).
inline QVariant Call(const KvAutoObjectPtr& object, const char* name, std::vector<QVariant> args = {})
{
    const int id = FindMemberId(object->Members(), QString::fromLatin1(name));
    EXPECT_GT(id, 0) << name;
    const bool method = object->Members()[size_t(id) - 1].kind == KvMemberKind::Method;
    return object->Invoke(id, method ? KvInvokeKind::Call : KvInvokeKind::Get, args);
}

inline void Put(const KvAutoObjectPtr& object, const char* name, QVariant value)
{
    std::vector<QVariant> args{std::move(value)};
    object->Invoke(FindMemberId(object->Members(), QString::fromLatin1(name)), KvInvokeKind::Put, args);
}

// The automation error a call raises; 0 when it raises none.
template <class F>
int ErrorOf(F&& f)
{
    try {
        f();
    } catch (const KvAutomationError& error) {
        return error.Code();
    }
    return 0;
}

// Runs a macro text's Main on an engine with the application object as Application;
// the error, with number -1 when the run succeeded.
inline KvScriptError RunScriptText(std::unique_ptr<KvScriptEngine> engine, const QString& text,
                                   const KvAutoObjectPtr& application, std::function<bool()> stop = {})
{
    KvScriptRun run;
    run.text = text;
    run.objectName = QStringLiteral("Application");
    run.application = application;
    run.entry = QStringLiteral("Main");
    run.stopRequested = std::move(stop);
    KvScriptError error;
    error.number = engine->Run(run, error) ? -1 : error.number;
    return error;
}

} // namespace autotest
