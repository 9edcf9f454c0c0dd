#pragma once
// The application object macros receive (by default under the name "Application"):
// it opens, creates and finds fonts, manages end-user-defined-character links, moves
// the main window and quits. Every member that opens a font gives the document's
// object. One per main frame; the document objects hold it weakly through the
// current-object pointer below.

#include "automation/automationobject.h"

#include <QStringList>

#include <memory>

class CMainFrame;
class CMyApp;
class CKanvelDoc;
class KvDocumentObject;

// The application's services the object's font look-ups and links need; the
// program's form asks the installed fonts and the application, tests give their own.
class KvAutomationFontServices {
public:
    virtual ~KvAutomationFontServices() = default;
    // The installed Japanese TrueType faces (vertical faces left out).
    virtual QStringList JapaneseFaces() = 0;
    // Every installed TrueType face (Japanese vertical faces left out).
    virtual QStringList TrueTypeFaces() = 0;
    // Whether the family named by face has a TrueType font.
    virtual bool FamilyHasTrueTypeFont(const QString& face) = 0;
    // The file of an installed face; empty when none is found.
    virtual QString FontFilePath(const QString& face) = 0;
    // The gaiji file linked to a face; empty when none.
    virtual QString EudcFilePath(const QString& face) = 0;
    // Links a gaiji file to a face: 0 done, 1 not a full path, 2 not a gaiji font file,
    // 3 the copy failed, 4 the default system file is named and missing.
    virtual int LinkEudcFile(const QString& face, const QString& file) = 0;
};

// The services from the installed fonts and the settings store.
std::unique_ptr<KvAutomationFontServices> MakeInstalledFontServices();

class KvApplicationObject final : public KvAutomationObject, public std::enable_shared_from_this<KvApplicationObject> {
public:
    KvApplicationObject(CMyApp& app, std::unique_ptr<KvAutomationFontServices> fonts);
    ~KvApplicationObject() override;

    const KvMemberTable& Members() const override;
    static const KvMemberTable& MemberTable();

    CMyApp& App() const { return m_app; }
    CMainFrame* Frame() const;
    // The document object of the open font (one per document, kept while it lives);
    // null when no font is open.
    std::shared_ptr<KvDocumentObject> ActiveDocumentObject();
    // Whether a font open, new or look-up call runs now (the documents built meanwhile
    // are a script's).
    bool IsAutomationCall() const { return m_bAutomationOpen; }
    const QVariant& OpenOption() const { return m_openOption; }
    // Called when a document goes: every document object whose document is no
    // longer the frame's current one is cut off from it.
    void ForgetClosedDocuments();

private:
    void RefuseWhenFontOpen() const;
    void CheckJapaneseFace(const QString& face);
    QVariant OpenedDocumentOrRaise();
    // Runs an open or look-up with the automation-open flag set, cleared on every path.
    template <class F>
    auto WithAutomationOpen(F&& f);

    CMyApp& m_app;
    std::unique_ptr<KvAutomationFontServices> m_fonts;
    bool m_bAutomationOpen = false;
    QVariant m_openOption;
    std::vector<std::shared_ptr<KvDocumentObject>> m_documents;
};

// The application object scripts reach (the main frame's); null when there is none.
std::shared_ptr<KvApplicationObject> CurrentApplicationObject();
void SetCurrentApplicationObject(const std::shared_ptr<KvApplicationObject>& object);
