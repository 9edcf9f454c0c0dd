#include "shell/instanceregistry.h"

#include "platform/bytefile.h"
#include "platform/runtimefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSharedDataName = QStringLiteral("KanvelSharedData");
const QString kBlockPrefix = QStringLiteral("KanvelOpenFileInfo");
const QString kWholePathSuffix = QStringLiteral(".path");
const QString kCaptionSuffix = QStringLiteral(".caption");
// Far longer than any path the system opens: a larger file is no whole path.
constexpr qint64 kMaxWholePathBytes = 65536;
// A caption is published and read up to this many UTF-16 units (a window's text is
// compared over 512).
constexpr qsizetype kMaxCaptionUnits = 512;
const QString kMutexName = QStringLiteral("KanvelMutexName");
// Far more instances than anyone runs: ends the search if claiming keeps failing.
constexpr int kMaxBlockNumber = 100000;

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// A file of this user's, regular, not a link (the open used O_NOFOLLOW).
bool IsOwnRegularFile(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
}

// Whether fd and path still name the same file (it was not removed or replaced
// between the open and the lock).
bool StillNamedBy(int fd, const QString& path)
{
    struct stat a {}, b {};
    return fstat(fd, &a) == 0 && lstat(Native(path).constData(), &b) == 0 && a.st_dev == b.st_dev
           && a.st_ino == b.st_ino;
}

int OpenNoFollow(const QString& path, int flags, mode_t mode = 0600)
{
    // A pipe put in the place of a block would stop every new instance at its start.
    return OpenRegularFile(Native(path), flags | O_NOFOLLOW, mode);
}

// Locks without waiting; a signal interrupting the call retries it.
bool TryLock(int fd, int operation)
{
    int r;
    do {
        r = flock(fd, operation | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

void PutLe32(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t GetLe32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The path field: UTF-16 little-endian up to its first null, at most kPathUnits units.
QString ReadPathField(const unsigned char* block)
{
    QString path;
    for (int i = 0; i < KvInstanceRegistry::kPathUnits; ++i) {
        const char16_t unit = char16_t(block[2 * i] | block[2 * i + 1] << 8);
        if (unit == 0)
            break;
        path.append(QChar(unit));
    }
    return path;
}

// The whole path kept beside a block, as its instance wrote it; empty when there is
// none, or it is no file of this user's, or it is too long.
QString ReadBesideBlock(const QString& path, qint64 maxBytes)
{
    const int fd = OpenNoFollow(path, O_RDONLY);
    if (fd < 0)
        return {};
    QByteArray bytes;
    if (IsOwnRegularFile(fd)) {
        char buffer[4096];
        ssize_t n = 0;
        while (bytes.size() <= maxBytes && (n = ::read(fd, buffer, sizeof buffer)) != 0) {
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                bytes.clear();
                break;
            }
            bytes.append(buffer, n);
        }
    }
    ::close(fd);
    return bytes.size() > maxBytes ? QString() : QString::fromUtf8(bytes);
}

} // namespace

KvInstanceRegistry::~KvInstanceRegistry()
{
    Release();
}

QString KvInstanceRegistry::BlockName(int number)
{
    return kBlockPrefix + QString::number(number);
}

QString KvInstanceRegistry::WholePathName(int number)
{
    return BlockName(number) + kWholePathSuffix;
}

QString KvInstanceRegistry::CaptionName(int number)
{
    return BlockName(number) + kCaptionSuffix;
}

QString KvInstanceRegistry::OpenFileKey(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    QString key = info.canonicalFilePath();
    if (key.isEmpty())
        key = QDir::cleanPath(info.absoluteFilePath());
    return key;
}

bool KvInstanceRegistry::Create()
{
    Release();
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty())
        return false;

    // The common block: made by the first instance, opened by every later one.
    m_nSharedFd = OpenNoFollow(folder + QLatin1Char('/') + kSharedDataName, O_RDWR | O_CREAT);
    if (m_nSharedFd < 0 || !IsOwnRegularFile(m_nSharedFd)) {
        Release();
        return false;
    }
    struct stat st {};
    if (fstat(m_nSharedFd, &st) != 0 || (st.st_size < kSharedDataBytes && ftruncate(m_nSharedFd, kSharedDataBytes) != 0)) {
        Release();
        return false;
    }
    m_pShared = mmap(nullptr, kSharedDataBytes, PROT_READ | PROT_WRITE, MAP_SHARED, m_nSharedFd, 0);
    if (m_pShared == MAP_FAILED) {
        m_pShared = nullptr;
        Release();
        return false;
    }

    // This instance's block: the lowest number whose block is missing or was left by
    // an instance that ended.
    const QString aside = folder + QStringLiteral("/.") + kBlockPrefix + QStringLiteral(".%1").arg(getpid());
    for (int number = 0; number < kMaxBlockNumber && m_nBlockFd < 0;) {
        const QString path = folder + QLatin1Char('/') + BlockName(number);
        // A new block is made aside, locked and sized, then linked into place: the
        // link fails when the number is taken, so no other instance can claim it or
        // see it unlocked in between.
        ::unlink(Native(aside).constData());
        const int fresh = OpenNoFollow(aside, O_RDWR | O_CREAT | O_EXCL);
        if (fresh < 0) {
            Release();
            return false;
        }
        if (!TryLock(fresh, LOCK_EX) || ftruncate(fresh, kOpenFileInfoBytes) != 0) {
            ::close(fresh);
            ::unlink(Native(aside).constData());
            Release();
            return false;
        }
        if (::link(Native(aside).constData(), Native(path).constData()) == 0) {
            ::unlink(Native(aside).constData());
            m_nBlockFd = fresh;
            m_nBlock = number;
            m_strBlockPath = path;
            break;
        }
        const int linkError = errno;
        ::close(fresh);
        ::unlink(Native(aside).constData());
        if (linkError != EEXIST) {
            Release();
            return false;
        }
        // The number is taken, unless its instance has ended: a block nobody holds
        // locked is reclaimed.
        const int existing = OpenNoFollow(path, O_RDWR);
        if (existing < 0) {
            if (errno == ENOENT)
                continue;   // removed meanwhile: try the number again
            ++number;
            continue;
        }
        if (IsOwnRegularFile(existing) && TryLock(existing, LOCK_EX)) {
            if (!StillNamedBy(existing, path)) {
                ::close(existing);
                continue;   // its instance removed it as it ended: try the number again
            }
            if (ftruncate(existing, kOpenFileInfoBytes) == 0) {
                m_nBlockFd = existing;
                m_nBlock = number;
                m_strBlockPath = path;
                break;
            }
        }
        ::close(existing);
        ++number;
    }
    if (m_nBlockFd < 0) {
        Release();
        return false;
    }
    void* view = mmap(nullptr, kOpenFileInfoBytes, PROT_READ | PROT_WRITE, MAP_SHARED, m_nBlockFd, 0);
    if (view == MAP_FAILED) {
        Release();
        return false;
    }
    m_pBlock = static_cast<unsigned char*>(view);
    std::memset(m_pBlock, 0, kOpenFileInfoBytes);
    // What an instance that ended without cleaning up kept beside the block goes too.
    ::unlink(Native(m_strBlockPath + kWholePathSuffix).constData());
    ::unlink(Native(m_strBlockPath + kCaptionSuffix).constData());
    return true;
}

void KvInstanceRegistry::Release()
{
    if (m_pShared) {
        munmap(m_pShared, kSharedDataBytes);
        m_pShared = nullptr;
    }
    if (m_nSharedFd >= 0) {
        ::close(m_nSharedFd);
        m_nSharedFd = -1;
    }
    if (m_pBlock) {
        munmap(m_pBlock, kOpenFileInfoBytes);
        m_pBlock = nullptr;
    }
    if (m_nBlockFd >= 0) {
        // Removed while still locked: a starting instance that opened it just before
        // sees, once it gets the lock, that the name no longer leads to it.
        ::unlink(Native(m_strBlockPath + kWholePathSuffix).constData());
        ::unlink(Native(m_strBlockPath + kCaptionSuffix).constData());
        ::unlink(Native(m_strBlockPath).constData());
        ::close(m_nBlockFd);
        m_nBlockFd = -1;
    }
    m_nBlock = -1;
    m_strBlockPath.clear();
    if (m_nMutexFd >= 0) {
        ::close(m_nMutexFd);
        m_nMutexFd = -1;
    }
}

void KvInstanceRegistry::WriteWholePath(const QString& key) const
{
    WriteBesideBlock(kWholePathSuffix, key.size() < kPathUnits ? QByteArray() : key.toUtf8());
}

void KvInstanceRegistry::WriteBesideBlock(const QString& suffix, const QByteArray& bytes) const
{
    if (m_nBlock < 0)
        return;
    const QString path = m_strBlockPath + suffix;
    if (bytes.isEmpty()) {
        ::unlink(Native(path).constData());
        return;
    }
    // Written aside and renamed: a reader sees the old content or the new.
    const QString aside = PrivateRuntimeFolder() + QStringLiteral("/.") + BlockName(m_nBlock) + suffix;
    ::unlink(Native(aside).constData());
    const int fd = OpenNoFollow(aside, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0) {
        ::unlink(Native(path).constData());
        return;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    const bool written = ::close(fd) == 0 && done == bytes.size()
                         && ::rename(Native(aside).constData(), Native(path).constData()) == 0;
    if (!written) {
        ::unlink(Native(aside).constData());
        ::unlink(Native(path).constData());
    }
}

void KvInstanceRegistry::SetSharedCaption(const QString& caption)
{
    WriteBesideBlock(kCaptionSuffix, caption.left(kMaxCaptionUnits).toUtf8());
}

void KvInstanceRegistry::SetSharedOpenFilePath(const QString& path)
{
    if (!m_pBlock || path.isNull())
        return;
    const QString key = OpenFileKey(path);
    // The whole path before the field: a field that shows a cut path has the rest
    // beside it, or (when it could not be written) matches nothing.
    WriteWholePath(key);
    std::memset(m_pBlock, 0, kWindowOffset);
    for (qsizetype i = 0; i < std::min<qsizetype>(key.size(), kPathUnits); ++i) {
        const char16_t unit = key[i].unicode();
        m_pBlock[2 * i] = uint8_t(unit);
        m_pBlock[2 * i + 1] = uint8_t(unit >> 8);
    }
}

void KvInstanceRegistry::SetSharedMainWindow(KvWindowHandle window)
{
    if (m_pBlock)
        PutLe32(m_pBlock + kWindowOffset, window);
}

std::vector<KvInstanceRegistry::Instance> KvInstanceRegistry::LiveInstances() const
{
    std::vector<Instance> found;
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty())
        return found;
    static const QRegularExpression blockName(QStringLiteral("^KanvelOpenFileInfo(0|[1-9][0-9]{0,8})$"));
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = blockName.match(name);
        if (!m.hasMatch())
            continue;
        const int number = m.captured(1).toInt();
        Instance instance;
        instance.number = number;
        instance.own = number == m_nBlock;
        unsigned char bytes[kOpenFileInfoBytes] = {};
        if (instance.own && m_pBlock) {
            std::memcpy(bytes, m_pBlock, kOpenFileInfoBytes);
        } else {
            const int fd = OpenNoFollow(folder + QLatin1Char('/') + name, O_RDONLY);
            if (fd < 0)
                continue;
            // A block whose lock can be had belongs to no running instance.
            const bool live = IsOwnRegularFile(fd) && !TryLock(fd, LOCK_SH);
            const bool read = live && ::pread(fd, bytes, sizeof bytes, 0) == ssize_t(sizeof bytes);
            ::close(fd);
            if (!read)
                continue;
        }
        instance.path = ReadPathField(bytes);
        instance.window = GetLe32(bytes + kWindowOffset);
        instance.wholePath = instance.path;
        if (instance.path.size() == kPathUnits) {
            // Possibly cut: the whole path is the one beside the block that begins
            // with the field.
            const QString whole = ReadBesideBlock(folder + QLatin1Char('/') + WholePathName(number), kMaxWholePathBytes);
            instance.wholePath = whole.size() >= kPathUnits && whole.startsWith(instance.path) ? whole : QString();
        }
        instance.caption = ReadBesideBlock(folder + QLatin1Char('/') + CaptionName(number), 4 * kMaxCaptionUnits);
        found.push_back(instance);
    }
    std::sort(found.begin(), found.end(), [](const Instance& a, const Instance& b) { return a.number < b.number; });
    return found;
}

KvWindowHandle KvInstanceRegistry::FindInstanceWithOpenFile(const QString& path) const
{
    const QString key = OpenFileKey(path);
    if (key.isEmpty())
        return kNoWindow;
    for (const Instance& instance : LiveInstances()) {
        if (instance.window != kNoWindow && !instance.wholePath.isEmpty() && instance.wholePath == key)
            return instance.window;
    }
    return kNoWindow;
}

bool KvInstanceRegistry::CreateMutex()
{
    if (m_nMutexFd >= 0)
        return true;
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty())
        return false;
    const int fd = OpenNoFollow(folder + QLatin1Char('/') + kMutexName, O_RDWR | O_CREAT);
    if (fd < 0)
        return false;
    // Held shared by every running instance; MutexExists only looks for a moment, so
    // a few tries get past it.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (IsOwnRegularFile(fd) && TryLock(fd, LOCK_SH)) {
            m_nMutexFd = fd;
            return true;
        }
        usleep(1000);
    }
    ::close(fd);
    return false;
}

bool KvInstanceRegistry::MutexExists()
{
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty())
        return false;
    const int fd = OpenNoFollow(folder + QLatin1Char('/') + kMutexName, O_RDONLY);
    if (fd < 0)
        return false;
    const bool free = TryLock(fd, LOCK_EX);
    ::close(fd);   // also lets go of the look's own lock
    return !free;
}
