#pragma once
// What this instance of the program asks of the other running instances, and what it
// tells them: which of them holds a file, its own file in the shared open-file block,
// and a new instance for a file. The instance layer installs the real answers;
// without it (tests, batch work, developer tools) no other instance holds a file,
// nothing is shared, and a new instance is started as a process of its own.

#include <QString>

class KvOtherInstances {
public:
    virtual ~KvOtherInstances() = default;

    // When another running instance has this file open: restores its main window if
    // minimised, brings it to the front and returns true.
    virtual bool BringInstanceWithFileToFront(const QString& path) { (void)path; return false; }
    // Whether another running instance has this file open.
    virtual bool IsFileOpenInOtherInstance(const QString& path) const { (void)path; return false; }
    // Starts another instance of the program with the file as its argument
    // (StartNewInstance by default).
    virtual bool StartInstanceWithFile(const QString& path);
    // Writes the path into this instance's shared open-file block.
    virtual void SetSharedOpenFilePath(const QString& path) { (void)path; }
    // Empties the path in this instance's shared open-file block.
    virtual void ClearSharedOpenFilePath() {}
};

// The other instances as seen from here: the installed view, else one with the
// defaults above.
KvOtherInstances& CurrentOtherInstances();
// Installs a view (nullptr restores the defaults); returns the previous one.
KvOtherInstances* SetOtherInstances(KvOtherInstances* instances);
