#pragma once
// What the font document needs of the script host that may open it: whether the
// document being built is a script's, the lock that keeps the application alive
// while a script holds a document, and the collection member the script asked for.
// The automation layer installs a host; without one no script is running.

#include <QVariant>

class KvDocumentAutomation {
public:
    virtual ~KvDocumentAutomation() = default;

    // Whether the document being built is opened through automation.
    virtual bool IsAutomationCall() const { return false; }
    // Keeps the application alive while a script holds a document; each lock is
    // released once.
    virtual void LockAutomation() {}
    virtual void UnlockAutomation() {}
    // The collection member a script asked for: a full name (string), a member index
    // (integer), or anything else (refused). Read only while a script opens a document.
    virtual QVariant AutomationFontMember() const { return {}; }
};

// The host in use: the installed one, else one with the defaults above.
KvDocumentAutomation& CurrentDocumentAutomation();
// Installs a host (nullptr restores the defaults); returns the previous one.
KvDocumentAutomation* SetDocumentAutomation(KvDocumentAutomation* automation);
