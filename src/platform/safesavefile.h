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

#include "platform/bytefile.h"

#include <optional>
#include <sys/types.h>

class SafeSaveFile : public ByteFile {
public:
    // Prepares a save to targetPath: creates the temporary file exclusively (mode
    // 0600, an unpredictable name) in the target's folder. A symbolic link is
    // followed, so the file it points to receives the content and the link stays.
    // Throws FileException: accessDenied when the folder cannot take a new file or
    // the target is not a writable regular file, invalidFile for a link to nothing
    // (its target is never created).
    explicit SafeSaveFile(const QString& targetPath);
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

    // Flushes the temporary file to the disk, gives it the target's mode (0644 less
    // the umask for a new file), its owner and extended attributes where allowed,
    // and renames it over the target. On failure throws FileException; the target
    // is untouched. When the rename itself failed the complete temporary file is
    // kept and TempPath() names it; otherwise it is removed.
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
    State m_state = State::writing;
    std::optional<FileException> m_contentFailure;   // a write that failed: never commit this file
    int m_lockFd = -1;   // holds the temporary file's lock while the save is alive
    bool m_targetExists = false;
    mode_t m_targetMode = 0;
    uid_t m_targetUid = 0;
    gid_t m_targetGid = 0;
};
