#include "settings/profile_io.h"

#include <QRandomGenerator>
#include <QtGlobal>

#ifndef Q_OS_UNIX
#error "profile_io.cpp speaks POSIX only; another system needs its own stamp, read and replace."
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace profile::io {

namespace {

// The classic runtime error numbers that a save can report.
constexpr int kDiskFull = 61;
constexpr int kDeviceIo = 57;
constexpr int kPermissionDenied = 70;
constexpr int kPathFileAccess = 75;
constexpr int kPathNotFound = 76;

enum class Stage { Open, Write, Rename };

Failure FromErrno(int error, Stage stage)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return {kPermissionDenied, reason};
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return {kDiskFull, reason};
    case ENOENT:
    case ENOTDIR:
        return {stage == Stage::Open ? kPathNotFound : kPathFileAccess, reason};
    default:
        // Once the data is on its way, anything else is the device's fault; before that and at
        // the rename it is about the path (a folder in the way, a name too long, a busy file).
        return {stage == Stage::Write ? kDeviceIo : kPathFileAccess, reason};
    }
}

qint64 Nanoseconds(const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

Stamp StampFrom(const struct stat& st)
{
    return {true,
            quint64(st.st_dev),
            quint64(st.st_ino),
            qint64(st.st_size),
            Nanoseconds(st.st_mtim),
            Nanoseconds(st.st_ctim)};
}

Failure TooLarge(qint64 size)
{
    return {kPathFileAccess, QStringLiteral("%1 バイトあり、設定ファイルとしては大きすぎます").arg(size)};
}

qint64 NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// Closes its descriptor at the end of its scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

bool WriteAll(int fd, QByteArrayView bytes, qsizetype offset, int* error)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), size_t(bytes.size()), off_t(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        bytes = bytes.sliced(written);
        offset += written;
    }
    return true;
}

// The new file takes the old one's owner where the system lets us (root may give it to anyone, a
// user at most to one of their own groups) and its mode, so that a save by someone else, root
// above all, does not lock the file's owner out. The owner goes first, as a change of owner
// clears the set-id bits.
void TakeOwnerAndMode(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Not permitted: the file stays the saving user's.
    }
    (void)::fchmod(fd, old.st_mode & 07777);
}

// The folder refuses new files, so the file cannot be replaced whole, yet the user may write the
// file itself: rewriting it in place is then the only way to save at all. It gives up the atomic
// replace, and a crash or a failing device midway can leave a mix of old and new. Running out of
// room cannot: only the part past the old end needs new room, and it is written first and taken
// back when it fails, before a byte of the old content is touched.
Failure RewriteInPlace(int fd, QByteArrayView bytes)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return FromErrno(errno, Stage::Write);
    const qsizetype oldSize = qsizetype(st.st_size);
    int error = 0;
    if (bytes.size() > oldSize && !WriteAll(fd, bytes.sliced(oldSize), oldSize, &error)) {
        if (::ftruncate(fd, off_t(oldSize)) != 0) {
            // The write's failure is the one to report.
        }
        return FromErrno(error, Stage::Write);
    }
    if (!WriteAll(fd, bytes.first(std::min(bytes.size(), oldSize)), 0, &error))
        return FromErrno(error, Stage::Write);
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0)
        return FromErrno(errno, Stage::Write);
    return {};
}

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Renaming over a symbolic link would replace the link; the user meant the file it points to. A
// dangling link names that file too, and the save makes it. Past as many links as the system
// follows, the path stays as it is: opening it fails as a loop of links.
QByteArray ResolvedTarget(QByteArray path)
{
    for (int followed = 0; followed < 40; ++followed) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        QByteArray link(qsizetype(st.st_size > 0 ? st.st_size + 1 : PATH_MAX), Qt::Uninitialized);
        const ssize_t size = ::readlink(path.constData(), link.data(), size_t(link.size()));
        if (size < 0 || size >= link.size())
            return path;
        link.truncate(size);
        if (link.startsWith('/'))
            path = link;
        else
            path = FolderOf(path) + '/' + link;
    }
    return path;
}

}  // namespace

Stamp StampOf(const QByteArray& nativePath)
{
    struct stat st {};
    if (::stat(nativePath.constData(), &st) != 0)
        return {};
    return StampFrom(st);
}

ReadOutcome ReadWhole(const QByteArray& nativePath)
{
    ReadOutcome out;
    out.startedNs = NowNs();
    // O_NONBLOCK so that a FIFO in the file's place cannot hang the program.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return out;
        out.kind = ReadOutcome::Kind::Failed;
        out.failure = FromErrno(errno, Stage::Open);
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        out.kind = ReadOutcome::Kind::Failed;
        out.failure = {kPathFileAccess, QString::fromLocal8Bit(std::strerror(error))};
        return out;
    }
    if (st.st_size > kLargestProfile) {
        ::close(fd);
        out.kind = ReadOutcome::Kind::Failed;
        out.failure = TooLarge(st.st_size);
        return out;
    }
    // Taken before reading: if the file changes meanwhile, the next stamp differs and it is read again.
    out.stamp = StampFrom(st);
    out.bytes.resize(qsizetype(st.st_size));
    qsizetype filled = 0;
    for (;;) {
        if (filled == out.bytes.size())
            out.bytes.resize(filled + 4096);
        const ssize_t got = ::read(fd, out.bytes.data() + filled, size_t(out.bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            out.kind = ReadOutcome::Kind::Failed;
            out.failure = FromErrno(errno, Stage::Write);
            ::close(fd);
            out.bytes.clear();
            return out;
        }
        if (got == 0)
            break;
        filled += got;
        if (filled > kLargestProfile) {  // grew while we read it
            ::close(fd);
            out.kind = ReadOutcome::Kind::Failed;
            out.failure = TooLarge(filled);
            out.bytes.clear();
            return out;
        }
    }
    ::close(fd);
    out.bytes.truncate(filled);
    out.kind = ReadOutcome::Kind::Read;
    return out;
}

bool StampIsReliable(const Stamp& stamp, qint64 readStartedNs)
{
    if (!stamp.exists)
        return true;
    constexpr qint64 kSecond = 1000000000;
    // Kernel file times lag the clock by one tick at most (10 ms at the slowest common rate); a
    // file system that stores whole seconds (FAT keeps two) shows times without a fraction.
    const bool wholeSeconds = stamp.modifiedNs % kSecond == 0 && stamp.changedNs % kSecond == 0;
    const qint64 margin = wholeSeconds ? 2 * kSecond : 20 * 1000000;
    return stamp.modifiedNs + margin <= readStartedNs && stamp.changedNs + margin <= readStartedNs;
}

Failure ReplaceWhole(const QByteArray& nativePath, QByteArrayView bytes)
{
    const QByteArray target = ResolvedTarget(nativePath);
    // Opening the old file for writing asks the system itself whether we may write it (its mode,
    // an access list, a read-only mount): a profile made read-only must not be replaced just
    // because its folder lets us make files. A rewrite in place writes through this descriptor.
    const Descriptor oldFile(::open(target.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (oldFile.get() < 0 && errno != ENOENT && errno != ENOTDIR)
        return FromErrno(errno, Stage::Open);
    struct stat old {};
    const bool hadOld = oldFile.get() >= 0 && ::fstat(oldFile.get(), &old) == 0;

    int fd = -1;
    QByteArray temp;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        // 0666 lets the umask decide, as for any new file; an old file's mode is taken below.
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno == EEXIST)
            continue;
        if (hadOld && (errno == EACCES || errno == EPERM))
            return RewriteInPlace(oldFile.get(), bytes);
        return FromErrno(errno, Stage::Open);
    }
    if (fd < 0)
        return FromErrno(EEXIST, Stage::Open);
    if (hadOld)
        TakeOwnerAndMode(fd, old);

    int error = 0;
    bool ok = WriteAll(fd, bytes, 0, &error);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return FromErrno(error, Stage::Write);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        error = errno;
        ::unlink(temp.constData());
        return FromErrno(error, Stage::Rename);
    }
    // Makes the rename itself durable. The new file is in place by now, so a folder that cannot be
    // synced (some file systems refuse) does not turn a good save into a failure.
    const int folder = ::open(FolderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return {};
}

}  // namespace profile::io
