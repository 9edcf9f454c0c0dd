/*
 * Opens, finds and closes documents, each owned by the template that made it, with the manager
 * owning the templates. Opening a path looks first among the open documents, then picks a template
 * by extension, which makes the document, lets it load and calls the frame factory. Views are held
 * as weak pointers, so a document does not keep a window alive. SaveAllModified has to come before
 * CloseAllDocuments, which destroys without asking.
 */
#include "framework/doctemplate.h"

#include "platform/filepaths.h"

#include <QMdiSubWindow>

#include <algorithm>
#include <utility>

void KvDocument::AddView(QWidget* view)
{
    if (view)
        m_views.emplace_back(view);
}

std::vector<QWidget*> KvDocument::Views() const
{
    std::vector<QWidget*> views;
    for (const QPointer<QWidget>& v : m_views) {
        // Destroyed windows leave a null entry in m_views, which is skipped here and not removed.
        if (v)
            views.push_back(v.data());
    }
    return views;
}

KvDocTemplate::KvDocTemplate(int resourceId, QString docStrings, DocumentFactory documentFactory)
    : m_nResourceId(resourceId),
      m_docStrings(docStrings.split(QLatin1Char('\n'))),
      m_documentFactory(std::move(documentFactory))
{
}

QString KvDocTemplate::GetDocString(DocStringIndex index) const
{
    // Missing parts read as empty: a string of two parts gives nothing for index 2, fileNewName.
    return index < m_docStrings.size() ? m_docStrings[index] : QString();
}

KvDocument* KvDocTemplate::OpenDocumentFile(const QString& path)
{
    if (!m_documentFactory)
        return nullptr;
    std::unique_ptr<KvDocument> document = m_documentFactory();
    if (!document)
        return nullptr;
    document->m_pTemplate = this;
    // The template holds the document while it opens, as its frame would be looked
    // for during the open.
    KvDocument* raw = document.get();
    m_documents.push_back(std::move(document));
    const bool ok = path.isEmpty() ? raw->OnNewDocument() : raw->OnOpenDocument(path);
    // A document that failed is destroyed here, before a frame was made for it.
    if (!ok) {
        CloseDocument(raw);
        return nullptr;
    }
    if (m_frameFactory)
        m_frameFactory(*raw);
    return raw;
}

void KvDocTemplate::CloseDocument(KvDocument* document)
{
    const auto it = std::find_if(m_documents.begin(), m_documents.end(),
                                 [document](const std::unique_ptr<KvDocument>& d) { return d.get() == document; });
    if (it == m_documents.end())
        return;
    // Taken out of the list before it is destroyed, so that nothing it does while it
    // goes finds it among the open documents.
    std::unique_ptr<KvDocument> owned = std::move(*it);
    m_documents.erase(it);
    owned.reset();
}

KvDocTemplate* KvDocManager::AddTemplate(std::unique_ptr<KvDocTemplate> docTemplate)
{
    m_templates.push_back(std::move(docTemplate));
    return m_templates.back().get();
}

bool KvDocManager::IsOpen(const KvDocument* document) const
{
    // Only addresses are compared, so a pointer to a document already destroyed may be asked
    // about.
    for (const auto& t : m_templates) {
        for (const auto& d : t->Documents()) {
            if (d.get() == document)
                return true;
        }
    }
    return false;
}

KvDocument* KvDocManager::FindOpenDocument(const QString& path) const
{
    for (const auto& t : m_templates) {
        for (const auto& d : t->Documents()) {
            if (IsSameFilePath(d->GetPathName(), path))
                return d.get();
        }
    }
    return nullptr;
}

KvDocTemplate* KvDocManager::TemplateForPath(const QString& path) const
{
    for (const auto& t : m_templates) {
        const QString ext = t->GetDocString(KvDocTemplate::filterExt);
        // An empty extension is skipped, as every path ends in it.
        if (!ext.isEmpty() && path.endsWith(ext, Qt::CaseInsensitive))
            return t.get();
    }
    return m_templates.empty() ? nullptr : m_templates.front().get();
}

KvDocument* KvDocManager::OpenDocumentFile(const QString& path)
{
    if (KvDocument* open = FindOpenDocument(path))
        return open;
    KvDocTemplate* t = TemplateForPath(path);
    return t ? t->OpenDocumentFile(path) : nullptr;
}

KvDocTemplate* KvDocManager::FindTemplateByTypeName(const QString& typeName) const
{
    for (const auto& t : m_templates) {
        if (t->GetDocString(KvDocTemplate::regFileTypeName) == typeName)
            return t.get();
    }
    return nullptr;
}

bool KvDocManager::SaveAllModified()
{
    for (const auto& t : m_templates) {
        for (const auto& d : t->Documents()) {
            // Stops at the first refusal; documents asked earlier may have been saved by then.
            // SaveModified must not open or close documents, as the loops run over the live lists.
            if (!d->SaveModified())
                return false;
        }
    }
    return true;
}

void KvDocManager::CloseAllDocuments()
{
    for (const auto& t : m_templates) {
        // CloseDocument shortens the list, so the last document is taken anew each time until none
        // is left.
        while (!t->Documents().empty()) {
            KvDocument* document = t->Documents().back().get();
            // The windows that show it go with it: one left on the screen would paint
            // a document that no longer exists.
            for (QWidget* view : document->Views()) {
                for (QWidget* w = view; w; w = w->parentWidget()) {
                    if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(w)) {
                        // Hidden at once, because deleteLater waits for the event loop while the
                        // document is destroyed right below.
                        sub->hide();
                        sub->deleteLater();
                        break;
                    }
                }
            }
            t->CloseDocument(document);
        }
    }
}
