#include "shell/fontdocument.h"

#include "chartable/maketabletextdlg.h"
#include "commands/boldthin.h"
#include "commands/cornerround.h"
#include "commands/contourcommands.h"
#include "commands/doccommands.h"
#include "commands/pointcommands.h"
#include "commands/guidecommands.h"
#include "commands/toolcommands.h"
#include "document/kanveldoc.h"
#include "platform/ui/commandids.h"

#include <QApplication>

KvFontDocument::KvFontDocument() : m_pDoc(std::make_unique<CKanvelDoc>())
{
    // The groups of commands that act on the document's active edit window, asked in
    // this order before the commands bound here.
    const auto activeEdit = [this] { return ActiveEditOf(*this); };
    m_commandSets.push_back(std::make_unique<KvDocEditCommands>(activeEdit));
    m_commandSets.push_back(std::make_unique<KvPointCommands>(activeEdit));
    m_commandSets.push_back(std::make_unique<KvBoldThinCommands>(activeEdit));
    m_commandSets.push_back(std::make_unique<KvCornerRoundCommands>(activeEdit));
    m_commandSets.push_back(std::make_unique<KvGuideCommands>(*this));
    m_commandSets.push_back(std::make_unique<KvToolCommands>(activeEdit));
    m_commandSets.push_back(MakeContourCommands(*this));

    On(kvcmd::kFileCharListText, [this] { RunCharListTextCommand(*m_pDoc, QApplication::activeWindow()); });
}

bool KvFontDocument::OnCommand(int id)
{
    for (const std::unique_ptr<KvCommandTarget>& set : m_commandSets)
        if (set->OnCommand(id))
            return true;
    return KvCommandMap::OnCommand(id);
}

bool KvFontDocument::OnUpdate(KvCmdUI& ui)
{
    for (const std::unique_ptr<KvCommandTarget>& set : m_commandSets)
        if (set->OnUpdate(ui))
            return true;
    return KvCommandMap::OnUpdate(ui);
}

KvFontDocument::~KvFontDocument() = default;

bool KvFontDocument::OnOpenDocument(const QString& path)
{
    return m_pDoc->OnOpenDocument(path);
}

bool KvFontDocument::OnNewDocument()
{
    return m_pDoc->OnNewDocument();
}

QString KvFontDocument::GetPathName() const
{
    return m_pDoc->GetPathName();
}

bool KvFontDocument::SaveModified()
{
    return !m_pDoc->IsModified() || m_pDoc->SaveModified();
}
