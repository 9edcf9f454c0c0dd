#include "shell/fontdocument.h"

#include "document/kanveldoc.h"

KvFontDocument::KvFontDocument() : m_pDoc(std::make_unique<CKanvelDoc>()) {}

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
