#pragma once
// Everything around the document for the tests: the main frame, the script host, the
// other instances, the installed-font services and the screen's resolution. Answers
// from its fields and records what the document asks of them, in one list where the
// order across them matters (a save takes a font out of use, then puts it in the
// recent list). Installs itself, on construction, in the roles asked for (by default
// all but the screen) and restores the previous ones on destruction; a role not
// taken keeps the program's own answer (a real font installation, say).

#include "document/documentautomation.h"
#include "document/documentframe.h"
#include "document/kanveldoc.h"
#include "platform/exceptions.h"
#include "platform/fontresources.h"
#include "platform/otherinstances.h"
#include "platform/screenmetrics.h"

#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class FakeDocumentFrame final : public KvDocumentFrame,
                                public KvDocumentAutomation,
                                public KvOtherInstances,
                                public KvFontResources {
public:
    enum Role : unsigned {
        kFrame = 1,
        kAutomation = 2,
        kInstances = 4,
        kFontResources = 8,
        kScreenDpi = 16,
        kDocumentRoles = kFrame | kAutomation | kInstances | kFontResources,
    };

    explicit FakeDocumentFrame(unsigned roles = kDocumentRoles) : m_roles(roles)
    {
        if (m_roles & kFrame)
            m_previous = SetDocumentFrame(this);
        if (m_roles & kAutomation)
            m_previousAutomation = SetDocumentAutomation(this);
        if (m_roles & kInstances)
            m_previousInstances = SetOtherInstances(this);
        if (m_roles & kFontResources)
            m_previousFonts = SetFontResources(this);
        if (m_roles & kScreenDpi)
            m_previousDpi = SetScreenDpiSource([this] { return m_dpi; });
    }
    ~FakeDocumentFrame() override
    {
        if (m_roles & kScreenDpi)
            SetScreenDpiSource(m_previousDpi);
        if (m_roles & kFontResources)
            SetFontResources(m_previousFonts);
        if (m_roles & kInstances)
            SetOtherInstances(m_previousInstances);
        if (m_roles & kAutomation)
            SetDocumentAutomation(m_previousAutomation);
        if (m_roles & kFrame)
            SetDocumentFrame(m_previous);
    }
    FakeDocumentFrame(const FakeDocumentFrame&) = delete;
    FakeDocumentFrame& operator=(const FakeDocumentFrame&) = delete;

    // --- The main frame's life ---
    bool HasMainFrame() const override { return m_hasMainFrame; }
    bool IsCharTableWndOpen() const override { return m_charTableOpen; }
    void CloseCharTableWnd() override { m_teardownCalls << QStringLiteral("CloseCharTableWnd"); }
    void ClearCurrentDocument(CKanvelDoc* doc) override
    {
        m_teardownCalls << QStringLiteral("ClearCurrentDocument");
        m_clearedDoc = doc;
    }
    void ResetEudcState() override { m_teardownCalls << QStringLiteral("ResetEudcState"); }
    void ClearSharedOpenFilePath() override { m_teardownCalls << QStringLiteral("ClearSharedOpenFilePath"); }

    // --- The script host ---
    bool IsAutomationCall() const override { return m_automation; }
    void LockAutomation() override { ++m_locks; }
    void UnlockAutomation() override { --m_locks; }
    QVariant AutomationFontMember() const override { return m_automationMember; }

    // --- The other instances ---
    bool BringInstanceWithFileToFront(const QString& path) override
    {
        m_calls << QStringLiteral("BringToFront ") + path;
        return m_otherInstanceHasFile;
    }
    bool StartInstanceWithFile(const QString& path) override
    {
        m_calls << QStringLiteral("StartInstance ") + path;
        return true;
    }
    void SetSharedOpenFilePath(const QString& path) override { m_sharedPath = path; }
    bool IsFileOpenInOtherInstance(const QString& path) const override { return m_pathsOpenElsewhere.contains(path); }

    // --- The installed fonts ---
    void EnableEudc(bool enable) override { m_calls << (enable ? QStringLiteral("EnableEudc") : QStringLiteral("DisableEudc")); }
    bool RemoveFontResource(const QString& fileName) override
    {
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
    std::vector<CInstalledFont> InstalledFonts() override { return m_installed; }
    std::vector<KvEudcLink> EudcLinks() override { return m_links; }

    // --- The main frame ---
    bool HoldsActiveDocument() const override { return m_holdsDocument; }
    void SetCurrentDocument(CKanvelDoc* doc) override { m_currentDoc = doc; }
    void AddToRecentFileList(const QString& path) override { m_calls << QStringLiteral("Recent ") + path; }
    QString MainWindowTitle() const override { return m_title; }
    void SetMainWindowTitle(const QString& title) override
    {
        m_title = title;
        ++m_titleSets;
    }
    // The program's frame posts View > 文字一覧 (32892) for it.
    void PostShowCharTable() override { m_commands.push_back(32892); }
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        m_messages.push_back({message, {uint64_t(wParam), int64_t(lParam)}});
    }
    void InvalidateCharTableWnd() override { ++m_charTableRepaints; }
    void AddCreatedCharToCharTable(uint32_t code, int32_t codeType) override
    {
        m_charTableChars.push_back({code, codeType});
    }

    // --- End-user-defined-character mode ---
    bool IsEudcMode() const override { return m_eudcMode; }
    void EnterEudcMode() override { m_eudcMode = true; }
    void SetLinkedTypeface(const QString& displayName, const QString& faceName) override
    {
        m_linkedDisplayName = displayName;
        m_linkedFaceName = faceName;
    }
    QString EudcDisplayName() const override { return m_linkedDisplayName; }
    bool IsNewGaijiFontCreated() const override { return m_newGaijiFont; }
    QString ChooseTypefaceForEudcLink() override { return m_eudcChooserFace; }

    // --- Edit windows ---
    int32_t ActiveViewIndex(const CKanvelDoc&) const override { return m_activeView; }
    int32_t FindOutlineViewIndex(const CKanvelDoc&) override { return m_mainOutlineView; }
    void RefreshGridView(bool commitEdit) override { m_gridRefreshes.push_back(commitEdit); }

    // --- File check ---
    // With m_showsFileCheck, a progress that records the positions and asks the
    // document to stop at m_cancelAtCode; else none, as without a main frame.
    struct Progress final : KvFileCheckProgress {
        explicit Progress(FakeDocumentFrame& frame) : m_frame(frame) {}
        ~Progress() override { ++m_frame.m_fileChecksEnded; }
        void SetPosition(uint32_t code, int percent) override
        {
            m_frame.m_fileCheckPositions.push_back({code, percent});
            if (m_frame.m_cancelAtCode && code == m_frame.m_cancelAtCode)
                m_frame.m_fileCheckDoc->RequestFileCheckCancel();
        }
        FakeDocumentFrame& m_frame;
    };
    std::unique_ptr<KvFileCheckProgress> BeginFileCheck(CKanvelDoc& doc) override
    {
        if (!m_showsFileCheck)
            return nullptr;
        m_fileCheckDoc = &doc;
        ++m_fileChecksBegun;
        m_fileCheckRunningWhenBegun = doc.m_bFileCheckRunning != 0;
        return std::make_unique<Progress>(*this);
    }

    // Answers.
    bool m_hasMainFrame = false;
    bool m_charTableOpen = false;
    bool m_automation = false;              // the document is made by a script
    int m_dpi = 96;                         // the screen's, with kScreenDpi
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
    int32_t m_activeView = -1;
    int32_t m_mainOutlineView = -1;
    bool m_showsFileCheck = false;
    uint32_t m_cancelAtCode = 0;

    // Records.
    QStringList m_calls;
    QStringList m_teardownCalls;            // what the last document's end asks
    CKanvelDoc* m_clearedDoc = nullptr;
    int m_locks = 0;
    QString m_sharedPath;
    CKanvelDoc* m_currentDoc = nullptr;
    QString m_linkedDisplayName;            // also the answer of EudcDisplayName
    QString m_linkedFaceName;
    QString m_title;
    int m_titleSets = 0;
    std::vector<int> m_commands;
    std::vector<std::pair<uint32_t, std::pair<uint64_t, int64_t>>> m_messages;
    std::vector<std::pair<uint32_t, int32_t>> m_charTableChars;
    int m_charTableRepaints = 0;
    std::vector<bool> m_gridRefreshes;
    CKanvelDoc* m_fileCheckDoc = nullptr;
    std::vector<std::pair<uint32_t, int>> m_fileCheckPositions;
    int m_fileChecksBegun = 0;
    int m_fileChecksEnded = 0;
    bool m_fileCheckRunningWhenBegun = false;

private:
    unsigned m_roles;
    KvDocumentFrame* m_previous = nullptr;
    KvDocumentAutomation* m_previousAutomation = nullptr;
    KvOtherInstances* m_previousInstances = nullptr;
    KvFontResources* m_previousFonts = nullptr;
    ScreenDpiSource m_previousDpi;
};
