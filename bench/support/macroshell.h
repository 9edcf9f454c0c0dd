/*
 * Construction goes from the template to the automation, the frame and the process-wide pointers,
 * and destruction starts with the documents and ends with the frame. A QApplication must exist
 * before one of these is made, as the frame is a widget.
 */
#pragma once
// A main frame with the outline template, offscreen, and the automation installed: the
// window the macro benchmarks drive.

#include "automation/macrohost.h"
#include "editview/kanvelview.h"
#include "framework/commandregistry.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"
#include "shell/outlinewindows.h"

#include <QMdiSubWindow>

#include <memory>

struct MacroShell {
    CMyApp app;
    CMainFrame* frame = nullptr;
    KvDocTemplate* tmpl = nullptr;
    std::unique_ptr<KvAutomationSetup> automation;

    MacroShell()
    {
        tmpl = app.DocManager().AddTemplate(std::make_unique<KvDocTemplate>(
            129, QStringLiteral("\nKanvel\nKanvel\nx\n.ttf\nKanvel.Document\nKanvel Document"),
            [] { return std::make_unique<KvFontDocument>(); }));
        app.m_pFontTemplate = tmpl;
        automation = std::make_unique<KvAutomationSetup>(app);
        frame = new CMainFrame(&app);
        SetDocumentFrame(frame);
        SetCurrentCommandRegistry(&app.Commands());
        InstallOutlineFrameFactory(*tmpl, frame->MdiClient());
        frame->resize(1000, 700);
        frame->show();
    }
    ~MacroShell()
    {
        // The documents close while the frame, the registry and the automation still exist. The
        // global pointers are cleared before the frame they lead to is deleted, and app, being a
        // member, outlives this body.
        app.DocManager().CloseAllDocuments();
        automation.reset();
        SetOutlineMdiArea(nullptr);
        SetCurrentCommandRegistry(nullptr);
        SetDocumentFrame(nullptr);
        delete frame;
    }
    MacroShell(const MacroShell&) = delete;
    MacroShell& operator=(const MacroShell&) = delete;

    // Null when no subwindow is active or when the active one holds something other than a
    // CChildFrame.
    CKanvelView* View() const
    {
        QMdiSubWindow* sub = frame->MdiClient()->activeSubWindow();
        auto* child = sub ? qobject_cast<CChildFrame*>(sub->widget()) : nullptr;
        return child ? child->GetActiveOutlineView() : nullptr;
    }
};
