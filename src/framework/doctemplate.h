#pragma once
// Document templates: each joins a kind of document with the frame and view that
// show it, under a resource id, and holds the documents of its kind that are open.
// The application keeps its templates in a KvDocManager, which opens a file with the
// template of its extension.
//
// A document lives in its template from a successful open until it is closed; the
// windows that show it register as its views (a destroyed window drops out by itself).

#include "framework/commandtarget.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class KvDocTemplate;

// One open document as the templates hold it.
class KvDocument {
public:
    virtual ~KvDocument() = default;

    // Opens the file into the document; false (with the document's own message shown)
    // when it cannot.
    virtual bool OnOpenDocument(const QString& path) = 0;
    // Makes a new, empty document; false when this kind cannot.
    virtual bool OnNewDocument() { return false; }
    virtual QString GetPathName() const = 0;
    // Asks what to do with unsaved changes before the document closes; false keeps it open.
    virtual bool SaveModified() { return true; }
    // The document's place in the command chain; nullptr when it handles no command.
    virtual KvCommandTarget* CommandTarget() { return nullptr; }

    // The windows showing the document, destroyed ones left out.
    void AddView(QWidget* view);
    std::vector<QWidget*> Views() const;

    KvDocTemplate* Template() const { return m_pTemplate; }

private:
    friend class KvDocTemplate;
    KvDocTemplate* m_pTemplate = nullptr;
    std::vector<QPointer<QWidget>> m_views;
};

class KvDocTemplate {
public:
    // The parts of the document string, separated by '\n' in this order.
    enum DocStringIndex {
        windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName
    };
    using DocumentFactory = std::function<std::unique_ptr<KvDocument>()>;
    // Shows a document just opened or made (its first frame and view); may do nothing.
    using FrameFactory = std::function<void(KvDocument& document)>;

    // A null document factory makes a template whose documents cannot be made yet:
    // it opens nothing.
    KvDocTemplate(int resourceId, QString docStrings, DocumentFactory documentFactory);

    int ResourceId() const { return m_nResourceId; }
    QString GetDocString(DocStringIndex index) const;
    void SetFrameFactory(FrameFactory factory) { m_frameFactory = std::move(factory); }

    // Opens the file in a new document of this kind (an empty path makes a new
    // document). The document is kept and returned, or dropped and nullptr returned
    // when it cannot be opened or made.
    KvDocument* OpenDocumentFile(const QString& path);
    // Closes (destroys) one of this template's documents.
    void CloseDocument(KvDocument* document);
    const std::vector<std::unique_ptr<KvDocument>>& Documents() const { return m_documents; }

private:
    int m_nResourceId;
    QStringList m_docStrings;
    DocumentFactory m_documentFactory;
    FrameFactory m_frameFactory;
    std::vector<std::unique_ptr<KvDocument>> m_documents;
};

// The application's templates, in the order they were added.
class KvDocManager {
public:
    KvDocTemplate* AddTemplate(std::unique_ptr<KvDocTemplate> docTemplate);
    const std::vector<std::unique_ptr<KvDocTemplate>>& Templates() const { return m_templates; }

    // The open document of the file, when one is open already.
    KvDocument* FindOpenDocument(const QString& path) const;
    // Whether the document is one of the open ones (a window may outlive its
    // document until the event loop deletes it).
    bool IsOpen(const KvDocument* document) const;
    // The template whose file extension (document string filterExt) the path ends in,
    // letter case ignored; else the first template.
    KvDocTemplate* TemplateForPath(const QString& path) const;
    // The open document of the path, else a new one opened by TemplateForPath.
    KvDocument* OpenDocumentFile(const QString& path);
    // The template whose registry file-type name is the given one (exact).
    KvDocTemplate* FindTemplateByTypeName(const QString& typeName) const;

    // Asks every document about unsaved changes; false when one of them wants to stay.
    bool SaveAllModified();
    // Closes every document of every template.
    void CloseAllDocuments();

private:
    std::vector<std::unique_ptr<KvDocTemplate>> m_templates;
};
