/*
 * Stands in for four interfaces at once, so a document can run in a test without a main window,
 * other processes or a font system. A test sets the answer fields, lets the document work, then
 * reads the record fields. Calls about instances, the recent list, the EUDC switch and font
 * resources become one text each in m_calls, which keeps their order; the others land in fields or
 * vectors of their own. A few fields serve both ways, such as the EUDC mode, which a test can
 * preset and the document can switch on.
 */
#pragma once
// Everything around the document for the document tests: the main frame, the script
// host, the other instances and the installed-font services. Answers from its fields
// and records what the document asks of them, in one list where the order across
// them matters (a save takes a font out of use, then puts it in the recent list).
// Installs itself in each role on construction and restores the previous ones on
// destruction.

#include "document/documentautomation.h"
#include "document/documentframe.h"
#include "platform/exceptions.h"
#include "platform/fontresources.h"
#include "platform/otherinstances.h"

#include <QStringList>

#include <utility>
#include <vector>

class FakeDocumentFrame final : public KvDocumentFrame,
                                public KvDocumentAutomation,
                                public KvOtherInstances,
                                public KvFontResources {
public:
    // Each setter hands back the object installed before, which is kept for the destructor. The
    // four pointers are declared last, so the answer and record fields are already initialised
    // when this object is first handed out.
    FakeDocumentFrame()
        : m_previous(SetDocumentFrame(this)),
          m_previousAutomation(SetDocumentAutomation(this)),
          m_previousInstances(SetOtherInstances(this)),
          m_previousFonts(SetFontResources(this))
    {
    }
    ~FakeDocumentFrame() override
    {
        // Reverse order of construction. Two of these may be nested only if the inner one goes
        // first; otherwise a pointer to a destroyed object would be put back.
        SetFontResources(m_previousFonts);
        SetOtherInstances(m_previousInstances);
        SetDocumentAutomation(m_previousAutomation);
        SetDocumentFrame(m_previous);
    }
    // A copy would hold the same saved pointers and restore them a second time on its own
    // destruction.
    FakeDocumentFrame(const FakeDocumentFrame&) = delete;
    FakeDocumentFrame& operator=(const FakeDocumentFrame&) = delete;

    bool BringInstanceWithFileToFront(const QString& path) override
    {
        m_calls << QStringLiteral("BringToFront ") + path;
        return m_otherInstanceHasFile;
    }
    bool HoldsActiveDocument() const override { return m_holdsDocument; }
    bool StartInstanceWithFile(const QString& path) override
    {
        m_calls << QStringLiteral("StartInstance ") + path;
        return true;
    }
    void SetSharedOpenFilePath(const QString& path) override { m_sharedPath = path; }
    // Compares the exact text, so a test must spell the path as the document passes it.
    bool IsFileOpenInOtherInstance(const QString& path) const override { return m_pathsOpenElsewhere.contains(path); }
    void AddToRecentFileList(const QString& path) override { m_calls << QStringLiteral("Recent ") + path; }
    void EnableEudc(bool enable) override { m_calls << (enable ? QStringLiteral("EnableEudc") : QStringLiteral("DisableEudc")); }
    bool RemoveFontResource(const QString& fileName) override
    {
        // Recorded before the throw, so a failed attempt still shows in m_calls.
        m_calls << QStringLiteral("RemoveFont ") + fileName;
        if (m_fontResourceThrows)
            throw InvalidArgumentException(QStringLiteral("font resource"));
        return m_fontResourceAnswer;
    }
    bool AddFontResource(const QString& fileName) override
    {
        m_calls << QStringLiteral("AddFont ") + fileName;
        return m_fontResourceAnswer;
    }
    void BroadcastFontChange() override { m_calls << QStringLiteral("FontChange"); }
    void SetCurrentDocument(CKanvelDoc* doc) override { m_currentDoc = doc; }
    bool IsEudcMode() const override { return m_eudcMode; }
    // Nothing here leaves the mode again; a test resets m_eudcMode itself.
    void EnterEudcMode() override { m_eudcMode = true; }
    void SetLinkedTypeface(const QString& displayName, const QString& faceName) override
    {
        m_linkedDisplayName = displayName;
        m_linkedFaceName = faceName;
    }
    QString EudcDisplayName() const override { return m_linkedDisplayName; }
    bool IsNewGaijiFontCreated() const override { return m_newGaijiFont; }
    QString MainWindowTitle() const override { return m_title; }
    void SetMainWindowTitle(const QString& title) override
    {
        m_title = title;
        // Counts a call with an unchanged title too, so needless updates can be seen.
        ++m_titleSets;
    }
    // The program's frame posts View > 文字一覧 (32892) for it.
    void PostShowCharTable() override { m_commands.push_back(32892); }
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        // Widened to 64 bits, so expected values do not depend on the pointer size; lParam keeps
        // its sign.
        m_messages.push_back({message, {uint64_t(wParam), int64_t(lParam)}});
    }
    void AddCreatedCharToCharTable(uint32_t code, int32_t codeType) override
    {
        m_charTableChars.push_back({code, codeType});
    }
    std::vector<CInstalledFont> InstalledFonts() override { return m_installed; }
    std::vector<KvEudcLink> EudcLinks() override { return m_links; }
    QString ChooseTypefaceForEudcLink() override { return m_eudcChooserFace; }
    QVariant AutomationFontMember() const override { return m_automationMember; }
    // The same answer for every document passed in.
    int32_t ActiveViewIndex(const CKanvelDoc&) const override { return m_activeView; }
    int32_t FindOutlineViewIndex(const CKanvelDoc&) override { return m_mainOutlineView; }
    void RefreshGridView(bool commitEdit) override { m_gridRefreshes.push_back(commitEdit); }

    // Answers.
    bool m_otherInstanceHasFile = false;
    QStringList m_pathsOpenElsewhere;       // files another instance has open
    bool m_fontResourceAnswer = true;       // what removing and adding a font resource answer
    bool m_fontResourceThrows = false;      // removing a font resource raises an exception
    bool m_holdsDocument = false;
    bool m_eudcMode = false;
    bool m_newGaijiFont = false;
    std::vector<CInstalledFont> m_installed;
    std::vector<KvEudcLink> m_links;
    QString m_eudcChooserFace;
    QVariant m_automationMember;
    // A test that needs an active edit window sets this to 0 or higher.
    int32_t m_activeView = -1;
    int32_t m_mainOutlineView = -1;

    // Records.
    QStringList m_calls;
    QString m_sharedPath;
    // Not owned, and not to be followed once the document is gone.
    CKanvelDoc* m_currentDoc = nullptr;
    QString m_linkedDisplayName;
    QString m_linkedFaceName;
    QString m_title;
    int m_titleSets = 0;
    std::vector<int> m_commands;
    std::vector<std::pair<uint32_t, std::pair<uint64_t, int64_t>>> m_messages;
    std::vector<std::pair<uint32_t, int32_t>> m_charTableChars;
    std::vector<bool> m_gridRefreshes;

private:
    KvDocumentFrame* m_previous;
    KvDocumentAutomation* m_previousAutomation;
    KvOtherInstances* m_previousInstances;
    KvFontResources* m_previousFonts;
};
