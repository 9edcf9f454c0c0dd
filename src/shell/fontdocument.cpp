#include "shell/fontdocument.h"

#include "chartable/maketabletextdlg.h"
#include "commands/doccommands.h"
#include "document/kanveldoc.h"
#include "platform/ui/commandids.h"

#include <QApplication>

KvFontDocument::KvFontDocument()
    : m_pDoc(std::make_unique<CKanvelDoc>()),
      m_pEditCommands(std::make_unique<KvDocEditCommands>([this] { return ActiveEditOf(*this); }))
{
    On(kvcmd::kFileCharListText, [this] { RunCharListTextCommand(*m_pDoc, QApplication::activeWindow()); });
}

bool KvFontDocument::OnCommand(int id)
{
    return m_pEditCommands->OnCommand(id) || KvCommandMap::OnCommand(id);
}

bool KvFontDocument::OnUpdate(KvCmdUI& ui)
{
    return m_pEditCommands->OnUpdate(ui) || KvCommandMap::OnUpdate(ui);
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
