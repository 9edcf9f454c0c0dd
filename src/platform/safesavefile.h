#pragma once
// The safe-save file: saving never loses the user's file. The new content goes into
// a temporary file beside the target; only a complete, flushed file replaces the
// target, by one atomic rename. Until then the target is byte-identical to what it
// was, whatever fails.
//
//   SafeSaveFile out(path);        // throws FileException: nothing touched yet
//   out.Write(...);                // through the ByteFile interface
//   out.Commit();                  // throws FileException: the target is still the old file
//
// Destroying the object without Commit() discards the temporary file. One that a
// killed process left behind is removed when its font is next opened
// (RemoveAbandonedTemps).
//
// An export of many files saves each of them as part of a SafeSaveBatch: each file is
// still written aside and renamed, so a failing disk keeps every earlier file, but
// the flushes to the disk are made once for the whole export at its end.

#include "platform/bytefile.h"

#include <optional>
#include <set>
#include <sys/types.h>
#include <vector>

class SafeSaveBatch;

class SafeSaveFile : public ByteFile {
public:
    // Prepares a save to targetPath: creates the temporary file exclusively (mode
    // 0600, an unpredictable name) in the target's folder. A symbolic link is
    // followed, so the file it points to receives the content and the link stays.
    // Throws FileException: accessDenied when the folder cannot take a new file or
    // the target is not a writable regular file, invalidFile for a link to nothing
    // (its target is never created).
    explicit SafeSaveFile(const QString& targetPath);
    // The same, as one file of a batch: Commit() renames the file without waiting for
    // the disk, and the batch's Finish() makes it durable with the others.
    SafeSaveFile(const QString& targetPath, SafeSaveBatch& batch);
    ~SafeSaveFile() override;

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Seek(int64_t offset, SeekOrigin origin) override;
    uint64_t GetPosition() const override;
    uint64_t GetLength() const override;
    void SetLength(uint64_t length) override;
    void Flush() override;
    // Closing a safe-save file finishes the save, as Commit() does; after Commit()
    // or Abort() it does nothing.
    void Close() override;
    // The target as the caller named it (the path messages should show).
    QString GetFilePath() const override { return m_targetPath; }

    // Flushes the temporary file to the disk (in a batch: leaves that to the batch),
    // gives it the target's mode (0644 less the umask for a new file), its owner and
    // extended attributes where allowed, and renames it over the target. On failure
    // throws FileException; the target is untouched. When the rename itself failed
    // the complete temporary file is kept and TempPath() names it; otherwise it is
    // removed.
    void Commit();
    // Discards the temporary file; the target is untouched. Never throws.
    void Abort() noexcept;

    // Checks, before a save is laid out, that one to targetPath could replace what is
    // there: nothing to check when nothing is there; otherwise it must be a regular
    // file (links followed) that this user may open for writing. Never blocks: a
    // pipe, a socket or a device is refused before it is opened, and the file is
    // opened without waiting, so one swapped for a pipe meanwhile is refused too.
    // Throws FileException under targetPath: accessDenied for anything but a
    // writable regular file, invalidFile for a link to nothing, sharingViolation for
    // a program that is running.
    static void ProbeTarget(const QString& targetPath);

    // Removes the temporary files that saves to targetPath left beside it and that no
    // save is writing any more (a process killed between writing and renaming, or a
    // kept copy of a failed rename): each save holds a lock on its temporary file for
    // as long as it writes it, and only unlocked regular files of this user with the
    // temporary files' name pattern are removed. Returns how many. Never throws.
    static int RemoveAbandonedTemps(const QString& targetPath) noexcept;

    // The file that actually receives the content (the target with links resolved).
    QString ResolvedTargetPath() const { return m_resolvedPath; }
    // The temporary file: while writing, and after a failed rename (kept so the user
    // can recover it). Empty once it was renamed or removed.
    QString TempPath() const { return m_tempPath; }
    // The complete new content that a failed rename left in the temporary file; empty
    // in every other state. A write that failed leaves nothing worth keeping: that
    // temporary file is removed when the save is committed or abandoned.
    QString KeptPath() const { return m_state == State::renameFailed ? m_tempPath : QString(); }
    bool IsCommitted() const { return m_state == State::committed; }

private:
    enum class State { writing, committed, aborted, renameFailed };

    SafeSaveFile(const QString& targetPath, SafeSaveBatch* batch);

    // Runs one operation on the temporary file; its failure is reported under the
    // target's path, and a failed write or length change is remembered so that this
    // save can no longer be committed.
    template <typename Op>
    auto Guarded(Op&& op, bool changesContent) -> decltype(op());
    void RequireWriting() const;
    void ApplyTargetAttributes();
    void RemoveTemp() noexcept;
    void ReleaseLock() noexcept;

    QString m_targetPath;
    QString m_resolvedPath;
    QString m_tempPath;
    QByteArray m_resolvedNative;   // the same two paths as the system sees them
    QByteArray m_tempNative;
    DiskFile m_file;
    SafeSaveBatch* m_batch = nullptr;
    State m_state = State::writing;
    std::optional<FileException> m_contentFailure;   // a write that failed: never commit this file
    int m_lockFd = -1;   // holds the temporary file's lock while the save is alive
    bool m_targetExists = false;
    mode_t m_targetMode = 0;
    uid_t m_targetUid = 0;
    gid_t m_targetGid = 0;
};

// The files of one export saved together. Each is written aside and renamed as a
// SafeSaveFile is, so a failure leaves the file that stood at its path as it was and
// nothing beside it; but where a single save waits for the disk twice (the file before
// its rename, the folder after it), the batch waits once, in Finish(), for everything
// it wrote. An export of thousands of files thus costs what writing them costs.
//
//   SafeSaveBatch batch;
//   batch.WriteFile(path, bytes);  // each: throws FileException, that file untouched
//   batch.Finish();                // throws FileException: not all of it reached the disk
//
// Until Finish() returns, a crash of the system may lose files the batch renamed (on
// some file systems leave them empty): the batch is for outputs that are made again,
// never for the user's font. A batch destroyed without Finish() flushes nothing more.
class SafeSaveBatch {
public:
    SafeSaveBatch() = default;
    ~SafeSaveBatch();
    SafeSaveBatch(const SafeSaveBatch&) = delete;
    SafeSaveBatch& operator=(const SafeSaveBatch&) = delete;

    // Saves bytes to path as one file of the batch (SafeSaveFile's rules).
    void WriteFile(const QString& path, const void* bytes, size_t count);
    // Flushes every file system the batch wrote to, once (syncfs), and reports what
    // did not reach the disk, since the batch began writing there, as a FileException
    // under the folder written to. Whatever fails, every file system is flushed.
    void Finish();
    // How many files were committed in the batch.
    size_t FileCount() const { return m_files; }

private:
    friend class SafeSaveFile;
    struct FileSystem {
        dev_t device = 0;
        int fd = -1;            // a folder on it, opened before the batch wrote there
        QString folder;         // that folder, for the message
    };
    // Called before a file is created in folder: holds a descriptor on its file system
    // from now on, so that a write-back error after this point is seen by Finish().
    // False when the folder cannot be opened (one that may be written but not read):
    // its files are then flushed as single saves flush theirs.
    bool Enlist(const QByteArray& folder);
    mode_t Umask();
    void Committed() { ++m_files; }

    std::set<QByteArray> m_folders;          // folders seen
    std::set<QByteArray> m_unflushable;      // folders whose files are flushed one by one
    std::vector<FileSystem> m_fileSystems;
    std::optional<mode_t> m_umask;
    size_t m_files = 0;
};
