#pragma once
// The registry through which running instances of the program find one another,
// without a server: in the private per-user runtime folder ($XDG_RUNTIME_DIR/kanvel,
// mode 0700) every instance keeps a numbered block file "KanvelOpenFileInfo<n>" of 524
// bytes, memory-mapped, holding the path of its open font (UTF-16, at most 259 units,
// null-terminated) and at offset 520 its window handle (32 bits, little-endian: the
// number that names the instance's message socket, see instancechannel.h). A common
// block "KanvelSharedData" (68 bytes) and the mutex file "KanvelMutexName" complete
// the set.
//
// An instance holds an exclusive lock on its block for as long as it runs. A block
// whose lock nobody holds was left by an instance that ended without cleaning up (a
// crash, a kill): it is not counted, and its number is taken again by the next
// instance that starts. Numbers are claimed atomically (a block is made aside, locked,
// then linked into place), so two instances starting together never share one.
//
// Paths are compared whole in one normalised form (canonical, case kept), so a font
// open elsewhere is found whatever spelling or length its path has. The block's field
// holds at most 259 units: a longer path is cut there, and its instance keeps the
// whole path beside the block, in "KanvelOpenFileInfo<n>.path" (UTF-8), written
// before the field. A cut field is never taken for the whole path: where the file
// beside it is missing or does not begin with the field, that instance's path is not
// known and matches nothing, so two fonts whose paths agree on their first 259 units
// are two fonts.

#include "platform/windowsystem.h"

#include <QString>

#include <vector>

class KvInstanceRegistry {
public:
    static constexpr int kSharedDataBytes = 68;
    static constexpr int kOpenFileInfoBytes = 524;
    static constexpr int kPathUnits = 259;          // characters of the path field, terminator apart
    static constexpr int kWindowOffset = 520;

    KvInstanceRegistry() = default;
    ~KvInstanceRegistry();
    KvInstanceRegistry(const KvInstanceRegistry&) = delete;
    KvInstanceRegistry& operator=(const KvInstanceRegistry&) = delete;

    // "KanvelOpenFileInfo" followed by the number in decimal.
    static QString BlockName(int number);
    // The whole path of a block whose field was cut: the block's name and ".path".
    static QString WholePathName(int number);
    // The main window's caption of a block's instance: the block's name and ".caption".
    static QString CaptionName(int number);
    // The form a path is compared in (the field holds its first 259 units).
    static QString OpenFileKey(const QString& path);

    // Creates or opens the shared block, then claims the lowest free block number
    // and zero-fills that block. False (nothing held) when either fails.
    bool Create();
    // Removes this instance's block and lets go of everything it holds. Done by the
    // destructor too.
    void Release();
    bool IsCreated() const { return m_nBlock >= 0; }
    int BlockNumber() const { return m_nBlock; }

    // Writes the path into this instance's block; a null path is ignored, an empty one
    // clears the field.
    void SetSharedOpenFilePath(const QString& path);
    void SetSharedMainWindow(KvWindowHandle window);
    // Publishes the main window's caption beside the block, where the other instances
    // read it to list this one by its title (the window system gives a program no
    // other program's captions).
    void SetSharedCaption(const QString& caption);

    // One running instance as its block shows it.
    struct Instance {
        int number = -1;
        QString path;               // as stored (at most 259 units)
        QString wholePath;          // the whole path; empty when the field was cut and the rest is not known
        QString caption;            // its main window's caption; empty when not published
        KvWindowHandle window = kNoWindow;
        bool own = false;
    };
    // Every live block (this instance's included), by number. Blocks left by ended
    // instances, damaged blocks and files that are not this user's are left out.
    std::vector<Instance> LiveInstances() const;
    // The window of an instance (this one included) whose whole path is the path;
    // kNoWindow when none. A block that shows no window yet does not end the search.
    KvWindowHandle FindInstanceWithOpenFile(const QString& path) const;

    // The named mutex: CreateMutex holds it until Release; MutexExists tells whether
    // any instance (this one included) holds it.
    bool CreateMutex();
    static bool MutexExists();

private:
    // Keeps the whole path beside this instance's block when the field cannot hold
    // it (removed otherwise). One that cannot be written is removed too: the cut
    // field then matches nothing.
    void WriteWholePath(const QString& key) const;
    // Replaces the file beside the block with that suffix by one holding the bytes
    // (written aside and renamed, so a reader sees the old content or the new); an
    // empty content removes it.
    void WriteBesideBlock(const QString& suffix, const QByteArray& bytes) const;

    int m_nSharedFd = -1;
    void* m_pShared = nullptr;
    int m_nBlockFd = -1;
    unsigned char* m_pBlock = nullptr;
    int m_nBlock = -1;
    QString m_strBlockPath;
    int m_nMutexFd = -1;
};
